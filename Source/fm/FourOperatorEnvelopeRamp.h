#pragma once

#include "fm/FMVoice.h"
#include "fm/FourOperatorEngine.h"

namespace kelvo
{
// advanceFourOperatorEnvelopes with the samples between two control steps
// inline, where each envelope only moves along its ramp; the same values.
inline void advanceFourOperatorEnvelopesOnRamp (const EngineSettings& settings, FMVoice& voice,
                                                FMVoiceControlFrame& frame, double sampleRate,
                                                uint8_t heardMask) noexcept
{
    auto& block = voice.envelopeBlock;
    if (fourOperatorEnvelopesDue (voice, frame))
    {
        // advanceFourOperatorEnvelopes reads the values of the heard operators only.
        readFourOperatorEnvelopeParametersOf (settings, frame, frame.fourOperator, heardMask);
        advanceFourOperatorEnvelopes (settings, voice, frame, sampleRate, heardMask);
        return;
    }
    for (int op = 0; op < 4; ++op)
    {
        frame.envelopeValues[op] = block.current[op];
        block.current[op] += block.increment[op];
    }
    block.countdown -= 1;
    block.releasedSeen = frame.released;
}
} // namespace kelvo
