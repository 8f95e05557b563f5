#include "ui/sounddesign/FrameUpscaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KELVO_UPSCALER_SHUFFLES 1
#endif

namespace kelvo
{
void FrameUpscaler::makeTaps (std::vector<Tap>& taps, int sourceSize, int destinationSize, int stride)
{
    taps.resize ((size_t)destinationSize);
    const double step = static_cast<double> (sourceSize) / static_cast<double> (destinationSize);
    for (int d = 0; d < destinationSize; ++d)
    {
        // The centre of destination pixel d in source pixels, less half a
        // pixel: the position between the two nearest source centres.
        const double position = (static_cast<double> (d) + 0.5) * step - 0.5;
        const double whole = std::floor (position);
        int first = static_cast<int> (whole);
        int weight = static_cast<int> (std::lround ((position - whole) * 256.0));
        if (weight == 256)
        {
            ++first;
            weight = 0;
        }
        int second = first + 1;
        if (first < 0)
        {
            first = second = 0;
            weight = 0;
        }
        if (second > sourceSize - 1)
        {
            first = second = juce::jmin (first, sourceSize - 1);
            weight = 0;
        }
        taps[(size_t)d] = {first * stride, second * stride, weight};
    }
}

bool FrameUpscaler::makeByteGroups (int bytes, int sourceRowBytes)
{
    groups.clear ();
    pairs.clear ();
#if KELVO_UPSCALER_SHUFFLES
    if (!allowShuffles || !__builtin_cpu_supports ("ssse3"))
        return false;
    const size_t rowBytes = columns.size () * (size_t)bytes;
    // An even number of groups: they are stored two at a time.
    groups.resize (((rowBytes + 15) / 16) * 2);
    for (size_t g = 0; g < groups.size (); ++g)
    {
        auto& group = groups[g];
        int first[8], second[8], weight[8];
        for (size_t lane = 0; lane < 8; ++lane)
        {
            // Lanes past the row repeat its last byte; their results land in
            // the spare bytes after the row.
            const size_t i = juce::jmin (g * 8 + lane, rowBytes - 1);
            const auto& tap = columns[i / (size_t)bytes];
            const int channel = static_cast<int> (i % (size_t)bytes);
            first[lane] = tap.first + channel;
            second[lane] = tap.second + channel;
            weight[lane] = tap.weight;
        }
        group.start = *std::min_element (first, first + 8);
        // A shuffle reaches sixteen bytes: a group whose samples spread wider
        // (shrinking by more than about two) keeps the byte-at-a-time path.
        if (*std::max_element (second, second + 8) - group.start > 15 || group.start + 16 > sourceRowBytes + 16)
        {
            groups.clear ();
            return false;
        }
        for (int lane = 0; lane < 8; ++lane)
        {
            group.firstLanes[2 * lane] = static_cast<juce::uint8> (first[lane] - group.start);
            group.secondLanes[2 * lane] = static_cast<juce::uint8> (second[lane] - group.start);
            group.firstLanes[2 * lane + 1] = group.secondLanes[2 * lane + 1] = 0x80; // a zero high byte
            group.weights[lane] = static_cast<juce::uint16> (weight[lane]);
        }
    }
    pairs.clear ();
    if (allowWideShuffles && __builtin_cpu_supports ("avx2"))
    {
        pairs.resize (groups.size () / 2);
        for (size_t p = 0; p < pairs.size (); ++p)
            for (size_t half = 0; half < 2; ++half)
            {
                const auto& group = groups[2 * p + half];
                auto& pair = pairs[p];
                std::memcpy (pair.firstLanes + 16 * half, group.firstLanes, 16);
                std::memcpy (pair.secondLanes + 16 * half, group.secondLanes, 16);
                for (size_t lane = 0; lane < 8; ++lane)
                {
                    pair.weights[8 * half + lane] = group.weights[lane];
                    pair.weightsOfFirst[8 * half + lane] = static_cast<juce::uint16> (256 - group.weights[lane]);
                }
                pair.starts[half] = group.start;
            }
    }
    return true;
#else
    juce::ignoreUnused (bytes, sourceRowBytes);
    return false;
#endif
}

#if KELVO_UPSCALER_SHUFFLES
namespace
{
struct ShuffleGroup
{
    __m128i firstLanes, secondLanes, weights;
    int start;
};

// The same sum as the byte-at-a-time path, eight 16-bit lanes at a time:
// every product and sum stays below 65536.
__attribute__ ((target ("ssse3"))) inline __m128i blendGroup (const ShuffleGroup& g, const juce::uint8* row)
{
    const __m128i bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + g.start));
    const __m128i a = _mm_shuffle_epi8 (bytes, g.firstLanes);
    const __m128i b = _mm_shuffle_epi8 (bytes, g.secondLanes);
    const __m128i weightOfFirst = _mm_sub_epi16 (_mm_set1_epi16 (256), g.weights);
    const __m128i sum = _mm_add_epi16 (_mm_mullo_epi16 (a, weightOfFirst), _mm_mullo_epi16 (b, g.weights));
    return _mm_srli_epi16 (_mm_add_epi16 (sum, _mm_set1_epi16 (128)), 8);
}

__attribute__ ((target ("ssse3"))) void widenWithShuffles (const void* groupData, size_t count, const juce::uint8* row,
                                                           juce::uint8* out)
{
    const auto* group = static_cast<const ShuffleGroup*> (groupData);
    for (size_t i = 0; i < count; i += 2, out += 16)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out),
                          _mm_packus_epi16 (blendGroup (group[i], row), blendGroup (group[i + 1], row)));
}

// Two groups side by side in the two halves of a 32-byte register, with the
// same sums; four groups (32 bytes of the row) a step.
__attribute__ ((target ("avx2"))) inline __m256i blendPair (const juce::uint8* tables, const int* starts,
                                                            const juce::uint8* row)
{
    const __m256i bytes = _mm256_inserti128_si256 (
        _mm256_castsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + starts[0]))),
        _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + starts[1])), 1);
    const auto* t = reinterpret_cast<const __m256i*> (tables);
    const __m256i a = _mm256_shuffle_epi8 (bytes, _mm256_loadu_si256 (t));
    const __m256i b = _mm256_shuffle_epi8 (bytes, _mm256_loadu_si256 (t + 1));
    const __m256i sum = _mm256_add_epi16 (_mm256_mullo_epi16 (a, _mm256_loadu_si256 (t + 2)),
                                          _mm256_mullo_epi16 (b, _mm256_loadu_si256 (t + 3)));
    return _mm256_srli_epi16 (_mm256_add_epi16 (sum, _mm256_set1_epi16 (128)), 8);
}

__attribute__ ((target ("avx2"))) void widenWithWideShuffles (const void* pairData, size_t pairSize, size_t count,
                                                              const juce::uint8* row, juce::uint8* out)
{
    const auto* pair = static_cast<const juce::uint8*> (pairData);
    for (size_t i = 0; i < count; i += 2, out += 32)
    {
        const auto* p0 = pair + i * pairSize;
        const auto* p1 = p0 + pairSize;
        const __m256i low = blendPair (p0, reinterpret_cast<const int*> (p0 + 128), row);
        const __m256i high = blendPair (p1, reinterpret_cast<const int*> (p1 + 128), row);
        // Packed lane by lane the quadwords hold groups 0, 2, 1, 3.
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out),
                             _mm256_permute4x64_epi64 (_mm256_packus_epi16 (low, high), 0xd8));
    }
}
} // namespace
#endif

void FrameUpscaler::widenRowWithShuffles (const juce::uint8* row, juce::uint8* out) const
{
#if KELVO_UPSCALER_SHUFFLES
    static_assert (offsetof (GroupPair, starts) == 128, "the pair's tables come first");
    static_assert (sizeof (ByteGroup) == sizeof (ShuffleGroup) &&
                       offsetof (ByteGroup, start) == offsetof (ShuffleGroup, start),
                   "the two views of a group share their layout");
    // Pairs of pairs of groups in 32-byte registers; an odd pair at the end
    // in 16-byte ones.
    const size_t wide = pairs.size () & ~(size_t)1;
    if (wide > 0)
        widenWithWideShuffles (pairs.data (), sizeof (GroupPair), wide, row, out);
    widenWithShuffles (groups.data () + 2 * wide, groups.size () - 2 * wide, row, out + 16 * wide);
#else
    juce::ignoreUnused (row, out);
#endif
}

void FrameUpscaler::widenRow (const juce::uint8* line, int lineBytes, int bytes, juce::uint8* out)
{
    // The two samples of every window column are gathered first, with one
    // four-byte copy each (the row is copied into a buffer with room for the
    // last pixel's spare byte); the blend over all bytes then runs on many
    // bytes at a time.
    std::memcpy (paddedRow.data (), line, (size_t)lineBytes);
    const juce::uint8* row = paddedRow.data ();
    if (!groups.empty ())
    {
        widenRowWithShuffles (row, out);
        return;
    }
    juce::uint8* a = firstSamples.data ();
    juce::uint8* b = secondSamples.data ();
    for (const auto& tap : columns)
    {
        std::memcpy (a, row + tap.first, 4);
        std::memcpy (b, row + tap.second, 4);
        a += bytes;
        b += bytes;
    }
    const juce::uint8* first = firstSamples.data ();
    const juce::uint8* second = secondSamples.data ();
    const juce::uint8* weight = columnWeights.data ();
    const size_t count = columns.size () * (size_t)bytes;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<juce::uint8> (
            static_cast<juce::uint16> (first[i] * (256 - weight[i]) + second[i] * weight[i] + 128) >> 8);
}

namespace
{
// The vertical blends run on 32 bytes at a time where the processor can. The
// choice is made once, by a plain check, rather than by the compiler's clones:
// those are resolved by the loader before anything else runs, which the
// sanitizer builds' run-time does not survive.
inline void blendRowsPortable (const juce::uint8* a, const juce::uint8* b, juce::uint8* out, size_t count,
                               juce::uint16 wa, juce::uint16 wb)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<juce::uint8> (static_cast<juce::uint16> (a[i] * wa + b[i] * wb + 128) >> 8);
}

inline void averageRowsPortable (const juce::uint8* a, const juce::uint8* b, juce::uint8* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<juce::uint8> ((a[i] + b[i] + 1) >> 1);
}

#if KELVO_UPSCALER_SHUFFLES
__attribute__ ((target ("avx2"))) void blendRowsWide (const juce::uint8* a, const juce::uint8* b, juce::uint8* out,
                                                      size_t count, juce::uint16 wa, juce::uint16 wb)
{
    blendRowsPortable (a, b, out, count, wa, wb);
}

__attribute__ ((target ("avx2"))) void averageRowsWide (const juce::uint8* a, const juce::uint8* b, juce::uint8* out,
                                                        size_t count)
{
    averageRowsPortable (a, b, out, count);
}

const bool rowsCanBeWide = []
{
    __builtin_cpu_init ();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif

void blendRows (const juce::uint8* a, const juce::uint8* b, juce::uint8* out, size_t count, juce::uint16 wa,
                juce::uint16 wb)
{
#if KELVO_UPSCALER_SHUFFLES
    if (rowsCanBeWide)
        return blendRowsWide (a, b, out, count, wa, wb);
#endif
    blendRowsPortable (a, b, out, count, wa, wb);
}

void averageRows (const juce::uint8* a, const juce::uint8* b, juce::uint8* out, size_t count)
{
#if KELVO_UPSCALER_SHUFFLES
    if (rowsCanBeWide)
        return averageRowsWide (a, b, out, count);
#endif
    averageRowsPortable (a, b, out, count);
}
} // namespace

bool FrameUpscaler::prepare (int sw, int sh, int dw, int dh, int bytes)
{
    const size_t rowBytes = (size_t)dw * (size_t)bytes;
    if (sw == preparedSource.x && sh == preparedSource.y && dw == preparedDestination.x &&
        dh == preparedDestination.y && bytes == preparedBytes && allowShuffles == preparedShuffles &&
        allowWideShuffles == preparedWideShuffles)
        return true;
    makeTaps (columns, sw, dw, bytes);
    makeTaps (rows, sh, dh, 1);
    // Spare bytes: the gathering copies four bytes per sample, the shuffles
    // read sixteen and write whole groups.
    rowA.resize (rowBytes + 16);
    rowB.resize (rowBytes + 16);
    blendedRow.resize (rowBytes + 16);
    paddedRow.assign ((size_t)sw * (size_t)bytes + 16, 0);
    firstSamples.resize (rowBytes + 4);
    secondSamples.resize (rowBytes + 4);
    columnWeights.resize (rowBytes);
    for (size_t d = 0; d < columns.size (); ++d)
        for (int c = 0; c < bytes; ++c)
            columnWeights[d * (size_t)bytes + (size_t)c] = static_cast<juce::uint8> (columns[d].weight);
    makeByteGroups (bytes, sw * bytes);
    preparedSource = {sw, sh};
    preparedDestination = {dw, dh};
    preparedBytes = bytes;
    preparedShuffles = allowShuffles;
    preparedWideShuffles = allowWideShuffles;
    rowInA = rowInB = nextRow = -1;
    return true;
}

bool FrameUpscaler::scale (const juce::Image& source, juce::Image& destination)
{
    return destination.isValid () &&
           scaleRows (source, destination.getWidth (), destination.getHeight (), 0, destination);
}

bool FrameUpscaler::scaleRows (const juce::Image& source, int dw, int dh, int firstRow, juce::Image& strip)
{
    if (!source.isValid () || !strip.isValid () || source.getFormat () != strip.getFormat () ||
        strip.getWidth () != dw || firstRow < 0 || firstRow >= dh)
        return false;
    juce::Image::BitmapData to (strip, juce::Image::BitmapData::writeOnly);
    // The widened rows are reused only by the band that follows the last one.
    const bool continues = firstRow == nextRow;
    const juce::Rectangle<int> area (0, firstRow, dw, juce::jmin (dh - firstRow, strip.getHeight ()));
    return scaleArea (source, dw, dh, area, to.data, to.lineStride, to.pixelStride, continues);
}

namespace
{
// One destination row from two widened rows: a copy, a halfway average or a
// weighted blend; blended is where the row's bytes end up.
void scaleRow (const juce::uint8* a, const juce::uint8* b, int weight, bool samePixels, size_t areaBytes,
               juce::uint8* out, juce::uint8* line, const juce::uint8*& blended)
{
    const auto wb = static_cast<juce::uint16> (weight);
    const auto wa = static_cast<juce::uint16> (256 - weight);
    if (wb == 0)
    {
        blended = a;
        if (samePixels)
            std::copy (a, a + areaBytes, out);
    }
    else if (wb == 128)
    {
        // Halfway, the same sum as (128 a + 128 b + 128) / 256: a loop the
        // compiler turns into byte averages, a third of the rows at a ratio
        // of 2 to 3.
        averageRows (a, b, line, areaBytes);
    }
    else
    {
        blendRows (a, b, line, areaBytes, wa, wb);
    }
}
} // namespace

bool FrameUpscaler::scaleArea (const juce::Image& source, int dw, int dh, juce::Rectangle<int> area, juce::uint8* out,
                               int lineStride, int pixelStride, bool continuesLastArea, bool opaqueSpareByte)
{
    if (!source.isValid () || out == nullptr || area.isEmpty () || area.getX () < 0 || area.getY () < 0 ||
        area.getRight () > dw || area.getBottom () > dh)
        return false;
    const int sw = source.getWidth (), sh = source.getHeight ();
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const int bytes = from.pixelStride;
    // A destination may keep a spare byte per pixel (a window's 32-bit RGB).
    if ((bytes != 1 && bytes != 3 && bytes != 4) || (pixelStride != bytes && !(bytes == 3 && pixelStride == 4)))
        return false;
    prepare (sw, sh, dw, dh, bytes);
    if (!continuesLastArea || area.getY () != nextRow)
        rowInA = rowInB = -1;

    // Each source row is widened once, into whichever buffer is free; the
    // destination rows then blend two widened rows, a loop the compiler can
    // run on many bytes at a time. Weights sum to 256, so every sum fits in
    // 16 bits.
    auto widen = [&] (int sourceRow, std::vector<juce::uint8>& into)
    { widenRow (from.getLinePointer (sourceRow), sw * bytes, bytes, into.data ()); };
    auto widened = [&] (int sourceRow) -> const juce::uint8*
    {
        if (rowInA == sourceRow)
            return rowA.data ();
        if (rowInB == sourceRow)
            return rowB.data ();
        // Rows are asked for in rising order: the buffer holding the lower
        // row is the one no later destination row needs.
        if (rowInA < rowInB)
        {
            widen (sourceRow, rowA);
            rowInA = sourceRow;
            return rowA.data ();
        }
        widen (sourceRow, rowB);
        rowInB = sourceRow;
        return rowB.data ();
    };

    const size_t firstByte = (size_t)area.getX () * (size_t)bytes;
    const size_t areaBytes = (size_t)area.getWidth () * (size_t)bytes;
    const bool samePixels = pixelStride == bytes;
    nextRow = area.getBottom ();
    // Rows of the source the same as the unchanging layer's: their scaled
    // rows are the layer's scaled rows, copied instead of made again.
    const bool withLayer = unchangedLayer != nullptr && unchangedLayer->isValid () && scaledLayer != nullptr &&
                           unchangedLayer->getBounds () == source.getBounds () &&
                           unchangedLayer->getFormat () == source.getFormat () && scaledLayer->getWidth () == dw &&
                           scaledLayer->getHeight () == dh && scaledLayer->getFormat () == source.getFormat ();
    std::optional<juce::Image::BitmapData> layer, scaled;
    if (withLayer)
    {
        layer.emplace (*unchangedLayer, juce::Image::BitmapData::readOnly);
        scaled.emplace (*scaledLayer, juce::Image::BitmapData::readOnly);
        sameRows.assign ((size_t)sh, -1);
    }
    auto unchanged = [&] (int sourceRow)
    {
        auto& same = sameRows[(size_t)sourceRow];
        if (same < 0)
            same = std::memcmp (from.getLinePointer (sourceRow), layer->getLinePointer (sourceRow),
                                (size_t)sw * (size_t)bytes) == 0
                       ? 1
                       : 0;
        return same == 1;
    };

    for (int y = area.getY (); y < area.getBottom (); ++y, out += lineStride)
    {
        const auto& tap = rows[(size_t)y];
        juce::uint8* line = samePixels ? out : blendedRow.data ();
        const juce::uint8* blended = line;
        if (withLayer && unchanged (tap.first) && unchanged (tap.second))
        {
            blended = scaled->getLinePointer (y) + firstByte;
            if (samePixels)
                std::copy (blended, blended + areaBytes, out);
        }
        else
        {
            const juce::uint8* a = widened (tap.first) + firstByte;
            const juce::uint8* b = widened (tap.second) + firstByte;
            scaleRow (a, b, tap.weight, samePixels, areaBytes, out, line, blended);
        }
        if (!samePixels)
        {
            // Three bytes a pixel into four: the spare byte is left as it is,
            // or made opaque alpha.
            const juce::uint8* from3 = blended;
            juce::uint8* to4 = out;
            for (int x = 0; x < area.getWidth (); ++x, from3 += 3, to4 += 4)
            {
                to4[0] = from3[0];
                to4[1] = from3[1];
                to4[2] = from3[2];
                if (opaqueSpareByte)
                    to4[3] = 0xff;
            }
        }
    }
    return true;
}
} // namespace kelvo
