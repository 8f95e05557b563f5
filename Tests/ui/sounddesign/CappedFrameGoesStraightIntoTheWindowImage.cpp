// In software painting the capped frame is scaled straight into the image the
// window is painted into: it must leave the same pixels as scaling into a
// band and copying it, inside the clip only, and fall back to that path where
// it cannot write the image as it stands.

#include "ui/sounddesign/FullscreenVisualizationComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelvo
{
namespace
{
// A scene with edges and gradients in both directions, so that every pixel
// of the scaled frame depends on the filter.
struct StripedScene : FullscreenVisualizationComponent
{
    StripedScene ()
    {
        maxResolution = 20;
        setSize (48, 30);
    }
    int getNumScenes () const override { return 1; }
    void setScene (int) override {}
    void renderScene (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1040c0), 0.0f, 0.0f, juce::Colour (0xffe0a010),
                                                 48.0f, 30.0f, false));
        g.fillAll ();
        g.setColour (juce::Colour (0xffff30d0));
        for (int x = 3; x < 48; x += 7)
            g.fillRect (juce::Rectangle<float> ((float)x, 2.0f, 2.0f, 26.0f));
        g.setColour (juce::Colours::white);
        g.fillEllipse (10.0f, 8.0f, 20.0f, 14.0f);
    }
    void drawOverlay (juce::Graphics&) override {}
    UnchangingLayer getUnchangingLayer () const override { return {layer, 1}; }
    juce::Image layer;
};

// RGB pixels four bytes apart, as a window's shared image on a 24-bit
// display holds them.
struct FourByteRgbPixels : juce::ImagePixelData
{
    FourByteRgbPixels (int w, int h) : juce::ImagePixelData (juce::Image::RGB, w, h), memory ((size_t)(w * h * 4), 0) {}
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext () override
    {
        sendDataChangeMessage ();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }
    void initialiseBitmapData (juce::Image::BitmapData& data, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        data.pixelFormat = pixelFormat;
        data.pixelStride = 4;
        data.lineStride = width * 4;
        data.size = (size_t)(width * height * 4);
        data.data = memory.data () + y * data.lineStride + x * 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage ();
    }
    juce::ImagePixelData::Ptr clone () override
    {
        auto* copy = new FourByteRgbPixels (width, height);
        std::memcpy (copy->memory.data (), memory.data (), memory.size ());
        return *copy;
    }
    std::unique_ptr<juce::ImageType> createType () const override
    {
        return std::make_unique<juce::SoftwareImageType> ();
    }
    std::vector<juce::uint8> memory;
};

constexpr juce::uint32 background = 0xff204020;

// Paints the scene into a 70 x 50 RGB image at origin (9, 7), clipped to a
// part of the component, the way a window paints a child component.
juce::Image paintAtOffset (StripedScene& scene, bool direct, juce::Rectangle<int> clip)
{
    juce::Image image (juce::Image::RGB, 70, 50, false);
    image.clear (image.getBounds (), juce::Colour (background));
    scene.allowDirectScaling = direct;
    juce::Graphics g (image);
    g.setOrigin ({9, 7});
    g.reduceClipRegion (clip);
    scene.paint (g);
    return image;
}
} // namespace

TEST (CappedFrameGoesStraightIntoTheWindowImage, WritesTheCopyPathsPixelsInsideTheClipOnly)
{
    // With an unchanging layer that matches the frame but for a few rows,
    // the rows it covers come from the layer scaled once: the same pixels.
    const juce::Rectangle<int> clips[] = {{0, 0, 48, 30}, {5, 4, 30, 17}, {-4, 20, 70, 40}};
    for (const auto& clip : clips)
        for (const bool withLayer : {false, true})
        {
            SCOPED_TRACE (clip.toString () + (withLayer ? " with a layer" : ""));
            StripedScene scene;
            if (withLayer)
            {
                paintAtOffset (scene, false, clip);
                scene.layer = scene.getCachedFrame ().createCopy ();
                scene.layer.clear ({0, 8, 20, 3}, juce::Colours::black);
            }
            const auto copied = paintAtOffset (scene, false, clip);
            const auto direct = paintAtOffset (scene, true, clip);
            EXPECT_EQ (scene.directFrames, 1);
            const auto visible = (clip.getIntersection (scene.getLocalBounds ()) + juce::Point<int> (9, 7));
            int inside = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 70; ++x)
                {
                    ASSERT_EQ (direct.getPixelAt (x, y), copied.getPixelAt (x, y)) << x << "," << y;
                    if (visible.contains (x, y))
                        inside += direct.getPixelAt (x, y) != juce::Colour (background) ? 1 : 0;
                    else
                        ASSERT_EQ (direct.getPixelAt (x, y), juce::Colour (background)) << x << "," << y;
                }
            // The scene covers its clip: the comparison is not of two untouched images.
            EXPECT_EQ (inside, visible.getWidth () * visible.getHeight ());
        }
}

TEST (CappedFrameGoesStraightIntoTheWindowImage, WritesFourByteRgbAndArgbPixels)
{
    // A window on a 24-bit display keeps RGB pixels in four bytes each: the
    // frame goes straight in and leaves the spare byte alone. Into an ARGB
    // image (a snapshot, a translucent window) it goes as opaque pixels.
    // Both give the copy path's pixels.
    for (const bool argb : {false, true})
    {
        SCOPED_TRACE (argb ? "ARGB" : "four-byte RGB");
        auto makeImage = [argb]
        {
            juce::Image image =
                argb ? juce::Image (juce::Image::ARGB, 48, 30, true) : juce::Image (new FourByteRgbPixels (48, 30));
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < 30; ++y)
                std::memset (pixels.getLinePointer (y), 0x5a, (size_t)pixels.lineStride);
            return image;
        };
        StripedScene scene;
        auto copied = makeImage (), direct = makeImage ();
        for (auto* image : {&copied, &direct})
        {
            scene.allowDirectScaling = image == &direct;
            juce::Graphics g (*image);
            scene.paint (g);
        }
        EXPECT_EQ (scene.directFrames, 1);
        const juce::Image::BitmapData b (direct, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
            {
                ASSERT_EQ (direct.getPixelAt (x, y), copied.getPixelAt (x, y)) << x << "," << y;
                ASSERT_EQ (b.getPixelPointer (x, y)[3], argb ? 0xff : 0x5a) << x << "," << y;
            }
    }
}

TEST (CappedFrameGoesStraightIntoTheWindowImage, FallsBackWhereItCannotWriteTheImageAsItStands)
{
    StripedScene scene;
    // Another kind of context: the frame reaches it as an image.
    juce::MemoryOutputStream postScript;
    {
        juce::LowLevelGraphicsPostScriptRenderer renderer (postScript, "frame", 48, 30);
        juce::Graphics g (renderer);
        scene.paint (g);
    }
    EXPECT_EQ (scene.directFrames, 0);
    EXPECT_TRUE (postScript.toString ().contains ("image"));

    // Half a pixel of offset, and a clip that is a path: the renderer has to
    // resample or mask, so the copy path draws, and draws the scene.
    for (int variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE (variant);
        juce::Image image (juce::Image::RGB, 60, 40, false);
        image.clear (image.getBounds (), juce::Colour (background));
        {
            juce::Graphics g (image);
            if (variant == 0)
                g.addTransform (juce::AffineTransform::translation (0.5f, 0.5f));
            else
            {
                juce::Path round;
                round.addEllipse (0.0f, 0.0f, 48.0f, 30.0f);
                g.reduceClipRegion (round);
            }
            scene.paint (g);
        }
        EXPECT_EQ (scene.directFrames, 0);
        EXPECT_NE (image.getPixelAt (24, 15), juce::Colour (background));
    }
}
} // namespace kelvo
