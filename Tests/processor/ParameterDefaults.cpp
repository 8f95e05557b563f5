// A fresh instrument starts on the defaults the layout gives.
#include <gtest/gtest.h>

#include "processor/EffectSlotParameters.h"
#include "processor/FMProcessor.h"

#include <cmath>

namespace
{
// The instance is built on the first call and lives until the program ends, so the tests that use
// it share its state. They must only read it: a changed parameter would show up as a wrong default
// in another test. A test that sets values builds its own processor.
kelvo::FMProcessor& sharedProcessor ()
{
    static kelvo::FMProcessor processor;
    return processor;
}

// An unknown ID gives NaN, which compares equal or near to nothing, so a misspelt or removed
// parameter fails its own row instead of crashing on a null pointer.
float valueOf (const juce::String& id)
{
    const auto* raw = sharedProcessor ().getRawParameterValue (id);
    return raw != nullptr ? raw->load () : std::nanf ("");
}

// The value is in plain units, not normalised. The effect slot test stores only a knob letter in
// `id` and puts the slot prefix in front of it.
struct DefaultCase
{
    const char* id;
    float value;
};
} // namespace

TEST (ParameterDefaults, FMDefaults)
{
    // A choice parameter holds the index of its entry, so "operatorCount" at 1 is not one
    // operator; the check after the table shows that this entry reads "4".
    const DefaultCase cases[] = {
        {"sixOperatorAlgorithm", 32.0f},
        {"operatorCount", 1.0f},
        {"tone", 65.0f},
        {"mod", 55.0f},
        {"op1Level", 100.0f},
        {"op2Level", 0.0f},
        {"op1Sustain", 100.0f},
        {"op2Sustain", 0.0f},
        {"op1AttackMs", 4.0f},
        {"op1DecayMs", 1000.0f},
        {"op1ReleaseSec", 0.2f},
        {"op1Ratio", 1.0f},
        {"twoOperatorOp2ModOp1", 100.0f},
        {"twoOperatorOp1ModOp2", 0.0f},
        {"sixOperatorOp2ModOp1", 100.0f},
        {"sixOperatorOp1ModOp2", 0.0f},
        {"op2ModOp1", 100.0f},
        {"op3ModOp2", 100.0f},
        {"op4ModOp3", 100.0f},
        {"op1ModOp2", 0.0f},
        {"op1Output", 1.0f},
        {"op2Output", 0.0f},
        {"twoOperatorOp1Output", 1.0f},
        {"sixOperatorOp6Output", 0.0f},
        {"sixOperatorOp1OutputLevel", 99.0f},
        {"sixOperatorOp2OutputLevel", 0.0f},
        {"sixOperatorOp3Rate4", 50.0f},
        {"sixOperatorOp3Level4", 0.0f},
        {"sixOperatorOp3Rate1", 99.0f},
        {"sixOperatorOp5FixedHz", 0.01f},
        {"sixOperatorOp6Fixed", 0.0f},
        {"op6VelocitySensitivity", 0.0f},
        {"sixOperatorOutputGain", 0.13f},
        {"twoOperatorAlgorithm", 1.0f},
        {"sixOperatorFeedback", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueOf (c.id), c.value, 1.0e-5f) << c.id;

    auto* count = dynamic_cast<juce::AudioParameterChoice*> (sharedProcessor ().getParameter ("operatorCount"));
    // An ASSERT is needed because the next line uses the pointer, which is null both for a missing
    // parameter and for one that is not a choice.
    ASSERT_NE (count, nullptr);
    EXPECT_EQ (count->getCurrentChoiceName (), "4");
}

TEST (ParameterDefaults, EffectSlotDefaults)
{
    // The frequency knobs start on a log scale from 20 Hz (0) to 20 kHz (100).
    const DefaultCase knobs[] = {{"A", 50.0f}, {"B", 50.0f},      {"C", 25.938372f}, {"D", 49.237373f},
                                 {"E", 50.0f}, {"F", 69.306038f}, {"G", 50.0f},      {"H", 86.735329f},
                                 {"I", 50.0f}, {"J", 50.0f},      {"K", 50.0f},      {"L", 50.0f},
                                 {"M", 0.0f},  {"N", 0.0f},       {"O", 100.0f},     {"P", 0.0f}};
    // Slot IDs count from 1, and all eight slots must start alike.
    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String prefix = "effectSlot" + juce::String (slot);
        EXPECT_FLOAT_EQ (valueOf (prefix + "Mix"), 30.0f) << prefix;
        EXPECT_FLOAT_EQ (valueOf (prefix + "Type"), 0.0f) << prefix;
        EXPECT_FLOAT_EQ (valueOf (prefix + "Device"), 0.0f) << prefix;
        EXPECT_FLOAT_EQ (valueOf (prefix + "MixModeOn"), 1.0f) << prefix;
        for (const auto& k : knobs)
        {
            EXPECT_NEAR (valueOf (prefix + k.id), k.value, 1.0e-5f) << prefix << k.id;
            // Each knob has a mode family of its own, named after the full knob ID: slot 1's knob
            // A is switched by "effectSlot1AModeOn".
            EXPECT_FLOAT_EQ (valueOf (prefix + k.id + "ModeOn"), 1.0f) << prefix << k.id;
        }
    }
    // The two ends of the scale pin the formula behind the uneven defaults above: 1000 to the
    // power 0 leaves 20 Hz, and to the power 1 gives 20 kHz.
    EXPECT_NEAR (kelvo::logFrequencyKnobPosition (20.0f), 0.0f, 1.0e-4f);
    EXPECT_NEAR (kelvo::logFrequencyKnobPosition (20000.0f), 100.0f, 1.0e-4f);
}

TEST (ParameterDefaults, GlobalDefaultsAndModeFamilies)
{
    // Step IDs count from 0, so steps 7 and 8 lie on either side of the default pattern length of
    // 8: the last step inside it has its note on, the first one outside has it off. Step 31 is the
    // last of the 32.
    const DefaultCase cases[] = {
        {"power", 1.0f},
        {"effectsEnabled", 1.0f},
        {"masterLimiterEnabled", 1.0f},
        {"midiChannel", 1.0f},
        {"expressionMode", 1.0f},
        {"pitchBendRange", 2.0f},
        {"mpePitchBendRange", 48.0f},
        {"slideController", 74.0f},
        {"slideMode", 1.0f},
        {"tuneLock", 80.0f},
        {"glideMs", 60.0f},
        {"velocitySensitivity", 1.0f},
        {"vibratoRateHz", 6.0f},
        {"echoTimeMs", 250.0f},
        {"phaserRate", 0.4f},
        {"reverbDecay", 2.5f},
        {"standaloneTempoBpm", 120.0f},
        {"lfoRatePercent", 100.0f},
        {"swellBars", 1.0f},
        {"arpRatePercent", 40.0f},
        {"arpPatternLength", 8.0f},
        {"seqRateDivisionIndex", 5.0f},
        {"seqLength", 8.0f},
        {"arpStep0Note", 1.0f},
        {"arpStep7Note", 1.0f},
        {"arpStep8Note", 0.0f},
        {"arpStep31Velocity", 100.0f},
        {"arpStep3Length", 0.5f},
        {"seqStep0Enabled", 0.0f},
        {"seqStep31Velocity", 100.0f},
        {"virtualKeyboardUpperOctave", 5.0f},
        {"virtualKeyboardLowerOctave", 4.0f},
        {"virtualKeyboardLowerVelocity", 96.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueOf (c.id), c.value, 1.0e-5f) << c.id;

    // The four built-in effect mixes start unmodulated; every other family here is on.
    for (const char* mode : {"echoMixMode", "phaserMixMode", "flangerMixMode", "reverbMixMode", "detuneSpreadMode",
                             "pwmMode", "harmonicSoloMode", "panSpreadMode", "stereoWidthMode"})
        EXPECT_FLOAT_EQ (valueOf (juce::String (mode) + "On"), 0.0f) << mode;
    // The names are mode IDs; adding "On" gives the switch that is read. The list samples families
    // from the global, envelope and operator groups, so a builder that starts its switches off
    // shows up here.
    for (const char* mode : {"volumeMode",
                             "instrumentLevelMode",
                             "glideMode",
                             "bendMode",
                             "vibratoMode",
                             "filterCutoffMode",
                             "filterResonanceMode",
                             "driveMode",
                             "echoTimeMode",
                             "echoFeedbackMode",
                             "phaserRateMode",
                             "phaserDepthMode",
                             "flangerRateMode",
                             "flangerDepthMode",
                             "reverbSizeMode",
                             "reverbDecayMode",
                             "attackMode",
                             "decayMode",
                             "sustainMode",
                             "releaseMode",
                             "lfoRateMode",
                             "toneMode",
                             "modMode",
                             "op1RatioMode",
                             "sixOperatorOp1OutputLevelMode",
                             "sixOperatorOp1FixedHzMode",
                             "op3ModOp2Mode",
                             "sixOperatorOp6ModOp6Mode"})
        EXPECT_FLOAT_EQ (valueOf (juce::String (mode) + "On"), 1.0f) << mode;

    // A Mode ID is not itself a parameter, and controls without modulation have no family.
    for (const char* missing : {"volumeMode", "vibratoRateHzModeOn", "vibratoRateModeOn", "slideRangeModeOn",
                                "tuneLockModeOn", "playModeModeOn", "atCurveModeOn", "sixOperatorOp1LeftCurveModeOn",
                                "sixOperatorOp1RightCurveModeOn", "sixOperatorOp1FixedModeOn", "op1OutputModeOn",
                                "attackTimeModeOn", "effectSlot1TypeModeOn", "effectSlot1DeviceModeOn"})
        EXPECT_EQ (sharedProcessor ().getParameter (missing), nullptr) << missing;
}

TEST (ParameterDefaults, EveryDefaultIsALegalValueOfItsRange)
{
    // A host that resets a parameter, and a state restore that fills in a
    // missing one, both go through the normalised default: it must come back
    // as the value the parameter was created with.
    auto check = [] (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        // The cast skips any parameter without a range, since only a ranged one can turn its
        // normalised value back into plain units.
        for (auto* p : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                // Nothing has moved the shared processor's parameters, so the current value is
                // still the one given at creation. This comparison depends on the other tests
                // leaving it alone.
                const float created = ranged->convertFrom0to1 (ranged->getValue ());
                const float restored = ranged->convertFrom0to1 (ranged->getDefaultValue ());
                // The tolerance grows with the value but never drops below 0.0001: a default of
                // 1000 may be off by 0.1, one of 0.01 only by 0.0001.
                EXPECT_NEAR (restored, created, 1.0e-4f * juce::jmax (1.0f, std::abs (created)))
                    << ranged->getParameterID ();
            }
    };
    // The parameters are split over two processors, the instrument itself and the one inside its
    // internal tree, so both lists must be walked to cover every default.
    check (sharedProcessor ().getParameters ());
    check (sharedProcessor ().getInternalTree ().processor.getParameters ());
}

TEST (ParameterDefaults, OperatorRatiosReachWholeNumbers)
{
    // Integer ratios are the harmonic ones; their text and stored value stay exact.
    auto* ratio = sharedProcessor ().getParameter ("op2Ratio");
    ASSERT_NE (ratio, nullptr);
    // The values include both ends of the range, 0.125 and 32.
    for (float r : {0.5f, 1.0f, 2.0f, 3.0f, 7.0f, 14.0f, 32.0f, 0.125f})
    {
        // The way to 0..1 and back passes through the skew's power function, whose rounding could
        // leave 2.9999 for 3; the snap to a legal value has to remove that.
        const float back = ratio->convertFrom0to1 (ratio->convertTo0to1 (r));
        EXPECT_NEAR (back, r, 1.0e-5f) << r;
    }
    // The steps must count from zero. JUCE's default snapping counts them from the range start,
    // and from 0.125 in steps of 0.01 it can reach 0.995 and 1.005 but not 1.
    EXPECT_NEAR (ratio->convertFrom0to1 (ratio->convertTo0to1 (1.004f)), 1.0f, 1.0e-5f);
    // Values outside the range stop at its ends. The lower end is not a multiple of 0.01, so it
    // has to survive the snapping as a special case.
    EXPECT_NEAR (ratio->convertFrom0to1 (ratio->convertTo0to1 (0.0f)), 0.125f, 1.0e-6f);
    EXPECT_NEAR (ratio->convertFrom0to1 (ratio->convertTo0to1 (100.0f)), 32.0f, 1.0e-5f);
    // The skew is kept: the middle of the knob is (0.5 ^ (1 / 0.3)) of the way up.
    EXPECT_NEAR (ratio->getNormalisableRange ().convertFrom0to1 (0.5f),
                 0.125f + (32.0f - 0.125f) * std::pow (0.5f, 1.0f / 0.3f), 1.0e-4f);
    // The range object keeps reporting its step and skew alongside the special snapping. Its own
    // conversion, used just above, does not snap: the middle of the knob is about 3.2874, where
    // the parameter's conversion would give 3.29.
    EXPECT_FLOAT_EQ (ratio->getNormalisableRange ().interval, 0.01f);
    EXPECT_FLOAT_EQ (ratio->getNormalisableRange ().skew, 0.3f);
}

TEST (ParameterDefaults, DisplayNames)
{
    // Pairs the fixed ID with the name shown to the user, which may differ freely from it.
    struct NameCase
    {
        const char* id;
        const char* name;
    };
    // Names follow no single rule, so the exact text is pinned. Arpeggiator steps are shown
    // counting from 1 ("arpStep0Note" is "Arp Step 1"), while sequencer steps keep the 0 of their
    // ID. Names are not unique either: "reverbDecay" and "decayTime" both read "Decay", so code
    // must look parameters up by ID.
    const NameCase cases[] = {
        {"twoOperatorOp1ModOp2", "twoOperatorOp1 Mod Op 2"},
        {"sixOperatorOp6Output", "sixOperatorOp6 Output"},
        {"op2ModOp1", "op2ModOp1"},
        {"op1OffsetHz", "op1 Offset"},
        {"op1AttackMs", "op1 Attack"},
        {"sixOperatorOp2Rate3", "sixOperatorOp2 Rate 3"},
        {"sixOperatorOp4FixedHz", "sixOperatorOp4 Fixed Hz"},
        {"op5VelocitySensitivity", "Operator 5 Velocity Sensitivity"},
        {"filterCutoffModeOn", "filterCutoffMode On"},
        {"filterCutoffModeAt", "filterCutoffMode AT"},
        {"filterCutoffModeLfo", "filterCutoffMode LFO"},
        {"filterCutoffModeMin", "filterCutoffMode Min"},
        {"effectSlot3Type", "Effect 3"},
        {"effectSlot3Device", "Device"},
        {"effectSlot3Mix", "Mix"},
        {"effectSlot3K", "K"},
        {"arpStep0Note", "Arp Step 1"},
        {"arpStep31Octave", "Arp Step 32 Octave"},
        {"seqStep0Offset", "seqStep0 Offset"},
        {"seqStep31Enabled", "seqStep31 Enabled"},
        {"volumeDb", "Main Out"},
        {"reverbDecay", "Decay"},
        {"decayTime", "Decay"},
        {"panSpreadKeyboardMode", "Pan Spread Keyboard Direction"},
    };
    for (const auto& c : cases)
    {
        auto* p = sharedProcessor ().getParameter (c.id);
        // The assertion ends the whole test at the first missing ID, because the pointer is used
        // on the next line.
        ASSERT_NE (p, nullptr) << c.id;
        // The argument is the longest name allowed; 100 exceeds every name listed, so none is cut
        // short.
        EXPECT_EQ (p->getName (100), c.name) << c.id;
    }
}

TEST (ParameterDefaults, ArpeggiatorAndSequencerSwitchesAreMetaParameters)
{
    // JUCE's meta flag tells a host that moving this parameter may move others as well. "power" is
    // the counterexample, showing that the flag is not simply set on every switch.
    EXPECT_TRUE (sharedProcessor ().getParameter ("arpOn")->isMetaParameter ());
    EXPECT_TRUE (sharedProcessor ().getParameter ("seqOn")->isMetaParameter ());
    EXPECT_FALSE (sharedProcessor ().getParameter ("power")->isMetaParameter ());
}

TEST (ParameterDefaults, WholeRatiosSurviveAStateRoundTrip)
{
    // Two separate processors are used, so the values checked at the end can only have come
    // through the saved block, and the shared instance keeps its defaults.
    kelvo::FMProcessor source;
    // Only operators 2 and 3 are moved. Operators 1 and 4 stay at 1 and show that the restore does
    // not spill a ratio into its neighbours.
    kelvo::setParameterValueWithoutGesture (source, "op2Ratio", 3.0f);
    kelvo::setParameterValueWithoutGesture (source, "op3Ratio", 0.5f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    kelvo::FMProcessor restored;
    restored.setStateInformation (blob.getData (), (int)blob.getSize ());
    // The comparison allows only a few units of float rounding, so a ratio that came back as
    // 2.9999 would fail.
    EXPECT_FLOAT_EQ (restored.getRawParameterValue ("op1Ratio")->load (), 1.0f);
    EXPECT_FLOAT_EQ (restored.getRawParameterValue ("op2Ratio")->load (), 3.0f);
    EXPECT_FLOAT_EQ (restored.getRawParameterValue ("op3Ratio")->load (), 0.5f);
    EXPECT_FLOAT_EQ (restored.getRawParameterValue ("op4Ratio")->load (), 1.0f);
}
