// The FM parameter layout: which IDs it creates, which stay hidden, and the
// prebuilt ID tables that the engine transfer reads.
#include <gtest/gtest.h>

#include "engine/ParameterValueText.h"
#include "processor/FMProcessor.h"

namespace
{
// Pins down the names, order and visibility of the FM parameters. Most tests look IDs up in one
// processor, built on first use and shared because they only read from it. The layout test instead
// calls addParameters on an empty list, with a callback that records each Mode family, and
// compares the positions in both lists. The ID table tests check that each name the transfer will
// look up exists, and the last test checks the table of random sound archetypes.
kelvo::FMProcessor& sharedProcessor ()
{
    static kelvo::FMProcessor processor;
    return processor;
}

// Finds hidden parameters as well as visible ones; an unknown ID gives null and so false.
bool exists (const juce::String& id)
{
    return sharedProcessor ().getParameter (id) != nullptr;
}
} // namespace

TEST (FMParameterLayout, HiddenOperatorIds)
{
    struct Case
    {
        const char* id;
        bool hidden;
    };
    // Many cases are near misses. op5Output and op5ModOp1 do not match because the four-operator
    // engine stops at 4, while velocity sensitivity goes up to op6. op2OutputMode names a family
    // that outputs do not have, and TwoOperatorAlgorithm shows that case matters.
    const Case cases[] = {
        {"operatorCount", false},
        {"op1Ratio", false},
        {"op1RatioMode", false},
        {"op3ModOp2", true},
        {"op3ModOp2ModeOn", true},
        {"op2Output", true},
        {"op2OutputMode", false},
        {"op5Output", false},
        {"op6VelocitySensitivity", true},
        {"twoOperatorAlgorithm", true},
        {"sixOperatorOp4FixedHz", true},
        {"sixOperatorOutputGain", true},
        {"tone", false},
        {"TwoOperatorAlgorithm", false},
        {"op5ModOp1", false},
        {"velocitySensitivity", false},
        {"panSpread", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::isFMOperatorParameterId (c.id), c.hidden) << c.id;
}

TEST (FMParameterLayout, OneCallAppendsTheWholeFamilyInOrder)
{
    kelvo::ParameterList list;
    juce::StringArray modeIds;
    juce::Array<bool> modeDefaults;
    // The callback stands in for the code that creates the Mode families. It adds nothing to the
    // list, so the counts below cover the base parameters alone.
    kelvo::FMSynthTraits::addParameters (
        list,
        [&] (const juce::String& modeId, bool defaultOn)
        {
            modeIds.add (modeId);
            modeDefaults.add (defaultOn);
        },
        [] (const juce::String& label) { return kelvo::oneDecimalAttributes (label); });

    // 7 globals, 6 + 42 routing, 6 velocity sensitivities, 114 six-operator,
    // 7 tone and 60 four-operator parameters.
    EXPECT_EQ ((int)list.size (), 7 + 6 + 42 + 6 + 114 + 7 + 60);
    // Families per block: 2 x 2 and 6 x 6 routing entries, 6 x 16 six-operator controls, 7 tone
    // controls and 4 x 14 four-operator controls, 199 together.
    EXPECT_EQ (modeIds.size (), 4 + 36 + 96 + 7 + 56);
    for (const auto& id : modeIds)
        EXPECT_TRUE (id.endsWith ("Mode")) << id;

    // Fatal, unlike the check above, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ ((int)list.size (), 242);
    // Each index is the sum of the blocks before it: 7 globals, then 7 + 6 = 13, 13 + 42 = 55, 55
    // + 6 = 61, 61 + 114 = 175 and 175 + 7 = 182. The last one is 182 + 60 - 1 = 241.
    EXPECT_EQ (list[0]->getParameterID (), "operatorCount");
    EXPECT_EQ (list[6]->getParameterID (), "sixOperatorOutputGain");
    EXPECT_EQ (list[7]->getParameterID (), "twoOperatorOp1ModOp1");
    EXPECT_EQ (list[9]->getParameterID (), "twoOperatorOp1Output");
    EXPECT_EQ (list[13]->getParameterID (), "sixOperatorOp1ModOp1");
    EXPECT_EQ (list[55]->getParameterID (), "op1VelocitySensitivity");
    EXPECT_EQ (list[61]->getParameterID (), "sixOperatorOp1Ratio");
    EXPECT_EQ (list[175]->getParameterID (), "tone");
    EXPECT_EQ (list[182]->getParameterID (), "op1Ratio");
    EXPECT_EQ (list[241]->getParameterID (), "op4Output");

    // The same sums for the families: 4 + 36 = 40, 40 + 96 = 136, 136 + 7 = 143 and 143 + 56 - 1 =
    // 198. Index 55 is the last of the 16 families of six-operator operator 1.
    EXPECT_EQ (modeIds[0], "twoOperatorOp1ModOp1Mode");
    EXPECT_EQ (modeIds[40], "sixOperatorOp1OutputLevelMode");
    EXPECT_EQ (modeIds[41], "sixOperatorOp1RatioMode");
    EXPECT_EQ (modeIds[55], "sixOperatorOp1FixedHzMode");
    EXPECT_EQ (modeIds[136], "toneMode");
    EXPECT_EQ (modeIds[143], "op1RatioMode");
    EXPECT_EQ (modeIds[198], "op4ModOp4Mode");
    // Only the tone group has families that start off.
    for (int i = 0; i < modeIds.size (); ++i)
    {
        // Five of the seven tone families start off; tone and mod start on like the rest.
        const bool toneOff = modeIds[i] == "detuneSpreadMode" || modeIds[i] == "pwmMode" ||
                             modeIds[i] == "harmonicSoloMode" || modeIds[i] == "panSpreadMode" ||
                             modeIds[i] == "stereoWidthMode";
        EXPECT_EQ (modeDefaults[i], !toneOff) << modeIds[i];
    }
}

TEST (FMParameterLayout, VisibleFMParametersAreTheSoundControls)
{
    int visible = 0;
    for (auto* p : sharedProcessor ().getParameters ())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID ();
        // operatorCount also begins with "op", so it is named in full and the digit test keeps it
        // from matching twice. The length is checked before the third character is read.
        if (id == "operatorCount" || id == "tone" || id == "mod" || id == "detuneSpread" || id == "pwm" ||
            id == "harmonicSolo" || id == "panSpread" || id == "stereoWidth" ||
            (id.startsWith ("op") && id.length () > 3 && juce::CharacterFunctions::isDigit (id[2])))
            ++visible;
    }
    // 8 named controls plus 10 for each of the 4 operators. A routing entry, output or family
    // member of op1 to op4 becoming visible would raise the count.
    EXPECT_EQ (visible, 48);
    for (const char* hidden : {"op1ModOp2", "op1Output", "twoOperatorAlgorithm", "sixOperatorOutputGain", "toneModeOn"})
        EXPECT_EQ (sharedProcessor ().getMainTree ().getParameter (hidden), nullptr) << hidden;
}

TEST (FMParameterLayout, IdTablesNameExistingParameters)
{
    const auto& globals = kelvo::fmGlobalParameterIds ();
    // 7 plain globals followed by 7 pairs of Mode ID and control ID. Fatal, because fixed indices
    // are read below.
    ASSERT_EQ (globals.size (), 21u);
    EXPECT_EQ (globals[0], "operatorCount");
    EXPECT_EQ (globals[7], "toneMode");
    EXPECT_EQ (globals[20], "stereoWidth");
    // From index 7 on, odd entries are Mode IDs and even ones their controls: 7 is toneMode and 8
    // is tone. The last index, 20, is even, so reading i + 1 after a Mode ID stays inside the
    // table.
    for (size_t i = 0; i < globals.size (); ++i)
    {
        // Mode IDs name a family (its On flag), everything else a parameter.
        const bool isMode = i >= 7 && (i % 2) == 1;
        EXPECT_TRUE (exists (isMode ? globals[i] + "On" : globals[i])) << globals[i];
        if (isMode)
        {
            EXPECT_EQ (globals[i], globals[i + 1] + "Mode");
        }
    }

    // A family ID is not a parameter itself, so its presence is tested through its On flag.
    auto checkPair = [] (const kelvo::ParameterIdPair& pair)
    {
        EXPECT_TRUE (exists (pair.id)) << pair.id;
        EXPECT_EQ (pair.modeId, pair.id + "Mode");
        EXPECT_TRUE (exists (pair.modeId + "On")) << pair.modeId;
    };

    const auto& two = kelvo::twoOperatorParameterIds ();
    for (const auto& row : two)
    {
        for (const auto& p : row.modOp)
            checkPair (p);
        EXPECT_TRUE (exists (row.output)) << row.output;
    }
    // The row gives the modulating operator and the column its target, both from zero: [1][0] is
    // Op2ModOp1.
    EXPECT_EQ (two[1].modOp[0].id, "twoOperatorOp2ModOp1");

    const auto& four = kelvo::fourOperatorParameterIds ();
    for (const auto& row : four)
    {
        for (const auto* p : {&row.ratio, &row.detune, &row.offsetHz, &row.drift, &row.level, &row.attackMs,
                              &row.decayMs, &row.sustain, &row.releaseSec, &row.keyTrack})
            checkPair (*p);
        for (const auto& p : row.modOp)
            checkPair (p);
        EXPECT_TRUE (exists (row.output)) << row.output;
        // Outputs are plain switches, so a family for one would be a mistake in the layout.
        EXPECT_FALSE (exists (row.output + "ModeOn"));
    }
    EXPECT_EQ (four[3].modOp[2].id, "op4ModOp3");

    const auto& six = kelvo::sixOperatorParameterIds ();
    for (const auto& row : six)
    {
        // These five have no Mode family either, which is why the table holds bare strings for
        // them instead of ID pairs.
        for (const auto* s : {&row.velocitySensitivity, &row.leftCurve, &row.rightCurve, &row.fixed, &row.output})
        {
            EXPECT_TRUE (exists (*s)) << *s;
            EXPECT_FALSE (exists (*s + "ModeOn")) << *s;
        }
        for (const auto* p : {&row.ratio, &row.detune, &row.rateScaling, &row.breakPoint, &row.rightDepth,
                              &row.leftDepth, &row.fixedHz, &row.outputLevel})
            checkPair (*p);
        for (int k = 0; k < 4; ++k)
        {
            checkPair (row.rate[k]);
            checkPair (row.level[k]);
        }
        for (const auto& p : row.modOp)
            checkPair (p);
    }
    // The last row and column would expose a numbering that is off by one. This name lacks the
    // sixOperator prefix because the sensitivities are shared between the engines.
    EXPECT_EQ (six[5].velocitySensitivity, "op6VelocitySensitivity");
    EXPECT_EQ (six[5].modOp[5].id, "sixOperatorOp6ModOp6");
    EXPECT_EQ (six[5].modOp[5].modeId, "sixOperatorOp6ModOp6Mode");
    EXPECT_EQ (six[5].output, "sixOperatorOp6Output");
    EXPECT_EQ (six[2].rate[1].id, "sixOperatorOp3Rate2");

    // Built once: a second call hands back the same table.
    EXPECT_EQ (&kelvo::sixOperatorParameterIds (), &six);
    // The row getter counts from zero and returns a reference into the same table, not a copy.
    EXPECT_EQ (&kelvo::FMSynthTraits::getSixOperatorRow (5), &six[5]);
}

TEST (FMParameterLayout, RandomSoundArchetypes)
{
    // Fatal, because the loop below uses the fixed count of 16 as its index range.
    ASSERT_EQ (kelvo::FMSynthTraits::getNumArchetypes (), 16);
    const auto& types = kelvo::instrumentEffectTypeNames ();
    for (int i = 0; i < 16; ++i)
    {
        const auto& a = kelvo::FMSynthTraits::getArchetype (i);
        const juce::String effect (a.effectName);
        EXPECT_TRUE (types.contains (effect)) << effect;
        // Archetype 14 is the one that names a specific effect; the other 15 use one of four
        // general names.
        if (i == 14)
        {
            EXPECT_EQ (effect, "Doppler Orbit");
        }
        else
        {
            EXPECT_TRUE (effect == "Chorus" || effect == "Reverb" || effect == "Delay" || effect == "Creative") << i;
        }
        // Equal limits are allowed and give a fixed value; a reversed range is not.
        EXPECT_LE (a.levelMin, a.levelMax);
        EXPECT_LE (a.decayMinMs, a.decayMaxMs);
        // Operator 1 sits at the note's own frequency in each archetype, so the sound keeps its
        // played pitch.
        EXPECT_FLOAT_EQ (a.ratios[0], 1.0f);
    }
    // Compares the text; EXPECT_EQ on two char pointers would compare addresses. Together with the
    // other spot checks it pins the table's order at its start, middle and end.
    EXPECT_STREQ (kelvo::FMSynthTraits::getArchetype (0).category, "EP");
    EXPECT_FLOAT_EQ (kelvo::FMSynthTraits::getArchetype (3).ratios[3], 11.3f);
    EXPECT_STREQ (kelvo::FMSynthTraits::getArchetype (15).category, "Sequence");
}
