/*
 * Holds the eight equaliser engines side by side and hands each stereo sample to the one the index
 * picks, so an engine that is not picked keeps its state until it is used again.
 */
#include "effects/filter/EqEffectEngines.h"

namespace kelvo
{

void EqEffectEngines::prepare (double sampleRate)
{
    preparedRate = sampleRate;
    minimumPhase.prepare (sampleRate);
    // This engine's prepare takes no argument, so the rate has to be in place before the call.
    linearPhase.sampleRate = sampleRate;
    linearPhase.prepare ();
    graphic.prepare (sampleRate);
    dynamicParametric.prepare (sampleRate);
    passiveProgram.prepare (sampleRate);
    baxandall.prepare (sampleRate);
    tilt.prepare (sampleRate);
    toneStack.prepare (sampleRate);
}

void EqEffectEngines::reset () noexcept
{
    // Resetting is a full prepare at the remembered rate, so it costs as much as one and touches
    // all eight engines.
    prepare (preparedRate);
}

void EqEffectEngines::process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                               const EffectProcessContext&) noexcept
{
    // Stored before the switch, so an index outside 0..7 is recorded too although the sample
    // passes unchanged.
    engineIndex = engine;
    switch (engine)
    {
    case 0:
        minimumPhase.process (left, right, settings, mixGain);
        break;
    case 1:
        linearPhase.process (left, right, settings, mixGain);
        break;
    case 2:
        graphic.process (left, right, settings, mixGain);
        break;
    case 3:
        dynamicParametric.process (left, right, settings, mixGain);
        break;
    case 4:
        passiveProgram.process (left, right, settings, mixGain);
        break;
    case 5:
        baxandall.process (left, right, settings, mixGain);
        break;
    case 6:
        tilt.process (left, right, settings, mixGain);
        break;
    case 7:
        toneStack.process (left, right, settings, mixGain);
        break;
    default:
        break;
    }
}

} // namespace kelvo
