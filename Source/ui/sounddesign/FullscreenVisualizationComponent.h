#pragma once

// Base of the full-window visualizations: the frame clock that limits the
// animation to its frame rate, and the paint path that renders a scene at
// most maxResolution physical pixels high and scales it up to the window.

#include "ui/sounddesign/FrameUpscaler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
struct VisualizationSettings;

class FullscreenVisualizationComponent : public juce::Component
{
public:
    FullscreenVisualizationComponent ();
    ~FullscreenVisualizationComponent () override;

    virtual int getNumScenes () const = 0;
    virtual void setScene (int scene) = 0;
    // Draws the scene in component coordinates (also into the cached frame).
    virtual void renderScene (juce::Graphics& g) = 0;
    // Drawn at full resolution over the scene.
    virtual void drawOverlay (juce::Graphics& g) = 0;
    // What a capped frame starts from and keeps where nothing is drawn over
    // it (a backdrop at the frame's pixels), and a number that changes
    // whenever its pixels do; an invalid image when there is none.
    struct UnchangingLayer
    {
        juce::Image image;
        int version = 0;
    };
    virtual UnchangingLayer getUnchangingLayer () const { return {}; }

    void paint (juce::Graphics& g) override;

    // Takes the resolution cap and the frame rate; the next frame starts at once.
    void applySettings (const VisualizationSettings& settings);

    // The high-resolution millisecond counter, or the injected clock.
    double clockMilliseconds () const;

    // One tick of the frame clock: false when this frame comes too early for
    // the frame rate (nothing may change then).
    bool passesFrameGate ();

    const juce::Image& getCachedFrame () const noexcept { return cachedFrame; }

    int maxResolution = 720;
    int frameRate = 30;
    double nextFrameTime = 0.0; // clock milliseconds, 0 = none yet
    juce::Image cachedFrame;
    // The capped frame scaled to the window's physical pixels, put on screen
    // with a plain copy: a band of bandRows rows at a time when the window
    // has one pixel per unit, the whole frame otherwise.
    juce::Image scaledFrame;
    static constexpr int bandRows = 16;
    FrameUpscaler upscaler;
    // In software painting at one pixel per unit the capped frame is scaled
    // straight into the image the window is painted into, within its clip,
    // instead of through a band and a copy. False where the graphics is not
    // the software renderer, its transform is more than a whole-pixel
    // translation, or its clip or image is one the scaler cannot write.
    bool scaleIntoTargetImage (juce::Graphics& g, int width, int height);
    // Test seams: false keeps the band-and-copy path; the number of frames
    // that went straight into the target image.
    bool allowDirectScaling = true;
    // The unchanging layer scaled to the window, and the version and image
    // it shows.
    juce::Image scaledLayer;
    int scaledLayerVersion = -1;
    const juce::ImagePixelData* scaledLayerSource = nullptr;
    int directFrames = 0;
    // Pixels per component unit of the graphics renderScene draws into: the
    // cap's ratio while the cached frame is drawn, 1 otherwise. A scene keeps
    // its cached images at this scale so that they are copied, not resampled.
    float renderScale = 1.0f;

    // Test seam: replaces the high-resolution millisecond counter.
    std::function<double ()> highResolutionClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullscreenVisualizationComponent)
};
} // namespace kelvo
