/*
 * Turns the ID tables into pointers to live parameter values. One call to resolve walks the
 * global, two-, four- and six-operator tables and overwrites every member, so a repeated call
 * rebinds the whole set. It may build the ID tables on the way, which allocates, so it must run
 * before audio processing needs the pointers.
 */
#include "fm/FMParameterPointers.h"

#include "fm/FMParameterIds.h"

namespace kelvo
{
void FMParameterPointers::resolve (const EngineParameterCaches& caches, juce::AudioProcessorValueTreeState* mainTree)
{
    // Two kinds of lookup: value binds a lone parameter, control binds a parameter together with
    // its Mode family. Both only pass mainTree on to the caches.
    auto value = [&] (const juce::String& id) { return caches.resolveValue (id, mainTree); };
    auto control = [&] (const ParameterIdPair& ids) { return caches.resolveControl (ids.id, ids.modeId, mainTree); };

    const auto& g = fmGlobalParameterIds ();
    operatorCount = value (g[0]);
    twoOperatorAlgorithm = value (g[1]);
    twoOperatorRoutingCustom = value (g[2]);
    sixOperatorAlgorithm = value (g[3]);
    sixOperatorRoutingCustom = value (g[4]);
    sixOperatorFeedback = value (g[5]);
    sixOperatorOutputGain = value (g[6]);
    // The tone group comes as (Mode ID, control ID) pairs.
    ControlPointers* toneGroup[] = {&tone, &mod, &detuneSpread, &pwm, &harmonicSolo, &panSpread, &stereoWidth};
    // The table stores the Mode ID first but resolveControl takes the control ID first, hence 8
    // before 7. For i = 1 this binds mod from entries 10 ("mod") and 9 ("modMode"); the last pass
    // uses 20 and 19. The order of toneGroup must follow the table, because all its targets have
    // the same type and a swap would still compile.
    for (int i = 0; i < 7; ++i)
        *toneGroup[i] = caches.resolveControl (g[(size_t)(8 + 2 * i)], g[(size_t)(7 + 2 * i)], mainTree);

    const auto& twoRows = twoOperatorParameterIds ();
    for (int n = 0; n < 2; ++n)
    {
        for (int m = 0; m < 2; ++m)
            two[n].modOp[m] = control (twoRows[(size_t)n].modOp[m]);
        two[n].output = value (twoRows[(size_t)n].output);
    }

    const auto& fourRows = fourOperatorParameterIds ();
    for (int n = 0; n < 4; ++n)
    {
        const auto& ids = fourRows[(size_t)n];
        auto& row = four[n];
        row.ratio = control (ids.ratio);
        row.detune = control (ids.detune);
        row.offsetHz = control (ids.offsetHz);
        row.drift = control (ids.drift);
        row.level = control (ids.level);
        row.attackMs = control (ids.attackMs);
        row.decayMs = control (ids.decayMs);
        row.sustain = control (ids.sustain);
        row.releaseSec = control (ids.releaseSec);
        row.keyTrack = control (ids.keyTrack);
        for (int m = 0; m < 4; ++m)
            row.modOp[m] = control (ids.modOp[m]);
        row.output = value (ids.output);
    }

    const auto& sixRows = sixOperatorParameterIds ();
    for (int n = 0; n < 6; ++n)
    {
        const auto& ids = sixRows[(size_t)n];
        auto& row = six[n];
        // These four are bound as lone values because their ID rows carry no Mode ID.
        row.velocitySensitivity = value (ids.velocitySensitivity);
        row.leftCurve = value (ids.leftCurve);
        row.rightCurve = value (ids.rightCurve);
        row.fixed = value (ids.fixed);
        row.ratio = control (ids.ratio);
        row.detune = control (ids.detune);
        row.rateScaling = control (ids.rateScaling);
        row.breakPoint = control (ids.breakPoint);
        row.rightDepth = control (ids.rightDepth);
        row.leftDepth = control (ids.leftDepth);
        row.fixedHz = control (ids.fixedHz);
        for (int k = 0; k < 4; ++k)
        {
            row.rate[k] = control (ids.rate[k]);
            row.level[k] = control (ids.level[k]);
        }
        row.outputLevel = control (ids.outputLevel);
        for (int m = 0; m < 6; ++m)
            row.modOp[m] = control (ids.modOp[m]);
        row.output = value (ids.output);
    }
}
} // namespace kelvo
