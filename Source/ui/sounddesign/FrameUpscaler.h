#pragma once

// Scales a frame drawn at a capped resolution up to the window in the
// instrument's own code: the framework's software renderer resamples an
// image through a general transform at several times the cost of a plain
// copy, which made the cap that is meant to save work cost more than
// drawing at full size.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kelvo
{
class FrameUpscaler
{
public:
    // Writes source, scaled to the destination's size, into destination: a
    // bilinear filter that samples at pixel centres and repeats the edge
    // pixels, the same result as the framework's medium resampling quality.
    // Both images must have the same pixel format; other sizes, formats or
    // an empty image leave the destination as it is and return false.
    bool scale (const juce::Image& source, juce::Image& destination);

    // The same for a band of rows: writes rows firstRow onwards of source
    // scaled to destinationWidth x destinationHeight into strip, one row of
    // the strip per destination row (as many as fit), so that a large frame
    // can go to the window in pieces that stay in the processor's cache.
    // The strip must be destinationWidth wide.
    bool scaleRows (const juce::Image& source, int destinationWidth, int destinationHeight, int firstRow,
                    juce::Image& strip);

    // The same for any area of the scaled frame (in its pixels), written
    // straight into memory laid out as an image: out points at the area's
    // top-left pixel. The pixel stride must be the source's, or 4 for a
    // 3-byte source (the spare byte of each pixel is left alone), so that the
    // frame can go straight into the image a window is painted into;
    // opaqueSpareByte sets that byte to 255, the alpha of an opaque ARGB
    // pixel. With continuesLastArea, an area that starts on the row after
    // the previous one reuses the rows that one widened (bands of one frame).
    bool scaleArea (const juce::Image& source, int destinationWidth, int destinationHeight, juce::Rectangle<int> area,
                    juce::uint8* out, int lineStride, int pixelStride, bool continuesLastArea = false,
                    bool opaqueSpareByte = false);

    // A layer of the source that stays the same from frame to frame (a
    // scene's backdrop) and that layer scaled by this scaler to the
    // destination's size: a destination row whose source rows equal the
    // layer's is copied from the scaled layer instead of scaled again, the
    // same bytes for a fraction of the work. Both are only pointed to and
    // must outlive their use; null: none.
    void setUnchangedLayer (const juce::Image* layer, const juce::Image* scaled)
    {
        unchangedLayer = layer;
        scaledLayer = scaled;
    }

    // Test seam: false keeps the byte-at-a-time path even where the
    // processor has byte shuffles.
    bool allowShuffles = true;
    // Test seam: false keeps the shuffles to 16 bytes at a time even where
    // the processor has 32-byte ones.
    bool allowWideShuffles = true;

private:
    struct Tap
    {
        int first = 0, second = 0; // byte offsets into a row
        int weight = 0;            // of the second sample, 0..255
    };
    void widenRow (const juce::uint8* line, int lineBytes, int bytes, juce::uint8* out);
    // Eight bytes of a widened row with one byte shuffle per sample: where
    // the sixteen source bytes start, which of them each of the eight bytes
    // takes first and second (as 16-bit lanes), and the weight of the second.
    struct alignas (16) ByteGroup
    {
        juce::uint8 firstLanes[16], secondLanes[16];
        juce::uint16 weights[8];
        int start = 0;
    };
    // Two groups side by side for 32-byte shuffles: their tables, the
    // weights of the first samples, and where each group's bytes start.
    struct alignas (32) GroupPair
    {
        juce::uint8 firstLanes[32], secondLanes[32];
        juce::uint16 weightsOfFirst[16], weights[16];
        int starts[2] = {0, 0};
    };
    std::vector<GroupPair> pairs; // empty: 16 bytes at a time
    bool makeByteGroups (int bytes, int sourceRowBytes);
    void widenRowWithShuffles (const juce::uint8* row, juce::uint8* out) const;
    std::vector<ByteGroup> groups; // empty: the byte-at-a-time path
    // Makes the taps and buffers for these sizes unless they are made already.
    bool prepare (int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, int bytes);
    juce::Point<int> preparedSource{-1, -1}, preparedDestination{-1, -1};
    int preparedBytes = -1;
    bool preparedShuffles = true, preparedWideShuffles = true;
    static void makeTaps (std::vector<Tap>& taps, int sourceSize, int destinationSize, int stride);

    std::vector<Tap> columns, rows;
    const juce::Image* unchangedLayer = nullptr;
    const juce::Image* scaledLayer = nullptr;
    std::vector<signed char> sameRows; // per source row: -1 not compared yet, 1 as the layer
    // Which source rows the two widened buffers hold (-1: none), kept from
    // one band to the next of the same frame.
    int rowInA = -1, rowInB = -1, nextRow = -1;
    std::vector<juce::uint8> rowA, rowB, blendedRow, paddedRow, firstSamples, secondSamples, columnWeights;
};
} // namespace kelvo
