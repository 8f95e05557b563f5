/*
 * Advances the state of an animated tunnel display from audio samples and voice data read out of a
 * ScopeBuffer. updateFrame() is the engine: it takes one time step, reads samples, derives level,
 * pitch and controller values, moves the elements and then runs the analysis that belongs to the
 * current scene before asking for a repaint. Later steps use values from earlier ones, such as the
 * speed taken from the level, so their order matters. Changing scene or restarting clears
 * collected data so that old material does not show up again.
 */
#include "ui/sounddesign/FMTunnelVisualization.h"

#include "presets/CurrentPresetRecord.h"
#include "processor/ScopeBuffer.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
constexpr double defaultSampleRate = 48000.0;

float clampf (float x, float lo, float hi)
{
    return juce::jlimit (lo, hi, x);
}

// The period in samples of a pitch given in (fractional) MIDI notes.
double periodOf (double sampleRate, float pitch)
{
    // Pitch 69 is 440 Hz, which at 48000 samples per second gives about 109.1 samples.
    return sampleRate / (440.0 * std::pow (2.0, (static_cast<double> (pitch) - 69.0) / 12.0));
}
} // namespace

FMTunnelVisualization::FMTunnelVisualization (ScopeBuffer* scopeBuffer, const std::atomic<float>* tempoValue,
                                              juce::Colour accentColour, const juce::String& product)
    : scope (scopeBuffer), tempo (tempoValue), accent (accentColour), productName (product)
{
    setComponentID ("fmTunnelVisualization");
    // An opaque component promises JUCE that it paints its whole area, since what lies behind it
    // is not drawn.
    setOpaque (true);
    resetVoiceTracking ();
}

FMTunnelVisualization::~FMTunnelVisualization () = default;

//==============================================================================
int FMTunnelVisualization::unitSize () const
{
    return visualizationUnitSize (static_cast<float> (getHeight ()), displayScale);
}

float FMTunnelVisualization::horizonY () const
{
    const float u = static_cast<float> (unitSize ());
    // 58 percent of the way down the space below the top unit: a height of 400 with a unit of 30
    // gives 244.6.
    return (static_cast<float> (getHeight ()) - u) * 0.58f + u;
}

float FMTunnelVisualization::sunRadius () const
{
    return juce::jmin (0.26f * static_cast<float> (getHeight ()), 0.2f * static_cast<float> (getWidth ()));
}

juce::Point<float> FMTunnelVisualization::sunCentre () const
{
    // The centre lies above the horizon by less than a radius, so the lower part of the disc
    // reaches below the line.
    return {static_cast<float> (getWidth ()) / 2.0f, horizonY () - 0.18f * sunRadius ()};
}

float FMTunnelVisualization::pitchPosition (float note)
{
    // Maps notes 36 to 96 onto 0 to 1 and holds notes outside at the ends; 66 gives 0.5.
    return (clampf (note, 36.0f, 96.0f) - 36.0f) / 60.0f;
}

double FMTunnelVisualization::scopeSampleRate () const
{
    if (scope == nullptr)
        return defaultSampleRate;
    const double rate = scope->sampleRate.load (std::memory_order_relaxed);
    // A rate that is not positive falls back to the default, so the divisions and period lengths
    // built on it stay usable.
    return rate > 0.0 ? rate : defaultSampleRate;
}

//==============================================================================
void FMTunnelVisualization::updateFrame (const CurrentPresetRecord& preset, const juce::String& newCaption)
{
    updateFrame (preset.name.get (), newCaption);
}

void FMTunnelVisualization::updateFrame (const juce::String& newPresetName, const juce::String& newCaption)
{
    // A hidden display does not advance at all. showingCheck, when set, replaces the component's
    // own test.
    if (!(showingCheck ? showingCheck () : isShowing ()))
        return;

    // 1, 2. Frame gate and frame time.
    if (!passesFrameGate ())
        return;
    const double now = clockMilliseconds ();
    // A lastFrameTime of 0 means there is no earlier frame, so a thirtieth of a second is assumed.
    // The step is capped at 0.1 s, which stops the animation from leaping after a long pause.
    const float dt = lastFrameTime > 0.0 ? static_cast<float> (juce::jlimit (0.0, 0.1, (now - lastFrameTime) / 1000.0))
                                         : 1.0f / 30.0f;
    lastFrameTime = now;

    // 3.
    presetName = newPresetName;
    caption = newCaption;

    // 4. The sun rises over 75 s, stands for 60 s, sets over 60 s and stays
    // down for 15 s.
    cycleTime = std::fmod (cycleTime + dt, 210.0f);
    if (cycleTime < 75.0f)
        cycleIntensity = cycleTime / 75.0f;
    else if (cycleTime < 135.0f)
        cycleIntensity = 1.0f;
    else if (cycleTime < 195.0f)
        cycleIntensity = 1.0f - (cycleTime - 135.0f) / 60.0f;
    else
        cycleIntensity = 0.0f;

    // 5.
    updateShootingStars (dt);
    updateTwinkles (dt);

    // 6. Samples.
    int received = 0;
    if (scope != nullptr)
    {
        received = scope->readLatest (samples.data (), numSamples);
        // When nothing new arrives, the old samples and their count are kept for the shape
        // analysis, while the level below sees silence and falls.
        if (received > 0)
            sampleCount = received;
    }

    // 7. Level: quick to rise, slow to fall.
    float rms = 0.0f;
    if (received > 0 && sampleCount > 0)
    {
        double sum = 0.0;
        for (int i = 0; i < sampleCount; ++i)
            sum += static_cast<double> (samples[static_cast<size_t> (i)]) * samples[static_cast<size_t> (i)];
        rms = static_cast<float> (std::sqrt (sum / sampleCount));
    }
    // An RMS of 0.2 aims at 0.7, and from about 0.29 upwards the target is full. The level covers
    // half of the distance per frame when rising and 8 percent when falling.
    const float target = clampf (3.5f * rms, 0.0f, 1.0f);
    level += (target - level) * (target > level ? 0.5f : 0.08f);

    // 8. Voices.
    int lowestVoice = -1;
    float lowestNote = 0.0f, lowestBend = 0.0f;
    float highestPressure = 0.0f, highestSlide = 0.0f;
    if (scope != nullptr)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            const auto& record = scope->voices[v];
            const float note = record.note.load (std::memory_order_relaxed);
            const float voiceLevel = record.level.load (std::memory_order_relaxed);
            const bool sounding = voiceLevel > 0.001f;
            const auto index = static_cast<size_t> (v);
            // A voice counts as newly struck if it was silent, changed its note or grew by more
            // than 1.8 times since the last frame. From 0.3, a level of 0.6 is a new strike and
            // 0.5 is not.
            if (sounding &&
                (lastLevel[index] <= 0.001f || note != lastNote[index] || voiceLevel > 1.8f * lastLevel[index]))
            {
                const float velocity = record.velocity.load (std::memory_order_relaxed);
                spawnNoteElements (note, velocity);
                if (scene == 5)
                    addVoiceTrail (roadLights, note, velocity, v, false);
                if (scene == 4)
                    addVoiceTrail (ships, note, velocity, v, true);
            }
            // Stored for silent voices too, otherwise the next strike of the same note would go
            // unnoticed.
            lastLevel[index] = voiceLevel;
            lastNote[index] = note;
            if (sounding)
            {
                // The lowest sounding note and its bend set the pitch, while pressure and slide
                // take the highest value of the sounding voices.
                if (lowestVoice < 0 || note < lowestNote)
                {
                    lowestVoice = v;
                    lowestNote = note;
                    lowestBend = record.pitchBend.load (std::memory_order_relaxed);
                }
                highestPressure = juce::jmax (highestPressure, record.pressure.load (std::memory_order_relaxed));
                highestSlide = juce::jmax (highestSlide, record.slide.load (std::memory_order_relaxed));
            }
        }
    }
    const bool voiceSounds = lowestVoice >= 0;
    // -1 stands for no sounding voice, since 0 is a valid note.
    lowestSoundingNote = voiceSounds ? lowestNote : -1.0f;

    // 9. Smoothing.
    pressure += (highestPressure - pressure) * 0.2f;
    slide += (highestSlide - slide) * 0.1f;
    // The bend is in semitones, so an octave up or down reaches the full 1 or -1. Without a voice
    // it drifts back to 0.
    bend += (clampf (voiceSounds ? lowestBend / 12.0f : 0.0f, -1.0f, 1.0f) - bend) * 0.15f;
    spinPhase = std::fmod (spinPhase + (slide * 1.6f + 0.15f) * dt, twoPi);

    // 10. Tempo.
    const double bpm = tempo != nullptr
                           ? juce::jlimit (30.0, 300.0, static_cast<double> (tempo->load (std::memory_order_relaxed)))
                           : 120.0;
    // Wraps after 64 beats, a whole round of the four 16-beat ring shapes, so the wrap causes no
    // jump in buildRingShape(). At 120 bpm, a thirtieth of a second adds about 0.067 beats.
    beatPosition = std::fmod (beatPosition + bpm * dt / 60.0, 64.0);

    // 11 to 13.
    const float speed = level * 7.0f + 1.1f;
    floorPhase = std::fmod (floorPhase + speed * 0.35f * dt, 1.0f);
    moveRings (speed, dt);
    moveParticles (dt);

    // Is 0 when no voice sounds, so the users below also get voiceSounds or are handed -1 instead.
    const float pitch = lowestNote + lowestBend;
    // 14 to 17, each scene's own analysis.
    if (scene == 2)
        updatePhaseTrace (pitch, voiceSounds, dt);
    if (scene == 3)
    {
        ridgeFloorPhase = std::fmod (ridgeFloorPhase + speed * 0.9f * dt, 1.0f);
        ageBeams (dt);
    }
    if (scene == 4)
    {
        moveStars (speed, dt);
        updateVoiceTrails (ships, dt, true);
    }
    if (scene == 5)
    {
        if (received > 0)
        {
            // Shifts the history left by k and puts the newest k samples at its end. If more
            // arrive than fit, only the latest are kept. historyCount tells how much of the end is
            // real audio.
            const int k = juce::jmin (received, historySize);
            std::copy (history.begin () + k, history.end (), history.begin ());
            std::copy (samples.begin () + (received - k), samples.begin () + received, history.end () - k);
            historyCount = juce::jmin (historyCount + received, historySize);
        }
        analyseSpectrum (history.data (), historyCount, scopeSampleRate (), dt);
        fadeWindows (dt);
        updateVoiceTrails (roadLights, dt, false);
    }

    // 18, 19.
    spawnRings (speed, dt, voiceSounds ? pitch : -1.0f);
    repaint ();
}

//==============================================================================
void FMTunnelVisualization::resetVoiceTracking ()
{
    lastNote.fill (-1.0f);
    // With the last levels at 0, a voice that is already sounding passes the new-strike test on
    // the next frame.
    lastLevel.fill (0.0f);
}

void FMTunnelVisualization::dropBackdropImages ()
{
    backdrop = {};
    sunImage = {};
    glowImage = {};
    sunBaked = false;
}

void FMTunnelVisualization::setScene (int newScene)
{
    newScene = juce::jlimit (1, 5, newScene);
    if (newScene == scene)
        return;
    // Scene 5 has its own road grid in the backdrop.
    if (newScene == 5 || scene == 5)
    {
        backdrop = {};
        sunBaked = false;
    }
    scene = newScene;
    // Data gathered by one scene is dropped on the way to another, so returning later does not
    // bring back old traces, beams or lights.
    for (auto& snapshot : snapshots)
        snapshot.clear ();
    snapshotTimes.fill (0.0);
    beams.clear ();
    for (auto& building : windows)
        building.fill (0.0f);
    history.fill (0.0f);
    historyCount = 0;
    bands.fill (0.0f);
    ships.clear ();
    roadLights.clear ();
    // Voices already sounding start their trails at once.
    if (scene == 4 || scene == 5)
        resetVoiceTracking ();
    repaint ();
}

void FMTunnelVisualization::restartAnimation ()
{
    for (auto& ring : rings.items)
        ring = VisualizationRing{};
    rings.clear ();
    backdrop = {};
    sunBaked = false;
    particles.clear ();
    ships.clear ();
    roadLights.clear ();
    resetVoiceTracking ();
    // Makes the next frame use the assumed first step instead of the time spent hidden.
    lastFrameTime = 0.0;
    slide = 0.0f;
    level = 0.0f;
    ringAccumulator = 0.0f;
    beatPosition = 0.0;
    cycleIntensity = 0.0f;
    shootingStars.clear ();
    shootingStarTimer = 2.0f;
    twinkles.clear ();
    twinkleTimer = 0.5f;
    // What waited while the visualization was hidden is old news.
    if (scope != nullptr)
        scope->readLatest (samples.data (), numSamples);
    sampleCount = 0;
}

void FMTunnelVisualization::setDisplayScale (float newScale)
{
    newScale = juce::jlimit (0.2f, 4.0f, newScale);
    // Tiny differences are ignored, as a real change throws away the prepared images.
    if (std::abs (newScale - displayScale) < 0.001f)
        return;
    displayScale = newScale;
    dropBackdropImages ();
    repaint ();
}

void FMTunnelVisualization::resized ()
{
    dropBackdropImages ();
    repaint ();
}

void FMTunnelVisualization::drawOverlay (juce::Graphics& g)
{
    const int u = unitSize ();
    drawTitleOverlay (g, getWidth (), u, displayScale, productName, presetName, caption, accent);
}

//==============================================================================
float FMTunnelVisualization::shapeRadius (int shape, float a)
{
    switch (shape)
    {
    case 0:
        // A square of half-width 0.8: 0.8 towards a side and about 1.13 towards a corner.
        return 0.8f / juce::jmax (std::abs (std::sin (a)), std::abs (std::cos (a)));
    case 1:
    {
        // Folds the angle into one 60 degree sector of a hexagon with corners at 1.05 and side
        // centres at about 0.91. fmod keeps the sign of its input, so a negative remainder is
        // moved up by one sector.
        float m = std::fmod (a, pi / 3.0f);
        if (m < 0.0f)
            m += pi / 3.0f;
        return 1.05f * std::cos (pi / 6.0f) / std::cos (m - pi / 6.0f);
    }
    case 2:
        return 1.0f;
    default:
    {
        // An octagon with corners at 1.02, turned by an eighth of pi so that angle 0 meets the
        // middle of a side, at about 0.94.
        float m = std::fmod (a - pi / 8.0f, pi / 4.0f);
        if (m < 0.0f)
            m += pi / 4.0f;
        return 1.02f * std::cos (pi / 8.0f) / std::cos (m - pi / 8.0f);
    }
    }
}

void FMTunnelVisualization::buildRingShape (VisualizationRing& ring, float pitch) const
{
    // The outline changes every 16 beats through four shapes; the change
    // takes the first beat.
    const int shape = static_cast<int> (beatPosition / 16.0) % 4;
    const int previous = (shape + 3) % 4;
    const float t = clampf (static_cast<float> (std::fmod (beatPosition, 16.0)), 0.0f, 1.0f);
    // Eases in and out: a quarter of a beat gives 0.16 and half a beat gives 0.5. After the first
    // beat it stays at 1 and the former shape has no part.
    const float e = (3.0f - 2.0f * t) * t * t;
    for (int k = 0; k < VisualizationRing::numPoints; ++k)
    {
        const float a = static_cast<float> (k) * twoPi / static_cast<float> (VisualizationRing::numPoints);
        ring.radius[static_cast<size_t> (k)] = shapeRadius (previous, a) * (1.0f - e) + shapeRadius (shape, a) * e;
    }
    std::array<float, profileSize> profile{};
    // The profile lies between -1 and 1 and shifts the radius by 12 percent at level 0 and up to
    // 34 percent at level 1. If it cannot be taken, the outline stays smooth. The shared index
    // requires that numPoints does not exceed profileSize.
    if (scope != nullptr &&
        extractPeriodProfile (samples.data (), sampleCount, scopeSampleRate (), pitch, profile.data ()))
        for (int k = 0; k < VisualizationRing::numPoints; ++k)
            ring.radius[static_cast<size_t> (k)] *= 1.0f + (level * 0.22f + 0.12f) * profile[static_cast<size_t> (k)];
}

bool FMTunnelVisualization::extractPeriodProfile (const float* data, int count, double sampleRate, float pitch,
                                                  float* out)
{
    if (data == nullptr || out == nullptr || pitch < 0.0f || count < 64)
        return false;
    const double period = std::round (periodOf (sampleRate, pitch));
    // One period, at least 16 samples and at most half of the input. With the minimum of 64
    // samples checked above, a whole period always fits.
    const int P = period < 16.0 ? 16 : static_cast<int> (juce::jmin (static_cast<double> (count / 2), period));

    // The last rising zero crossing within three periods of the end.
    int start = count - P - 1;
    // Starting at a rising crossing gives successive profiles the same phase, so the outline does
    // not appear to turn at random. If none is found, the latest window that fits is used.
    for (int i = count - P - 1; i > juce::jmax (count - 3 * P, 1); --i)
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            start = i;
            break;
        }
    start = juce::jlimit (0, count - P, start);

    float peak = 0.0f;
    for (int i = start; i < start + P; ++i)
        peak = juce::jmax (peak, std::abs (data[i]));
    // Near silence there is no shape worth showing, and the division by peak below would blow up
    // noise or divide by zero.
    if (peak < 0.0005f)
        return false;

    for (int k = 0; k < profileSize; ++k)
    {
        // Stretches P samples over profileSize points with linear interpolation. The second index
        // is held at the last sample, so nothing beyond the period is read.
        const float x = static_cast<float> (k) * static_cast<float> (P) / static_cast<float> (profileSize);
        const int i0 = juce::jmin (static_cast<int> (x), P - 1);
        const int i1 = i0 + 1 < P - 1 ? i0 + 1 : P - 1;
        const float f = x - static_cast<float> (i0);
        out[k] = ((1.0f - f) * data[start + i0] + f * data[start + i1]) / peak;
    }
    return true;
}

// Transforms in place without scaling the result; size must be a power of two.
void FMTunnelVisualization::fftRadix2 (std::complex<float>* data, int size)
{
    // Bit-reversal permutation.
    for (int i = 1, j = 0; i < size; ++i)
    {
        int bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
        // With size 8, index 1 trades with 4 and 3 with 6.
        if (i < j)
            std::swap (data[i], data[j]);
    }
    // Butterflies of length 2, 4, ..., size.
    for (int length = 2; length <= size; length <<= 1)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi / static_cast<double> (length);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (int i = 0; i < size; i += length)
        {
            // The rotating factor is kept in double because it is built by repeated
            // multiplication, which would pile up rounding errors in float.
            std::complex<double> w (1.0, 0.0);
            for (int k = 0; k < length / 2; ++k)
            {
                const auto wf = std::complex<float> (static_cast<float> (w.real ()), static_cast<float> (w.imag ()));
                const auto u = data[i + k];
                const auto v = data[i + k + length / 2] * wf;
                data[i + k] = u + v;
                data[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

void FMTunnelVisualization::analyseSpectrum (const float* historySamples, int count, double sampleRate, float dt)
{
    // Bands fall by 1.4 per second, so a full one is empty after about 0.7 s, even when there is
    // too little audio for a new analysis.
    for (auto& band : bands)
        band = juce::jmax (0.0f, band - 1.4f * dt);
    if (historySamples == nullptr || count < fftSize)
        return;

    // The newest 2048 samples under a Hann window.
    for (int i = 0; i < fftSize; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (fftSize - 1));
        // Reads the end of a buffer that must hold historySize values, with the newest last.
        fftBuffer[static_cast<size_t> (i)] = {static_cast<float> (historySamples[historySize - fftSize + i] * window),
                                              0.0f};
    }
    fftRadix2 (fftBuffer.data (), fftSize);

    // 96 bands from 30 Hz to 16 kHz in equal ratios, -78..0 dB shown as 0..1.
    const double binWidth = sampleRate / fftSize;
    for (int b = 0; b < numBands; ++b)
    {
        // Bin 0, the constant part, is left out and 1023 is the last bin below half the sample
        // rate. At 48 kHz a bin is 23.4 Hz wide, so the lowest bands share bin 1, while high bands
        // take the strongest of several.
        const int lower = juce::jlimit (1, 1023, static_cast<int> (30.0 * std::pow (533.3333, b / 96.0) / binWidth));
        const int upper = juce::jmax (
            lower, juce::jmin (1023, static_cast<int> (30.0 * std::pow (533.3333, (b + 1) / 96.0) / binWidth)));
        float m = 0.0f;
        for (int bin = lower; bin <= upper; ++bin)
            m = juce::jmax (m, std::abs (fftBuffer[static_cast<size_t> (bin)]));
        // A full-scale sine peaks at a quarter of the size under this window, so the factor brings
        // it to 1, or 0 dB. The small addition keeps the logarithm finite in silence. An amplitude
        // of 0.1 is -20 dB and shows as 58 / 78 = 0.74.
        const double amplitude = m * 4.0 / fftSize + 1e-9;
        const float value = clampf (static_cast<float> ((20.0 * std::log10 (amplitude) + 78.0) / 78.0), 0.0f, 1.0f);
        auto& band = bands[static_cast<size_t> (b)];
        band = juce::jmax (band, value);
    }
}

void FMTunnelVisualization::updatePhaseTrace (float pitch, bool sounding, float dt)
{
    // Cleared before the checks, so without a voice or with too few samples no old curve remains.
    // The rotation goes on regardless.
    trace.clear ();
    traceRotation += (slide * 0.8f + 0.1f) * dt;
    const int c = sampleCount;
    if (!sounding || c < 512)
        return;

    // The waveform against itself a quarter period later.
    const int T = juce::jlimit (8, 2048, static_cast<int> (std::lround (periodOf (scopeSampleRate (), pitch))));
    const int q = juce::jmax (1, T / 4);
    // Three periods, but at least 600 samples, as far as the input allows. For 440 Hz at 48 kHz, T
    // is 109 and q is 27; with 512 samples the span becomes 484. Leaving out q + 1 samples keeps
    // start above 0 and i + q inside the data.
    const int span = juce::jmin (juce::jmax (3 * T, 600), c - q - 1);
    if (span < 64)
        return;
    const int start = c - span - q;
    // The floor of 0.02 keeps a very quiet signal small instead of stretching it to full size.
    float peak = 0.02f;
    for (int i = start; i < c; ++i)
        peak = juce::jmax (peak, std::abs (samples[static_cast<size_t> (i)]));
    // Thins long spans so that the path stays under 1800 points.
    const int step = juce::jmax (1, span / 900);
    for (int i = start; i < c - q; i += step)
    {
        const juce::Point<float> p (samples[static_cast<size_t> (i)] / peak,
                                    samples[static_cast<size_t> (i + q)] / peak);
        if (i == start)
            trace.startNewSubPath (p);
        else
            trace.lineTo (p);
    }
    tracePitchPosition = pitchPosition (pitch);

    const double now = clockMilliseconds ();
    // The slot written last in the ring of snapshots. A new copy is made only 60 ms or more after
    // it, which spaces the trails by time rather than by frame rate.
    const int before = (nextSnapshot + numSnapshots - 1) % numSnapshots;
    if (now - snapshotTimes[static_cast<size_t> (before)] >= 60.0)
    {
        snapshots[static_cast<size_t> (nextSnapshot)] = trace;
        snapshotTimes[static_cast<size_t> (nextSnapshot)] = now;
        nextSnapshot = (nextSnapshot + 1) % numSnapshots;
    }
}
} // namespace kelvo
