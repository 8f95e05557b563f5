// Every parameter the snapshot and the FM transfer read is bound to a raw value
// when the processor is built, with its Mode family where the control has one.
#include "EngineSnapshotTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Guards against a parameter pointer left null by a misspelt or unregistered ID. Two helpers do
// the checking: one for a lone raw value, one for a control with its Mode family. The first two
// tests build a processor and look at its pointer tables without running a block, so whatever they
// find was bound by the constructor. The last test does run a block, with the six-operator custom
// matrix, to check that the log of FM reads has room for it.
void expectBound (const std::atomic<float>* p, const char* what)
{
    EXPECT_NE (p, nullptr) << what;
}

// A modulatable control: its value, all ten family members and the table's fixed source.
void expectControl (const ControlPointers& c, const char* what)
{
    EXPECT_NE (c.value, nullptr) << what;
    // The label is the same for the whole family, so the member index in the message is what tells
    // which pointer is null.
    for (int member = 0; member < modeFamilySize; ++member)
        EXPECT_NE (c.mode.values[member], nullptr) << what << " member " << member;
    EXPECT_NE (c.mode.fixedSource, nullptr) << what;
}
} // namespace

// The EXPECT checks do not stop at the first null, so one run lists each unbound global by name.
TEST (EnginePointersAreBoundAtConstruction, GlobalControls)
{
    auto p = makeProcessor ();
    // A reference into the processor's own snapshot, so p has to stay alive while g is used.
    const auto& g = p->engineSnapshot.globalPointers ();
    for (auto [ptr, name] :
         {std::pair{g.velocitySensitivity, "velocitySensitivity"}, std::pair{g.glideMs, "glideMs"},
          std::pair{g.panSpreadKeyboardMode, "panSpreadKeyboardMode"},
          std::pair{g.panSpreadPitchMode, "panSpreadPitchMode"}, std::pair{g.playMode, "playMode"},
          std::pair{g.atCurve, "atCurve"}, std::pair{g.wheelCurve, "wheelCurve"},
          std::pair{g.vibratoRateHz, "vibratoRateHz"}, std::pair{g.echoOn, "echoOn"}, std::pair{g.phaserOn, "phaserOn"},
          std::pair{g.flangerOn, "flangerOn"}, std::pair{g.reverbOn, "reverbOn"},
          std::pair{g.effectsEnabled, "effectsEnabled"}, std::pair{g.masterLimiterEnabled, "masterLimiterEnabled"}})
        expectBound (ptr, name);

    // The four envelope controls share one label; a failure names the group, not the index.
    for (int i = 0; i < 4; ++i)
        expectControl (g.envelope[i], "envelope");
    // Pairs hold addresses here, so the checks look at the controls inside the snapshot rather
    // than at copies.
    for (auto [c, name] :
         {std::pair{&g.instrumentLevel, "instrumentLevel"}, std::pair{&g.volume, "volume"}, std::pair{&g.bend, "bend"},
          std::pair{&g.vibrato, "vibrato"}, std::pair{&g.filterCutoff, "filterCutoff"},
          std::pair{&g.filterResonance, "filterResonance"}, std::pair{&g.drive, "drive"},
          std::pair{&g.echoTime, "echoTime"}, std::pair{&g.echoFeedback, "echoFeedback"},
          std::pair{&g.echoMix, "echoMix"}, std::pair{&g.phaserRate, "phaserRate"},
          std::pair{&g.phaserDepth, "phaserDepth"}, std::pair{&g.phaserMix, "phaserMix"},
          std::pair{&g.flangerRate, "flangerRate"}, std::pair{&g.flangerDepth, "flangerDepth"},
          std::pair{&g.flangerMix, "flangerMix"}, std::pair{&g.reverbSize, "reverbSize"},
          std::pair{&g.reverbDecay, "reverbDecay"}, std::pair{&g.reverbMix, "reverbMix"}})
        expectControl (*c, name);
    // Glide keeps its value (glideMs) and its mode in separate fields, so expectControl cannot
    // take it; the mode's fixed source is checked directly.
    EXPECT_NE (g.glideMode.fixedSource, nullptr);
}

TEST (EnginePointersAreBoundAtConstruction, FMParameters)
{
    auto p = makeProcessor ();
    const auto& fm = p->engineSnapshot.fmPointers ();
    // The loop variable is deduced from a braced list, which compiles only while the entries share
    // one pointer type.
    for (auto* v : {fm.operatorCount, fm.twoOperatorAlgorithm, fm.twoOperatorRoutingCustom, fm.sixOperatorAlgorithm,
                    fm.sixOperatorRoutingCustom, fm.sixOperatorFeedback, fm.sixOperatorOutputGain})
        expectBound (v, "global");
    for (const auto* c :
         {&fm.tone, &fm.mod, &fm.detuneSpread, &fm.pwm, &fm.harmonicSolo, &fm.panSpread, &fm.stereoWidth})
        expectControl (*c, "tone group");

    // Walks whatever rows the table has, so the test follows a change in its size.
    for (const auto& row : fm.two)
    {
        for (const auto& c : row.modOp)
            expectControl (c, "two-operator routing");
        expectBound (row.output, "two-operator output");
    }
    for (const auto& row : fm.four)
    {
        for (const auto* c : {&row.ratio, &row.detune, &row.offsetHz, &row.drift, &row.level, &row.attackMs,
                              &row.decayMs, &row.sustain, &row.releaseSec, &row.keyTrack})
            expectControl (*c, "four-operator control");
        for (const auto& c : row.modOp)
            expectControl (c, "four-operator routing");
        expectBound (row.output, "four-operator output");
    }
    for (const auto& row : fm.six)
    {
        for (auto* v : {row.velocitySensitivity, row.leftCurve, row.rightCurve, row.fixed, row.output})
            expectBound (v, "six-operator switch");
        for (const auto* c : {&row.ratio, &row.detune, &row.rateScaling, &row.breakPoint, &row.rightDepth,
                              &row.leftDepth, &row.fixedHz, &row.outputLevel})
            expectControl (*c, "six-operator control");
        for (int k = 0; k < 4; ++k)
        {
            expectControl (row.rate[k], "six-operator rate");
            expectControl (row.level[k], "six-operator level");
        }
        for (const auto& c : row.modOp)
            expectControl (c, "six-operator routing");
    }
}

TEST (EnginePointersAreBoundAtConstruction, SixOperatorCustomReadsFitTheLog)
{
    auto p = makeProcessor ();
    // The parameter is an index, not a count: 2 selects six operators.
    setPlain (*p, "operatorCount", 2.0f);
    setPlain (*p, "sixOperatorRoutingCustom", 1.0f);
    runBlock (*p);
    // Both flags are read after the block. No overflow means the custom matrix reads fitted; no
    // change means the logged values still match the parameters, since nothing was written after
    // the snapshot.
    EXPECT_FALSE (p->engineSnapshot.fmLog.overflow);
    EXPECT_FALSE (p->engineSnapshot.fmLog.parametersChanged ());
}
