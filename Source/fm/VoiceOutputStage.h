#pragma once

#include "fm/FMVoice.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kelvo
{
struct EngineSettings;
struct FMVoiceControlFrame;

// The end of every engine's sample: tone low-pass, 2 ms start fade, drive,
// state-variable low-pass filter and the voice's stereo position.
void renderVoiceOutput (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& frame,
                        double secondsSinceStart, double sampleRate, double inputLeft, double inputRight, float& left,
                        float& right) noexcept;

// Drive and filter of the output stage.
void processVoiceFilterChain (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& frame,
                              double left, double right, double sampleRate, float& outLeft, float& outRight) noexcept;

// Cutoff of the voice filter in Hz for a cutoff in percent, before the limit
// that the filter applies against the sample rate.
double voiceFilterCutoffHz (double cutoffPercent) noexcept;

float softDrive (float x, float amount) noexcept;

// The output stage's coefficients from the settings and the note's expression.
VoiceOutputControls voiceOutputControls (const EngineSettings& settings, FMVoice& voice,
                                         const FMVoiceControlFrame& frame, double sampleRate) noexcept;

// Trapezoidal state-variable filter, low-pass output; state holds the two
// integrator memories.
float stateVariableLowPass (double state[2], float x, double cutoffHz, double resonance, double sampleRate) noexcept;

// The filter's coefficients for a cutoff, resonance and sample rate, and the
// filter run on coefficients computed before.
VoiceFilterCoefficients stateVariableLowPassCoefficients (double cutoffHz, double resonance, double sampleRate) noexcept;

inline float stateVariableLowPassInline (double state[2], float x, const VoiceFilterCoefficients& c) noexcept
{
    const double hp = static_cast<double> (x) - state[1];
    const double band = c.a1 * state[0] + c.a2 * hp;
    const double low = state[1] + c.a2 * state[0] + c.a3 * hp;
    state[0] = 2.0 * band - state[0];
    state[1] = 2.0 * low - state[1];
    return static_cast<float> (low);
}

float stateVariableLowPass (double state[2], float x, const VoiceFilterCoefficients& coefficients) noexcept;

// One sample of the output stage on coefficients worked out before; the same
// result as renderVoiceOutput with the settings they came from. While both
// channels carry the same signal through the same states, they are computed
// once.
inline void renderVoiceOutputSample (const VoiceOutputControls& controls, FMVoice& voice, double secondsSinceStart,
                                     double inputLeft, double inputRight, float& left, float& right) noexcept
{
    const bool mono = inputLeft == inputRight && voice.toneStateLeft == voice.toneStateRight &&
                      voice.filterStateLeft[0] == voice.filterStateRight[0] &&
                      voice.filterStateLeft[1] == voice.filterStateRight[1];
    voice.toneStateLeft += (inputLeft - voice.toneStateLeft) * controls.toneFactor;
    if (mono)
        voice.toneStateRight = voice.toneStateLeft;
    else
        voice.toneStateRight += (inputRight - voice.toneStateRight) * controls.toneFactor;

    // A 2 ms smoothstep start keeps the note onset free of clicks.
    double toneLeft = voice.toneStateLeft;
    double toneRight = voice.toneStateRight;
    if (secondsSinceStart < 0.002)
    {
        const double a = std::clamp (secondsSinceStart / 0.002, 0.0, 1.0);
        const double s = (3.0 - 2.0 * a) * a * a;
        toneLeft *= s;
        toneRight *= s;
    }

    float l = static_cast<float> (toneLeft);
    float r = static_cast<float> (toneRight);
    if (controls.driveOn)
    {
        const float d = controls.driveAmount;
        l = (l + (std::tanh (controls.driveInputGain * l) - l) * d) * controls.driveCompensation;
        r = mono ? l : (r + (std::tanh (controls.driveInputGain * r) - r) * d) * controls.driveCompensation;
    }
    if (controls.filterOn)
    {
        l = stateVariableLowPassInline (voice.filterStateLeft, l, controls.filter);
        if (mono)
        {
            voice.filterStateRight[0] = voice.filterStateLeft[0];
            voice.filterStateRight[1] = voice.filterStateLeft[1];
            r = l;
        }
        else
        {
            r = stateVariableLowPassInline (voice.filterStateRight, r, controls.filter);
        }
    }
    else if (mono)
    {
        r = l;
    }

    // The centre keeps both channels at full level; a side position only lowers
    // the opposite channel.
    const double p = std::clamp (voice.pan, -1.0, 1.0);
    left = static_cast<float> (std::min (1.0 - p, 1.0) * l);
    right = static_cast<float> (std::min (1.0 + p, 1.0) * r);
}

// Whether both channels of the output stage carry the same states, so that a
// centred input gives the same signal on both until the pan.
inline bool voiceOutputStatesMono (const FMVoice& voice) noexcept
{
    return voice.toneStateLeft == voice.toneStateRight && voice.filterStateLeft[0] == voice.filterStateRight[0] &&
           voice.filterStateLeft[1] == voice.filterStateRight[1];
}

// renderVoiceOutputMonoRun for one choice of start fade, drive and filter,
// with the coefficients in locals.
template <bool fading, bool drive, bool filter>
inline void renderVoiceOutputMonoRunOf (const VoiceOutputControls& controls, FMVoice& voice, const double* seconds,
                                        const double* input, float* left, float* right, int numSamples) noexcept
{
    double tone = voice.toneStateLeft;
    double filter0 = voice.filterStateLeft[0];
    double filter1 = voice.filterStateLeft[1];
    const double p = std::clamp (voice.pan, -1.0, 1.0);
    const double leftGain = std::min (1.0 - p, 1.0);
    const double rightGain = std::min (1.0 + p, 1.0);
    const double toneFactor = controls.toneFactor;
    const float driveAmount = controls.driveAmount;
    const float driveInputGain = controls.driveInputGain;
    const float driveCompensation = controls.driveCompensation;
    const double a1 = controls.filter.a1;
    const double a2 = controls.filter.a2;
    const double a3 = controls.filter.a3;
    for (int k = 0; k < numSamples; ++k)
    {
        tone += (input[k] - tone) * toneFactor;
        double faded = tone;
        if constexpr (fading)
        {
            if (seconds[k] < 0.002)
            {
                const double a = std::clamp (seconds[k] / 0.002, 0.0, 1.0);
                const double s = (3.0 - 2.0 * a) * a * a;
                faded *= s;
            }
        }
        float l = static_cast<float> (faded);
        if constexpr (drive)
            l = (l + (std::tanh (driveInputGain * l) - l) * driveAmount) * driveCompensation;
        if constexpr (filter)
        {
            const double hp = static_cast<double> (l) - filter1;
            const double band = a1 * filter0 + a2 * hp;
            const double low = filter1 + a2 * filter0 + a3 * hp;
            filter0 = 2.0 * band - filter0;
            filter1 = 2.0 * low - filter1;
            l = static_cast<float> (low);
        }
        left[k] = static_cast<float> (leftGain * l);
        right[k] = static_cast<float> (rightGain * l);
    }
    voice.toneStateLeft = voice.toneStateRight = tone;
    voice.filterStateLeft[0] = voice.filterStateRight[0] = filter0;
    voice.filterStateLeft[1] = voice.filterStateRight[1] = filter1;
}

// numSamples samples of renderVoiceOutputSample with the same input on both
// channels, while the voice's states are mono (voiceOutputStatesMono) and its
// pan stands still: one channel is computed until the pan. The same results.
// Without seconds (nullptr) every sample lies after the start fade.
inline void renderVoiceOutputMonoRun (const VoiceOutputControls& controls, FMVoice& voice, const double* seconds,
                                      const double* input, float* left, float* right, int numSamples) noexcept
{
    auto run = [&] (auto fading) {
        constexpr bool f = decltype (fading)::value;
        if (controls.driveOn && controls.filterOn)
            renderVoiceOutputMonoRunOf<f, true, true> (controls, voice, seconds, input, left, right, numSamples);
        else if (controls.driveOn)
            renderVoiceOutputMonoRunOf<f, true, false> (controls, voice, seconds, input, left, right, numSamples);
        else if (controls.filterOn)
            renderVoiceOutputMonoRunOf<f, false, true> (controls, voice, seconds, input, left, right, numSamples);
        else
            renderVoiceOutputMonoRunOf<f, false, false> (controls, voice, seconds, input, left, right, numSamples);
    };
    if (seconds != nullptr)
        run (std::true_type{});
    else
        run (std::false_type{});
}
} // namespace kelvo
