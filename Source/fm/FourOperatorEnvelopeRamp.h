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

// The same with the envelope values of the heard operators taken from reads
// made before (values of the same records), when they are given.
inline void advanceFourOperatorEnvelopesOnRamp (const EngineSettings& settings, FMVoice& voice,
                                                FMVoiceControlFrame& frame, double sampleRate, uint8_t heardMask,
                                                const FourOperatorParameters* reads) noexcept
{
    if (reads == nullptr || !fourOperatorEnvelopesDue (voice, frame))
    {
        advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, heardMask);
        return;
    }
    auto& p = frame.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        if (((heardMask >> i) & 1u) == 0)
            continue;
        p.attack[i] = reads->attack[i];
        p.decay[i] = reads->decay[i];
        p.sustain[i] = reads->sustain[i];
        p.release[i] = reads->release[i];
    }
    advanceFourOperatorEnvelopes (settings, voice, frame, sampleRate, heardMask);
}

// The same on envelope shapes made before from those reads, when they are given.
inline void advanceFourOperatorEnvelopesOnRamp (const EngineSettings& settings, FMVoice& voice,
                                                FMVoiceControlFrame& frame, double sampleRate, uint8_t heardMask,
                                                const FourOperatorParameters* reads,
                                                const FourOperatorEnvelopeShape (*shapes)[4]) noexcept
{
    if (shapes == nullptr || !fourOperatorEnvelopesDue (voice, frame))
    {
        advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, heardMask, reads);
        return;
    }
    advanceFourOperatorEnvelopesOnShapes (voice, frame, sampleRate, heardMask, *shapes);
}
} // namespace kelvo
