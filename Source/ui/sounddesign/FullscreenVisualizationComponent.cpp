#include "ui/sounddesign/FullscreenVisualizationComponent.h"

#include "processor/UserSettingsFiles.h"

#include <cmath>

namespace kelvo
{
namespace
{
// The software renderer keeps its target image, origin and clip in a
// protected member. A pointer to that member formed in a derived class has
// the base's member type and can be applied to any renderer, so the state
// can be read without a cast or a change to the framework.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::SoftwareRendererSavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto stackOf = &SoftwareRendererState::stack;
        return *(renderer.*stackOf);
    }
};

using RectangleListClip =
    juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
} // namespace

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

bool FullscreenVisualizationComponent::scaleIntoTargetImage (juce::Graphics& g, int width, int height)
{
    if (!allowDirectScaling)
        return false;
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext ());
    if (renderer == nullptr)
        return false;
    auto& state = SoftwareRendererState::of (*renderer);
    // An opaque RGB frame goes into an ARGB image as pixels of full alpha.
    const bool intoArgb = state.image.getFormat () == juce::Image::ARGB && cachedFrame.getFormat () == juce::Image::RGB;
    const bool formatsMatch = state.image.getFormat () == cachedFrame.getFormat () || intoArgb;
    // Only a whole-pixel origin maps the scaled frame's pixels one to one
    // onto the image's; only an opaque fill draws the frame as it is.
    if (!state.transform.isOnlyTranslated || !state.image.isValid () || !formatsMatch || !state.fillType.isColour () ||
        state.fillType.colour.getAlpha () != 255)
        return false;
    if (state.clip == nullptr)
        return true; // nothing of the component is visible
    const auto* clip = dynamic_cast<const RectangleListClip*> (state.clip.get ());
    if (clip == nullptr)
        return false; // a path or image clip: the renderer masks the copy
    const auto layer = getUnchangingLayer ();
    const bool withLayer = layer.image.isValid () && layer.image.getBounds () == cachedFrame.getBounds () &&
                           layer.image.getFormat () == cachedFrame.getFormat ();
    if (withLayer && (layer.version != scaledLayerVersion || layer.image.getPixelData () != scaledLayerSource ||
                      !scaledLayer.isValid () || scaledLayer.getBounds () != juce::Rectangle<int> (width, height)))
    {
        scaledLayer = juce::Image (cachedFrame.getFormat (), width, height, false);
        upscaler.setUnchangedLayer (nullptr, nullptr);
        upscaler.scale (layer.image, scaledLayer);
        scaledLayerVersion = layer.version;
        scaledLayerSource = layer.image.getPixelData ();
    }
    upscaler.setUnchangedLayer (withLayer ? &layer.image : nullptr, withLayer ? &scaledLayer : nullptr);
    const juce::Point<int> origin = state.transform.offset;
    const auto area = (juce::Rectangle<int> (width, height) + origin).getIntersection (state.image.getBounds ());
    int written = 0;
    for (const auto& part : clip->clip)
    {
        const auto r = part.getIntersection (area);
        if (r.isEmpty ())
            continue;
        juce::Image::BitmapData pixels (state.image, r.getX (), r.getY (), r.getWidth (), r.getHeight (),
                                        juce::Image::BitmapData::writeOnly);
        if (!upscaler.scaleArea (cachedFrame, width, height, r - origin, pixels.data, pixels.lineStride,
                                 pixels.pixelStride, false, intoArgb))
        {
            // The image's pixel layout is one the scaler does not write: it
            // is the same for every part, so nothing has been written yet.
            jassert (written == 0);
            upscaler.setUnchangedLayer (nullptr, nullptr);
            return false;
        }
        ++written;
    }
    upscaler.setUnchangedLayer (nullptr, nullptr);
    ++directFrames;
    return true;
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
        if (direct && scaleIntoTargetImage (g, width, height))
        {
            drawOverlay (g);
            return;
        }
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
