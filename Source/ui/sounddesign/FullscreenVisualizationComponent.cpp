#include "ui/sounddesign/FullscreenVisualizationComponent.h"

#include "processor/UserSettingsFiles.h"

#include <cmath>

namespace kelvo
{
FullscreenVisualizationComponent::FullscreenVisualizationComponent () = default;
FullscreenVisualizationComponent::~FullscreenVisualizationComponent () = default;

double FullscreenVisualizationComponent::clockMilliseconds () const
{
    return highResolutionClock ? highResolutionClock () : juce::Time::getMillisecondCounterHiRes ();
}

bool FullscreenVisualizationComponent::passesFrameGate ()
{
    const double interval = 1000.0 / static_cast<double> (juce::jmax (1, frameRate));
    const double now = clockMilliseconds ();
    if (nextFrameTime > 0.0 && now < nextFrameTime - interval / 2.0)
        return false;
    // Frames keep their rhythm while the timer jitters, but a late frame does
    // not cause a burst of catch-up frames.
    nextFrameTime = nextFrameTime > 0.0 ? juce::jmax (now, nextFrameTime + interval) : now + interval;
    return true;
}

void FullscreenVisualizationComponent::applySettings (const VisualizationSettings& settings)
{
    maxResolution = settings.maxResolution;
    frameRate = settings.frameRate;
    nextFrameTime = 0.0;
    cachedFrame = {};
    scaledFrame = {};
    repaint ();
}

void FullscreenVisualizationComponent::paint (juce::Graphics& g)
{
    const int width = getWidth ();
    const int height = getHeight ();
    const float physicalScale = g.getInternalContext ().getPhysicalPixelScaleFactor ();
    if (width > 0 && height > 0 && maxResolution > 0 &&
        static_cast<double> (maxResolution) * 1.01 < static_cast<double> (height) * physicalScale)
    {
        const double ratio = static_cast<double> (maxResolution) / static_cast<double> (height);
        // The small margin keeps a product that is whole in exact arithmetic
        // from rounding up to one pixel more.
        const int imageWidth = juce::jmax (1, static_cast<int> (std::ceil (width * ratio - 1.0e-6)));
        const int imageHeight = juce::jmax (1, static_cast<int> (std::ceil (ratio * height - 1.0e-6)));
        if (!cachedFrame.isValid () || cachedFrame.getWidth () != imageWidth || cachedFrame.getHeight () != imageHeight)
        {
            cachedFrame = juce::Image (juce::Image::RGB, imageWidth, imageHeight, true);
            // A partial repaint would leave the rest of a fresh image black.
            if (g.getClipBounds () != getLocalBounds ())
                repaint ();
        }
        {
            juce::Graphics frame (cachedFrame);
            frame.addTransform (juce::AffineTransform::scale (static_cast<float> (ratio)));
            const juce::ScopedValueSetter<float> scale (renderScale, static_cast<float> (ratio));
            renderScene (frame);
        }
        // Scaled up at the window's physical pixels, the same bilinear
        // picture as the renderer's medium quality at a fraction of its
        // cost. At one pixel per unit it goes to the window in bands that
        // stay in the cache between being scaled and being copied.
        const int pixelWidth = juce::jmax (1, static_cast<int> (std::lround (width * physicalScale)));
        const int pixelHeight = juce::jmax (1, static_cast<int> (std::lround (height * physicalScale)));
        const bool direct = pixelWidth == width && pixelHeight == height;
        const int bandHeight = direct ? juce::jmin (pixelHeight, bandRows) : pixelHeight;
        if (!scaledFrame.isValid () || scaledFrame.getWidth () != pixelWidth || scaledFrame.getHeight () != bandHeight)
            scaledFrame = juce::Image (juce::Image::RGB, pixelWidth, bandHeight, false);
        if (direct)
        {
            for (int y = 0; y < pixelHeight; y += bandHeight)
            {
                if (!upscaler.scaleRows (cachedFrame, pixelWidth, pixelHeight, y, scaledFrame))
                    break;
                const int rowsLeft = pixelHeight - y;
                if (rowsLeft >= bandHeight)
                    g.drawImageAt (scaledFrame, 0, y);
                else
                    g.drawImage (scaledFrame, 0, y, pixelWidth, rowsLeft, 0, 0, pixelWidth, rowsLeft);
            }
        }
        else if (upscaler.scale (cachedFrame, scaledFrame))
            g.drawImageTransformed (scaledFrame, juce::AffineTransform::scale (
                                                     static_cast<float> (width) / static_cast<float> (pixelWidth),
                                                     static_cast<float> (height) / static_cast<float> (pixelHeight)));
    }
    else
    {
        renderScene (g);
    }
    drawOverlay (g);
}
} // namespace kelvo
