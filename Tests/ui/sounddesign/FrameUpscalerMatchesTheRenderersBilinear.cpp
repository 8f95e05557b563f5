// The capped visualization frame is scaled up in the instrument's own code:
// it must give the picture the framework's medium-quality resampling gave.

#include "ui/sounddesign/FrameUpscaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kelvo
{
namespace
{
juce::Image noise (juce::Image::PixelFormat format, int w, int h, juce::int64 seed)
{
    juce::Image image (format, w, h, false);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                                            (juce::uint8)random.nextInt (256)));
    return image;
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed () - b.getRed ()), std::abs (a.getGreen () - b.getGreen ()),
                       std::abs (a.getBlue () - b.getBlue ()));
}

TEST (FrameUpscaler, MatchesTheRenderersMediumQuality)
{
    const struct
    {
        int sw, sh, dw, dh;
    } cases[] = {{1280 / 40, 720 / 40, 1920 / 40, 1080 / 40}, // the default cap at 1920 x 1080, shrunk
                 {4, 3, 9, 7},
                 {5, 5, 10, 10},
                 {3, 2, 20, 3},
                 {7, 4, 7, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sw) + "x" + juce::String (c.sh) + " to " + juce::String (c.dw) + "x" +
                      juce::String (c.dh));
        const auto source = noise (juce::Image::RGB, c.sw, c.sh, c.sw * 100 + c.dw);
        juce::Image reference (juce::Image::RGB, c.dw, c.dh, true);
        {
            juce::Graphics g (reference);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImageTransformed (
                source, juce::AffineTransform::scale ((float)c.dw / (float)c.sw, (float)c.dh / (float)c.sh));
        }
        juce::Image scaled (juce::Image::RGB, c.dw, c.dh, true);
        FrameUpscaler upscaler;
        ASSERT_TRUE (upscaler.scale (source, scaled));
        int worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                worst = juce::jmax (worst,
                                    largestChannelDifference (scaled.getPixelAt (x, y), reference.getPixelAt (x, y)));
        // Both round weights to 1/256: a step or two of a channel apart at most.
        EXPECT_LE (worst, 2);
    }
}

TEST (FrameUpscaler, BlendsTheTwoNearestCentresAndRepeatsTheEdges)
{
    // Black and white, doubled: destination centres fall at -1/4, 1/4, 3/4
    // and 5/4 of the source's pixel pitch from the first source centre.
    juce::Image source (juce::Image::RGB, 2, 1, false);
    source.setPixelAt (0, 0, juce::Colours::black);
    source.setPixelAt (1, 0, juce::Colours::white);
    juce::Image scaled (juce::Image::RGB, 4, 1, true);
    FrameUpscaler upscaler;
    ASSERT_TRUE (upscaler.scale (source, scaled));
    const int expected[] = {0, 64, 191, 255}; // 255 x 0, 1/4, 3/4, 1, rounded
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR (scaled.getPixelAt (x, 0).getRed (), expected[x], 1) << x;
}

TEST (FrameUpscaler, TwoToThreeTakesHalvesAndSixthsAcrossAndDown)
{
    // The default cap: two source pixels give three. Destination centres lie
    // at -1/6 (the edge pixel), 1/2, 7/6, 11/6, 5/2 and 19/6 (the edge again)
    // source pixels; weights in 1/256 round 1/6 to 43 and 5/6 to 213.
    const juce::uint8 values[] = {0, 60, 120, 240};
    const int expected[] = {0,
                            (0 * 128 + 60 * 128 + 128) >> 8,
                            (60 * 213 + 120 * 43 + 128) >> 8,
                            (60 * 43 + 120 * 213 + 128) >> 8,
                            (120 * 128 + 240 * 128 + 128) >> 8,
                            240};
    for (const bool down : {false, true})
    {
        SCOPED_TRACE (down ? "down" : "across");
        for (const bool shuffles : {true, false})
        {
            SCOPED_TRACE (shuffles ? "shuffles" : "bytes");
            juce::Image source (juce::Image::RGB, down ? 1 : 4, down ? 4 : 1, false);
            for (int i = 0; i < 4; ++i)
                source.setPixelAt (down ? 0 : i, down ? i : 0, juce::Colour (values[i], values[3 - i], values[i]));
            juce::Image scaled (juce::Image::RGB, down ? 1 : 6, down ? 6 : 1, true);
            FrameUpscaler upscaler;
            upscaler.allowShuffles = shuffles;
            ASSERT_TRUE (upscaler.scale (source, scaled));
            for (int i = 0; i < 6; ++i)
            {
                const auto pixel = scaled.getPixelAt (down ? 0 : i, down ? i : 0);
                EXPECT_EQ (pixel.getRed (), expected[i]) << i;
                EXPECT_EQ (pixel.getBlue (), expected[i]) << i;
            }
        }
    }
}

TEST (FrameUpscaler, ShuffledAndByteAtATimePathsAgreeExactly)
{
    // The byte shuffles serve widening and mild shrinking; both paths must
    // give the same bytes in every pixel format, including the spare lanes
    // after a row whose length is no multiple of sixteen bytes.
    const struct
    {
        juce::Image::PixelFormat format;
        int sw, sh, dw, dh;
    } cases[] = {{juce::Image::RGB, 1280 / 20, 720 / 20, 1920 / 20, 1080 / 20},
                 {juce::Image::RGB, 7, 3, 11, 5},
                 {juce::Image::RGB, 9, 4, 6, 4},
                 {juce::Image::ARGB, 5, 4, 13, 6},
                 {juce::Image::SingleChannel, 6, 2, 17, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sw) + "x" + juce::String (c.sh) + " to " + juce::String (c.dw) + "x" +
                      juce::String (c.dh) + " format " + juce::String ((int)c.format));
        juce::Image source (c.format, c.sw, c.sh, false);
        {
            const juce::Image::BitmapData data (source, juce::Image::BitmapData::writeOnly);
            juce::Random random (c.sw * 31 + c.dw);
            for (int y = 0; y < c.sh; ++y)
                for (int i = 0; i < c.sw * data.pixelStride; ++i)
                    data.getLinePointer (y)[i] = (juce::uint8)random.nextInt (256);
        }
        juce::Image bytewise (c.format, c.dw, c.dh, true);
        FrameUpscaler plain;
        plain.allowShuffles = false;
        ASSERT_TRUE (plain.scale (source, bytewise));
        const juce::Image::BitmapData b (bytewise, juce::Image::BitmapData::readOnly);
        // 32-byte shuffles where the processor has them, and 16-byte ones.
        for (const bool wide : {true, false})
        {
            SCOPED_TRACE (wide ? "32 bytes" : "16 bytes");
            juce::Image shuffled (c.format, c.dw, c.dh, true);
            FrameUpscaler fast;
            fast.allowWideShuffles = wide;
            ASSERT_TRUE (fast.scale (source, shuffled));
            const juce::Image::BitmapData a (shuffled, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < c.dh; ++y)
                ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t)(c.dw * a.pixelStride)), 0)
                    << "row " << y;
        }
    }
}

TEST (FrameUpscaler, BandsPutTogetherAreTheWholeFrame)
{
    // Bands of 4 rows (the last one short) in order, then the frame again
    // from the top and a band out of order: each band must hold exactly the
    // rows of the frame scaled in one piece.
    const auto source = noise (juce::Image::RGB, 6, 5, 7);
    juce::Image whole (juce::Image::RGB, 9, 15, true);
    FrameUpscaler upscaler;
    ASSERT_TRUE (upscaler.scale (source, whole));
    juce::Image band (juce::Image::RGB, 9, 4, true);
    for (int first : {0, 4, 8, 12, 0, 8, 4})
    {
        SCOPED_TRACE (first);
        ASSERT_TRUE (upscaler.scaleRows (source, 9, 15, first, band));
        for (int y = first; y < juce::jmin (15, first + 4); ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ (band.getPixelAt (x, y - first), whole.getPixelAt (x, y)) << x << "," << y;
    }
    // A band past the frame, or a strip of another width, is refused.
    EXPECT_FALSE (upscaler.scaleRows (source, 9, 15, 15, band));
    EXPECT_FALSE (upscaler.scaleRows (source, 8, 15, 0, band));
}

TEST (FrameUpscaler, RefusesMismatchedOrEmptyImagesAndLeavesTheDestination)
{
    FrameUpscaler upscaler;
    const auto source = noise (juce::Image::RGB, 4, 4, 1);
    juce::Image argb (juce::Image::ARGB, 8, 8, true);
    EXPECT_FALSE (upscaler.scale (source, argb));
    EXPECT_EQ (argb.getPixelAt (3, 3), juce::Colour (0x00000000));
    juce::Image rgb (juce::Image::RGB, 8, 8, true);
    EXPECT_FALSE (upscaler.scale (juce::Image (), rgb));
    EXPECT_EQ (rgb.getPixelAt (3, 3), juce::Colour (0xff000000));
    juce::Image none;
    EXPECT_FALSE (upscaler.scale (source, none));
}
TEST (FrameUpscaler, RowsAsTheUnchangingLayerComeFromItsScaledRows)
{
    // Source rows 2 and 3 differ from the layer. Destination rows that blend
    // only unchanged source rows must come from the scaled layer (here a
    // marker, to show which rows were copied); the rest must be the source
    // scaled as without a layer.
    const auto layer = noise (juce::Image::RGB, 8, 6, 3);
    auto source = layer.createCopy ();
    for (int x = 0; x < 8; ++x)
    {
        source.setPixelAt (x, 2, juce::Colours::red);
        source.setPixelAt (x, 3, juce::Colours::green);
    }
    juce::Image marker (juce::Image::RGB, 12, 9, false);
    marker.clear (marker.getBounds (), juce::Colour (0xff123456));
    juce::Image expected (juce::Image::RGB, 12, 9, true), scaled (juce::Image::RGB, 12, 9, true);
    FrameUpscaler plain, withLayer;
    ASSERT_TRUE (plain.scale (source, expected));
    withLayer.setUnchangedLayer (&layer, &marker);
    ASSERT_TRUE (withLayer.scale (source, scaled));
    for (int y = 0; y < 9; ++y)
    {
        // The source rows destination row y blends, from the filter's pixel
        // centres (at the edges the nearest row counts twice).
        const double position = (y + 0.5) * 6.0 / 9.0 - 0.5;
        const int first = juce::jlimit (0, 5, (int)std::floor (position));
        const int second = juce::jlimit (0, 5, first + 1);
        const bool copiedRow = (first < 2 || first > 3) && (second < 2 || second > 3);
        for (int x = 0; x < 12; ++x)
        {
            if (copiedRow)
                ASSERT_EQ (scaled.getPixelAt (x, y), marker.getPixelAt (x, y)) << x << "," << y;
            else
                ASSERT_EQ (scaled.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;
        }
    }
}

} // namespace
} // namespace kelvo
