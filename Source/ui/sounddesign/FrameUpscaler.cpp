#include "ui/sounddesign/FrameUpscaler.h"

#include <cmath>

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

template <int bytes> void FrameUpscaler::widenRow (const juce::uint8* line, juce::uint8* out) const
{
    for (const auto& tap : columns)
    {
        const juce::uint8* a = line + tap.first;
        const juce::uint8* b = line + tap.second;
        const auto wb = static_cast<juce::uint16> (tap.weight);
        const auto wa = static_cast<juce::uint16> (256 - tap.weight);
        for (int c = 0; c < bytes; ++c)
            out[c] = static_cast<juce::uint8> (static_cast<juce::uint16> (a[c] * wa + b[c] * wb + 128) >> 8);
        out += bytes;
    }
}

bool FrameUpscaler::scale (const juce::Image& source, juce::Image& destination)
{
    if (!source.isValid () || !destination.isValid () || source.getFormat () != destination.getFormat ())
        return false;
    const int sw = source.getWidth (), sh = source.getHeight ();
    const int dw = destination.getWidth (), dh = destination.getHeight ();
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (destination, juce::Image::BitmapData::writeOnly);
    const int bytes = from.pixelStride;
    if (bytes != to.pixelStride || (bytes != 1 && bytes != 3 && bytes != 4))
        return false;

    makeTaps (columns, sw, dw, bytes);
    makeTaps (rows, sh, dh, 1);
    const size_t rowBytes = (size_t)dw * (size_t)bytes;
    rowA.resize (rowBytes);
    rowB.resize (rowBytes);

    // Each source row is widened once, into whichever buffer is free; the
    // destination rows then blend two widened rows, a loop the compiler can
    // run on many bytes at a time. Weights sum to 256, so every sum fits in
    // 16 bits.
    int rowInA = -1, rowInB = -1;
    auto widen = [&] (int sourceRow, std::vector<juce::uint8>& into)
    {
        const juce::uint8* line = from.getLinePointer (sourceRow);
        if (bytes == 3)
            widenRow<3> (line, into.data ());
        else if (bytes == 4)
            widenRow<4> (line, into.data ());
        else
            widenRow<1> (line, into.data ()); // a single-channel image
    };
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

    for (int y = 0; y < dh; ++y)
    {
        const auto& tap = rows[(size_t)y];
        const juce::uint8* a = widened (tap.first);
        const juce::uint8* b = widened (tap.second);
        juce::uint8* out = to.getLinePointer (y);
        const auto wb = static_cast<juce::uint16> (tap.weight);
        const auto wa = static_cast<juce::uint16> (256 - tap.weight);
        if (wb == 0)
        {
            std::copy (a, a + rowBytes, out);
            continue;
        }
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<juce::uint8> (static_cast<juce::uint16> (a[i] * wa + b[i] * wb + 128) >> 8);
    }
    return true;
}
} // namespace kelvo
