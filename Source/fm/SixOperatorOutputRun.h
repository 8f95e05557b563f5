#pragma once

#include "fm/FMVoice.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
// renderVoiceOutputSample over a run of samples whose two inputs are the same
// signal, with the voice's pan standing still: when both channels' states are
// equal at the start they stay equal, so each sample is worked out once, with
// the same arithmetic in the same order (the right channel's states are set at
// the end). Otherwise the samples go one by one. firstSample is the voice's
// sample count of inputs[0].
inline void renderVoiceOutputMonoRun (const VoiceOutputControls& controls, FMVoice& voice, double firstSample,
                                      double sampleRate, const double* inputs, int length, float* left,
                                      float* right) noexcept
{
    const bool mono = voice.toneStateLeft == voice.toneStateRight &&
                      voice.filterStateLeft[0] == voice.filterStateRight[0] &&
                      voice.filterStateLeft[1] == voice.filterStateRight[1];
    if (!mono || (firstSample / sampleRate) < 0.002)
    {
        for (int k = 0; k < length; ++k)
            renderVoiceOutputSample (controls, voice, (firstSample + k) / sampleRate, inputs[k], inputs[k], left[k],
                                     right[k]);
        return;
    }

    const double p = std::clamp (voice.pan, -1.0, 1.0);
    const double gainLeft = std::min (1.0 - p, 1.0);
    const double gainRight = std::min (1.0 + p, 1.0);
    const double toneFactor = controls.toneFactor;
    double tone = voice.toneStateLeft;
    double state[2] = {voice.filterStateLeft[0], voice.filterStateLeft[1]};
    const VoiceFilterCoefficients c = controls.filter;
    for (int k = 0; k < length; ++k)
    {
        tone += (inputs[k] - tone) * toneFactor;
        float l = static_cast<float> (tone);
        if (controls.driveOn)
            l = (l + (std::tanh (controls.driveInputGain * l) - l) * controls.driveAmount) *
                controls.driveCompensation;
        if (controls.filterOn)
            l = stateVariableLowPassInline (state, l, c);
        left[k] = static_cast<float> (gainLeft * l);
        right[k] = static_cast<float> (gainRight * l);
    }
    voice.toneStateLeft = voice.toneStateRight = tone;
    voice.filterStateLeft[0] = voice.filterStateRight[0] = state[0];
    voice.filterStateLeft[1] = voice.filterStateRight[1] = state[1];
}
} // namespace kelvo
