#pragma once

// The instrument's full-window sound visualization: five scenes in a night
// palette of cyan and magenta lines that follow the output level, waveform,
// spectrum and the sounding voices. The editor's timer calls updateFrame;
// everything runs on the message thread and reads the processor only through
// its ScopeBuffer and the live tempo value.

#include "ui/sounddesign/FullscreenVisualizationComponent.h"
#include "ui/sounddesign/VisualizationElements.h"
#include "ui/sounddesign/VisualizationTitleOverlay.h"

#include <array>
#include <atomic>
#include <complex>

namespace kelvo
{
struct CurrentPresetRecord;
struct ScopeBuffer;

class FMTunnelVisualization : public FullscreenVisualizationComponent
{
public:
    static constexpr int numSamples = 8192;
    static constexpr int historySize = 4096;
    static constexpr int fftSize = 2048;
    static constexpr int numBands = 96;
    static constexpr int profileSize = 64;
    static constexpr int numVoices = 16;
    static constexpr int numBuildings = 18;
    static constexpr int windowsPerBuilding = 24;
    static constexpr int numSnapshots = 7;

    FMTunnelVisualization (ScopeBuffer* scopeBuffer, const std::atomic<float>* tempoValue, juce::Colour accentColour,
                           const juce::String& productName);
    ~FMTunnelVisualization () override;

    int getNumScenes () const override { return 5; }
    void setScene (int newScene) override;
    void renderScene (juce::Graphics& g) override;
    void drawOverlay (juce::Graphics& g) override;
    UnchangingLayer getUnchangingLayer () const override;
    void resized () override;

    // One frame of the animation; skipped when hidden or too early.
    void updateFrame (const juce::String& presetName, const juce::String& caption);
    void updateFrame (const CurrentPresetRecord& preset, const juce::String& caption);
    // Starts the animation afresh when the visualization is shown.
    void restartAnimation ();
    void setDisplayScale (float newScale);
    float getDisplayScale () const noexcept { return displayScale; }
    void resetVoiceTracking ();

    //==========================================================================
    // Geometry shared by the drawings: unit, horizon, sun radius and centre.
    int unitSize () const;
    float horizonY () const;
    float sunRadius () const;
    juce::Point<float> sunCentre () const;
    static float pitchPosition (float note);

    // Analysis, each usable on its own.
    static float shapeRadius (int shape, float angle);
    void buildRingShape (VisualizationRing& ring, float pitch) const;
    static bool extractPeriodProfile (const float* samples, int count, double sampleRate, float pitch, float* out);
    static void fftRadix2 (std::complex<float>* data, int size);
    void analyseSpectrum (const float* historySamples, int count, double sampleRate, float dt);
    void updatePhaseTrace (float pitch, bool sounding, float dt);

    // Element rules.
    void updateShootingStars (float dt);
    void updateTwinkles (float dt);
    void spawnNoteElements (float note, float velocity);
    void lightWindows (float note, float velocity);
    void addVoiceTrail (ElementList<VoiceTrail, 32>& list, float note, float velocity, int voice, bool ship);
    void updateVoiceTrails (ElementList<VoiceTrail, 32>& list, float dt, bool ship);
    void moveRings (float speed, float dt);
    void spawnRings (float speed, float dt, float pitch);
    void moveParticles (float dt);
    void ageBeams (float dt);
    void moveStars (float speed, float dt);
    void fadeWindows (float dt);

    // Drawing.
    void buildBackdrop ();
    void drawSun (juce::Graphics& g);
    juce::Image makeTwinkleSprite () const;
    void drawTwinkles (juce::Graphics& g);
    void drawShootingStars (juce::Graphics& g);
    void drawFloorLines (juce::Graphics& g);
    void drawTunnel (juce::Graphics& g);
    void drawPolygonParticles (juce::Graphics& g, juce::Point<float> centre, float m);
    void drawPhaseTrace (juce::Graphics& g);
    void drawRidgeScene (juce::Graphics& g);
    void drawWarpScene (juce::Graphics& g);
    void drawSkyline (juce::Graphics& g);
    void drawRoadTrails (juce::Graphics& g);
    juce::Path makeRoadTrailPath (juce::Point<float> centre, juce::Point<float> direction, float size) const;

    // Test seam: a fixed seed for the element rules' random choices.
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }
    // Test seam: stands in for isShowing() (the frame step runs only while shown).
    std::function<bool ()> showingCheck;

    //==========================================================================
    // Inputs.
    ScopeBuffer* scope = nullptr;
    const std::atomic<float>* tempo = nullptr;
    juce::Colour accent;
    juce::String productName, presetName, caption;

    // Cached images.
    juce::Image backdrop, sunImage, glowImage, twinkleSprite;
    // The backdrop's size in pixels at the current render scale, and the
    // transform that draws it over the component.
    juce::Point<int> backdropPixelSize () const;
    juce::AffineTransform backdropTransform () const;
    juce::Point<int> sunImagePosition; // in the pixels of the sun images
    bool sunBaked = false;
    int backdropGridLines = 0; // how many grid lines the backdrop holds
    int backdropBuilds = 0;    // counts buildBackdrop calls
    int backdropChanges = 0;   // counts builds and the sun drawn into it
    int sunDraws = 0;          // counts drawSun calls

    // Analysis buffers.
    std::array<float, numSamples> samples{};
    int sampleCount = 0;
    std::array<float, historySize> history{}; // newest sample at the end
    int historyCount = 0;
    std::array<std::complex<float>, fftSize> fftBuffer{};
    std::array<float, numBands> bands{};
    std::array<float, profileSize> periodProfile{};
    std::array<float, numVoices> lastNote{};
    std::array<float, numVoices> lastLevel{};

    // Scalars.
    double lastFrameTime = 0.0;
    double beatPosition = 0.0;
    float displayScale = 1.0f;
    float lowestSoundingNote = -1.0f; // this frame's lowest sounding note, -1 = none
    float level = 0.0f, pressure = 0.0f, slide = 0.0f, bend = 0.0f;
    float spinPhase = 0.0f, ringAccumulator = 0.0f, floorPhase = 0.0f;
    float cycleIntensity = 0.0f, cycleTime = 0.0f;
    float traceRotation = 0.0f, tracePitchPosition = 0.0f;
    float ridgeFloorPhase = 0.0f, starStep = 0.0f;
    float shootingStarTimer = 2.0f, twinkleTimer = 0.5f;
    juce::Random random;
    int scene = 1;

    // Element lists.
    ElementList<VisualizationRing, 24> rings;
    ElementList<PolygonParticle, 32> particles;
    ElementList<VoiceTrail, 32> ships, roadLights;
    ElementList<ShootingStar, 4> shootingStars;
    ElementList<Twinkle, 12> twinkles;
    ElementList<LightBeam, 24> beams;
    std::array<WarpStar, 260> stars{};
    bool starsPlaced = false;
    std::array<std::array<float, windowsPerBuilding>, numBuildings> windows{};

    // Kept between frames so that its storage is reused.
    juce::Path windowPath;

    // Scene-2 trace and its afterimages.
    juce::Path trace;
    std::array<juce::Path, numSnapshots> snapshots;
    std::array<double, numSnapshots> snapshotTimes{};
    int nextSnapshot = 0;

private:
    double scopeSampleRate () const;
    void dropBackdropImages ();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FMTunnelVisualization)
};
} // namespace kelvo
