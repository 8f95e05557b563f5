#pragma once

namespace kelvo
{
struct EngineSettings;
struct FMVoice;
struct FMVoiceControlFrame;
struct VoiceFilterCoefficients;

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

// Trapezoidal state-variable filter, low-pass output; state holds the two
// integrator memories.
float stateVariableLowPass (double state[2], float x, double cutoffHz, double resonance, double sampleRate) noexcept;

// The filter's coefficients for a cutoff, resonance and sample rate, and the
// filter run on coefficients computed before.
VoiceFilterCoefficients stateVariableLowPassCoefficients (double cutoffHz, double resonance, double sampleRate) noexcept;
float stateVariableLowPass (double state[2], float x, const VoiceFilterCoefficients& coefficients) noexcept;
} // namespace kelvo
