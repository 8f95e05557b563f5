/*
 * Works out the output-stage coefficients of a voice from the settings and one control frame, and
 * runs drive and low-pass filter on stereo samples. voiceOutputControls prepares the tone, drive
 * and filter values, and renderVoiceOutput hands them to the inline sample routine, which advances
 * the tone and filter states kept in the voice. processVoiceFilterChain is a second path with
 * drive and filter only. Both paths share the voice's filter states and coefficient caches, so
 * running both for the same sample would advance the filter twice.
 */
#include "fm/VoiceOutputStage.h"

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;

double perNoteControl (const EngineSettings& settings, const FMVoiceControlFrame& frame, int slot, float field) noexcept
{
    // A slot without the per-note flag keeps its plain setting, so the control frame has no effect
    // on it.
    if (settings.slotHasPerNoteFlag (slot))
        return settings.voiceModulatedValue (slot, frame, settings.slotBase[slot], field);
    return field;
}
} // namespace

double voiceFilterCutoffHz (double cutoffPercent) noexcept
{
    // The exponent spreads the low end: 0 percent gives 40 Hz, 25 percent gives 0.125 * 17000 + 40
    // = 2165 Hz, and 100 percent or more gives 17040 Hz.
    return std::pow (std::min (cutoffPercent, 100.0) / 100.0, 1.5) * 17000.0 + 40.0;
}

float softDrive (float x, float amount) noexcept
{
    const float d = std::clamp (amount, 0.0f, 1.0f);
    // The formula below would also give x for d = 0; returning early saves the tanh and pow.
    if (d <= 0.0f)
        return x;
    // At d = 1 the input gain is 10 and the dry part vanishes, leaving tanh (10x) times 10^-0.7,
    // about 0.2.
    const float y = std::tanh ((9.0f * d + 1.0f) * x);
    // The last factor compensates the gain of the harder drive.
    return (x + (y - x) * d) * std::pow (9.0f * d * d + 1.0f, -0.7f);
}

VoiceFilterCoefficients stateVariableLowPassCoefficients (double cutoffHz, double resonance, double sampleRate) noexcept
{
    // Keeps the tangent's argument below a quarter of pi, so g stays below 1. At 48000 Hz the
    // limit is 11760 Hz, which a cutoff of 100 percent (17040 Hz) exceeds.
    const double f = std::min (std::max (cutoffHz, 20.0), 0.245 * sampleRate);
    const double g = std::tan (pi * f / sampleRate);
    // Resonance 0 gives k = 2 (no peak), resonance 1 gives k = 0.1.
    const double k = 1.0 / (std::clamp (resonance, 0.0, 1.0) * 9.5 + 0.5);
    VoiceFilterCoefficients c;
    // These factors solve the feedback loop of the two integrators in closed form, so no step has
    // to use a delayed output. g and k are positive, which keeps the divisor above 1.
    c.a1 = 1.0 / (1.0 + g * (g + k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

float stateVariableLowPass (double state[2], float x, double cutoffHz, double resonance, double sampleRate) noexcept
{
    // Computes a tangent on each call; code that runs many samples on one setting should keep the
    // coefficients and use the other overload.
    return stateVariableLowPass (state, x, stateVariableLowPassCoefficients (cutoffHz, resonance, sampleRate));
}

// Same arithmetic as stateVariableLowPassInline in the header. A change to one has to be made in
// the other, or the two render paths drift apart.
float stateVariableLowPass (double state[2], float x, const VoiceFilterCoefficients& c) noexcept
{
    const double a1 = c.a1;
    const double a2 = c.a2;
    const double a3 = c.a3;
    const double hp = static_cast<double> (x) - state[1];
    const double band = a1 * state[0] + a2 * hp;
    const double low = state[1] + a2 * state[0] + a3 * hp;
    // Trapezoidal update, new memory = 2 * output - old memory. It has to come after band and low,
    // since both read the old memories.
    state[0] = 2.0 * band - state[0];
    state[1] = 2.0 * low - state[1];
    return static_cast<float> (low);
}

void processVoiceFilterChain (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& frame,
                              double left, double right, double sampleRate, float& outLeft, float& outRight) noexcept
{
    float l = static_cast<float> (left);
    float r = static_cast<float> (right);

    if (settings.driveEnabled)
    {
        const double amount = perNoteControl (settings, frame, EngineSettings::driveSlot, settings.drive);
        if (amount > 0.0)
        {
            // Percent to the 0..1 range of softDrive, so 30 becomes 0.3; softDrive itself limits
            // anything above 1.
            const auto d = static_cast<float> (amount * 0.01);
            l = softDrive (l, d);
            r = softDrive (r, d);
        }
    }

    if (settings.filterEnabled)
    {
        const double cutoff = perNoteControl (settings, frame, EngineSettings::filterCutoffSlot, settings.filterCutoff);
        // With resonance switched off q stays 0, which gives the filter without a peak.
        double resonance = 0.0;
        if (settings.resonanceEnabled)
            resonance = perNoteControl (settings, frame, EngineSettings::filterResonanceSlot, settings.filterResonance);
        // The key names every value the lambda depends on. A new input to the formula has to join
        // the key, or an old result could be returned.
        const double fc = voice.caches.filterCutoff.get ({cutoff}, [&] { return voiceFilterCutoffHz (cutoff); });
        const double q = std::min (resonance, 100.0) / 100.0;
        // fc is still unlimited here; the limit against the sample rate is applied inside the
        // coefficients, one reason why sampleRate belongs to the key.
        const VoiceFilterCoefficients& coefficients = voice.caches.filter.get (
            {fc, q, sampleRate}, [&] { return stateVariableLowPassCoefficients (fc, q, sampleRate); });
        l = stateVariableLowPass (voice.filterStateLeft, l, coefficients);
        r = stateVariableLowPass (voice.filterStateRight, r, coefficients);
    }

    outLeft = l;
    outRight = r;
}

// Touches the voice's caches but none of its audio states, so one result can serve a whole run of
// samples as long as settings and frame stay the same.
VoiceOutputControls voiceOutputControls (const EngineSettings& settings, FMVoice& voice,
                                         const FMVoiceControlFrame& frame, double sampleRate) noexcept
{
    VoiceOutputControls controls;
    const double tone = settings.toneAmount;
    const double c = voice.caches.tone.get ({tone, sampleRate}, [&] {
        // Tone 0 gives 500 Hz and tone 1 gives 12500 Hz. The factor 1 - exp (-2 pi f / rate) is
        // the share of the way to the input that the one-pole filter moves per sample, about 0.063
        // for 500 Hz at 48000 Hz.
        const double toneCutoff = std::pow (static_cast<double> (settings.toneAmount), 1.6) * 12000.0 + 500.0;
        return std::exp (-twoPi * toneCutoff / sampleRate);
    });
    controls.toneFactor = 1.0 - c;

    if (settings.driveEnabled)
    {
        const double amount = perNoteControl (settings, frame, EngineSettings::driveSlot, settings.drive);
        if (amount > 0.0)
        {
            // softDrive with its amount-only factors worked out once.
            const float d = std::clamp (static_cast<float> (amount * 0.01), 0.0f, 1.0f);
            // A tiny positive amount can become zero as a float. softDrive passes the signal
            // through in that case, and leaving driveOn unset does the same.
            if (d > 0.0f)
            {
                controls.driveOn = true;
                controls.driveAmount = d;
                controls.driveInputGain = 9.0f * d + 1.0f;
                controls.driveCompensation = std::pow (9.0f * d * d + 1.0f, -0.7f);
            }
        }
    }

    if (settings.filterEnabled)
    {
        const double cutoff = perNoteControl (settings, frame, EngineSettings::filterCutoffSlot, settings.filterCutoff);
        double resonance = 0.0;
        if (settings.resonanceEnabled)
            resonance = perNoteControl (settings, frame, EngineSettings::filterResonanceSlot, settings.filterResonance);
        // Uses the same keys and formulas as processVoiceFilterChain, because both fill the same
        // cache entries.
        const double fc = voice.caches.filterCutoff.get ({cutoff}, [&] { return voiceFilterCutoffHz (cutoff); });
        const double q = std::min (resonance, 100.0) / 100.0;
        controls.filter = voice.caches.filter.get (
            {fc, q, sampleRate}, [&] { return stateVariableLowPassCoefficients (fc, q, sampleRate); });
        controls.filterOn = true;
    }
    return controls;
}

void renderVoiceOutput (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& frame,
                        double secondsSinceStart, double sampleRate, double inputLeft, double inputRight, float& left,
                        float& right) noexcept
{
    renderVoiceOutputSample (voiceOutputControls (settings, voice, frame, sampleRate), voice, secondsSinceStart,
                             inputLeft, inputRight, left, right);
}
} // namespace kelvo
