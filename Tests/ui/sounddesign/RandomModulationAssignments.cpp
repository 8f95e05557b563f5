// Clearing and handing out a control's expression sources: the write order
// of a reset, the floor an assignment gives from the control's position, and
// the 30 % threshold below which a control is left alone.

// The recorder's header needs the accent colours declared first.
#include "ui/widgets/ThemePalette.h"

#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/RandomModulation.h"

#include <map>

namespace kelvo
{
namespace
{
using test::ParameterEvent;
using test::ParameterRecorder;
using test::plainValue;

void setNormalised (FMProcessor& p, const juce::String& id, float normalised)
{
    // Sets the position from 0 to 1 instead of a plain value, because the 30 % threshold is
    // measured on the position. The ID must exist, as the pointer is not checked.
    p.getParameter (id)->setValueNotifyingHost (normalised);
}

// Every value write of the recorder inside a gesture of its own parameter.
::testing::AssertionResult everyWriteHasAGesture (const ParameterRecorder& recorder)
{
    // The ID of the gesture in progress, empty between gestures. A begin for tone followed by a
    // write to mod fails, and so does any write after the end.
    juce::String open;
    for (const auto& e : recorder.events)
    {
        if (e.kind == ParameterEvent::begin)
            open = e.id;
        else if (e.kind == ParameterEvent::end)
            open.clear ();
        else if (e.id != open)
            return ::testing::AssertionFailure () << e.id << " written outside its gesture";
    }
    return ::testing::AssertionSuccess ();
}

// The sound's modulation plan followed by hand: each step's chance first,
// then its amount, pick and source as written, and the floor each
// assignment gives from the control's position.
std::vector<std::pair<juce::String, float>> planByTheRule (FMProcessor& p, juce::Random& r,
                                                           const float (&routing)[4][4])
{
    // Only collects the expected writes; the processor is read and never changed. The generator is
    // shared with every step, so adding, dropping or moving a single draw shifts all that follow.
    std::vector<std::pair<juce::String, float>> out;
    // Takes one draw whether or not the step is carried out.
    auto chance = [&r] (float x) { return r.nextFloat () < x; };
    auto uniform = [&r] (float lo, float hi) { return lo + r.nextFloat () * (hi - lo); };
    // Ten writes for each mode: On becomes 1, the eight flags and Min become 0.
    auto reset = [&out] (const juce::String& m)
    {
        for (const char* f : {"On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert", "Min"})
            out.emplace_back (m + f, juce::String (f) == "On" ? 1.0f : 0.0f);
    };
    std::map<juce::String, float> written; // bases the plan itself writes
    auto assign = [&] (const juce::String& m, const char* source, float amount)
    {
        // Removes the four letters of "Mode", so toneMode leads to the control tone.
        const auto base = m.dropLastCharacters (4);
        float floor = amount;
        if (auto* parameter = p.getParameter (base))
        {
            // The vibrato is written by the plan before its own mode is assigned, but here that
            // write is only noted down. The planned value has to be used, since the processor
            // still holds the old one.
            const float v =
                (written.count (base) ? parameter->convertTo0to1 (written[base]) : parameter->getValue ()) * 100.0f;
            // The caller has already drawn the amount and the source by now, so leaving a control
            // alone does not shift the random sequence.
            if (v < 30.0f)
                return;
            // With the control at 80 % and an amount of 30 this is min (32, 24) = 24; with an
            // amount of 60 the first term wins and it stays at 32.
            floor = std::min (0.4f * v, v * amount * 0.01f);
        }
        out.emplace_back (m + "On", 1.0f);
        out.emplace_back (m + source, 1.0f);
        out.emplace_back (m + "Min", floor);
    };
    auto opMode = [] (int n, const char* s) { return "op" + juce::String (n) + s + "Mode"; };

    // Every mode is cleared before anything is assigned: 10 main modes and 4 x 14 operator modes,
    // 660 writes in all. Without this, flags from an earlier plan would add up with the new ones.
    for (const char* m : {"vibratoMode", "toneMode", "modMode", "panSpreadMode", "stereoWidthMode", "filterCutoffMode",
                          "detuneSpreadMode", "driveMode", "harmonicSoloMode", "pwmMode"})
        reset (m);
    for (int n = 1; n <= 4; ++n)
        for (const char* s : {"Ratio", "Detune", "OffsetHz", "Drift", "Level", "AttackMs", "DecayMs", "Sustain",
                              "ReleaseSec", "KeyTrack", "ModOp1", "ModOp2", "ModOp3", "ModOp4"})
            reset (opMode (n, s));
    if (chance (0.7f))
    {
        written["vibrato"] = uniform (15, 55);
        out.emplace_back ("vibrato", written["vibrato"]);
        written["vibratoRateHz"] = uniform (4, 7.5f);
        out.emplace_back ("vibratoRateHz", written["vibratoRateHz"]);
        // The vibrato lies between 15 and 55, so it can fall below the threshold, and then the two
        // values are written without a source. An amount of 0 makes the floor 0.
        assign ("vibratoMode", chance (0.75f) ? "At" : "Wheel", 0.0f);
    }
    if (chance (0.55f))
        assign ("toneMode", "At", uniform (45, 80));
    if (chance (0.6f))
        assign ("modMode", "At", uniform (30, 70));
    if (chance (0.3f))
        assign ("panSpreadMode", "Lfo", 0.0f);
    if (chance (0.45f))
    {
        // Drawn into a variable first because C++ leaves the evaluation order of arguments open;
        // with both draws inside the call, amount and source could swap their random numbers.
        const float amount = uniform (40, 85);
        assign ("filterCutoffMode", chance (0.5f) ? "At" : "Wheel", amount);
    }
    if (chance (0.45f))
    {
        const float amount = uniform (25, 70);
        // nextInt (3) gives 0 to 2, so this picks operator 2, 3 or 4 and never operator 1.
        assign (opMode (2 + r.nextInt (3), "Level"), "At", amount);
    }
    if (chance (0.4f))
        assign (opMode (1 + r.nextInt (4), "Drift"), "At", 0.0f);
    if (chance (0.35f))
    {
        const float amount = uniform (15, 55);
        assign (opMode (1 + r.nextInt (4), "KeyTrack"), "Slide", amount);
    }
    if (chance (0.45f))
    {
        // Collected row by row, with the modulating operator first. The order matters, since the
        // random index points into this list.
        std::vector<std::pair<int, int>> cells;
        for (int n = 0; n < 4; ++n)
            for (int m = 0; m < 4; ++m)
                if (routing[n][m] > 0.0f)
                    cells.emplace_back (n + 1, m + 1);
        // With no connection the step ends after its chance draw; nextInt needs a range above 0.
        if (!cells.empty ())
        {
            const auto cell = cells[(size_t)r.nextInt ((int)cells.size ())];
            const float amount = uniform (20, 65);
            assign ("op" + juce::String (cell.first) + "ModOp" + juce::String (cell.second) + "Mode",
                    chance (0.7f) ? "At" : "Slide", amount);
        }
    }
    // A second round over controls that may already have a source. Such a control keeps its first
    // flag, gains Wheel and has its floor replaced by the new one.
    for (const char* m :
         {"toneMode", "modMode", "panSpreadMode", "stereoWidthMode", "harmonicSoloMode", "pwmMode", "detuneSpreadMode"})
        if (chance (0.8f))
            assign (m, "Wheel", uniform (30, 75));
    for (int n = 2; n <= 4; ++n)
        if (chance (0.7f))
            assign (opMode (n, "Level"), "Wheel", uniform (35, 80));
    return out;
}

TEST (RandomModulation, ThePlanDrawsInItsOrder)
{
    // Controls spread over their ranges, some below the 30 % threshold.
    const char* bases[] = {"tone",         "mod",   "panSpread",    "stereoWidth", "filterCutoff",
                           "detuneSpread", "drive", "harmonicSolo", "pwm"};
    // Decides which cells may be picked, here 1 into 1, 2 into 1 and 4 into 3. The cell parameters
    // get random positions of their own further down, and those decide only about the threshold
    // and the floor.
    float routing[4][4] = {};
    routing[1][0] = 70.0f;
    routing[3][2] = 40.0f;
    routing[0][0] = 20.0f;
    for (juce::int64 seed = 1; seed <= 25; ++seed)
    {
        FMProcessor processor;
        // A separate generator for the positions, so that setting up the controls uses none of the
        // draws being compared.
        juce::Random positions (seed + 1000);
        for (const char* id : bases)
            setNormalised (processor, id, positions.nextFloat ());
        for (int n = 1; n <= 4; ++n)
        {
            for (const char* s : {"Level", "Drift", "KeyTrack"})
                setNormalised (processor, "op" + juce::String (n) + s, positions.nextFloat ());
            for (int m = 1; m <= 4; ++m)
                setNormalised (processor, "op" + juce::String (n) + "ModOp" + juce::String (m), positions.nextFloat ());
        }

        juce::Random expectedDraws (seed);
        // Worked out before the tested call, because both read the controls' positions and the
        // call itself changes the vibrato.
        const auto expected = planByTheRule (processor, expectedDraws, routing);
        ParameterRecorder recorder (processor);
        juce::Random random (seed);
        assignRandomSoundModulation (processor, random, routing);

        const auto writes = recorder.valuesOnly ();
        // Stops the test on a different length, as the loop below reads both lists at the same
        // index.
        ASSERT_EQ (writes.size (), expected.size ()) << "seed " << seed;
        for (size_t i = 0; i < writes.size (); ++i)
        {
            ASSERT_EQ (writes[i].id, expected[i].first) << "seed " << seed << " write " << i;
            auto* parameter = processor.getParameter (expected[i].first);
            // The rule gives unrounded numbers, while the recorder reports what the parameter
            // stored, so the expected value goes through the same snapping.
            const float snapped = parameter->convertFrom0to1 (parameter->convertTo0to1 (expected[i].second));
            EXPECT_NEAR (writes[i].plain, snapped, 1.0e-3f) << expected[i].first << " seed " << seed;
        }
        EXPECT_TRUE (everyWriteHasAGesture (recorder));
        // Both generators began with the same seed, so an equal next number shows that they have
        // advanced equally far. This also catches a surplus draw after the last write.
        EXPECT_EQ (random.nextInt (), expectedDraws.nextInt ()) << "the same number of draws";
    }
}

TEST (RandomModulation, ResetSwitchesOnAndClearsEverySourceInOrder)
{
    FMProcessor processor;
    // Some sources, the switch and the floor are moved off their reset values first, so that the
    // reset has something to undo.
    for (const char* flag : {"At", "Wheel", "Lfo", "Invert"})
        test::setPlain (processor, juce::String ("toneMode") + flag, 1.0f);
    test::setPlain (processor, "toneModeOn", 0.0f);
    test::setPlain (processor, "toneModeMin", 40.0f);

    ParameterRecorder recorder (processor);
    resetModulationAssignment (processor, "toneMode");

    const char* expectedOrder[] = {"On",       "At",    "Slide", "Wheel",  "Expression",
                                   "Velocity", "Swell", "Lfo",   "Invert", "Min"};
    const auto writes = recorder.valuesOnly ();
    // Flags that are already 0 must be written as well, so all ten writes appear whatever the
    // state before.
    ASSERT_EQ (writes.size (), std::size (expectedOrder));
    for (size_t i = 0; i < writes.size (); ++i)
    {
        EXPECT_EQ (writes[i].id, juce::String ("toneMode") + expectedOrder[i]);
        EXPECT_EQ (writes[i].plain, i == 0 ? 1.0f : 0.0f) << writes[i].id;
    }
    EXPECT_TRUE (everyWriteHasAGesture (recorder));
}

TEST (RandomModulation, TheFloorFollowsTheControlsPosition)
{
    struct Case
    {
        const char* modeId;
        float baseNormalised; // below 0: leave the base alone
        float amount;
        bool written;
        float floor;
    };
    // floor = min(0.4 v, v x amount / 100), v the base's position in percent;
    // a mode without a base takes the amount itself.
    const Case cases[] = {
        {"toneMode", 0.5f, 70.0f, true, 20.0f},   // 0.4 x 50 below 35
        {"toneMode", 0.5f, 30.0f, true, 15.0f},   // 50 x 0.3 below 20
        {"toneMode", 0.8f, 0.0f, true, 0.0f},     // an amount of 0 gives floor 0
        {"toneMode", 0.3f, 50.0f, true, 12.0f},   // exactly 30 % is assigned: min(12, 15)
        {"toneMode", 0.299f, 50.0f, false, 0.0f}, // just below: nothing at all
        {"toneMode", 0.0f, 50.0f, false, 0.0f},   {"attackMode", -1.0f, 42.5f, true, 42.5f}, // "attack" is no parameter
    };
    for (const auto& c : cases)
    {
        FMProcessor processor;
        const juce::String mode (c.modeId);
        // Skipped for attack, which is no parameter: setNormalised would have nothing to write to.
        if (c.baseNormalised >= 0.0f)
            setNormalised (processor, mode.dropLastCharacters (4), c.baseNormalised);
        ParameterRecorder recorder (processor);
        assignRandomModulation (processor, mode, "Wheel", c.amount);

        const auto writes = recorder.valuesOnly ();
        // Below the threshold not even the On switch may be written, so the log has to be empty.
        if (!c.written)
        {
            EXPECT_TRUE (writes.empty ()) << c.modeId << " at " << c.baseNormalised;
            continue;
        }
        // The three writes come in a fixed order: switch, source, floor.
        ASSERT_EQ (writes.size (), 3u) << c.modeId << " at " << c.baseNormalised;
        EXPECT_EQ (writes[0].id, mode + "On");
        EXPECT_EQ (writes[0].plain, 1.0f);
        EXPECT_EQ (writes[1].id, mode + "Wheel");
        EXPECT_EQ (writes[1].plain, 1.0f);
        EXPECT_EQ (writes[2].id, mode + "Min");
        EXPECT_NEAR (writes[2].plain, c.floor, 1.0e-3f) << c.modeId << " at " << c.baseNormalised;
        EXPECT_TRUE (everyWriteHasAGesture (recorder));
    }
}

TEST (RandomModulation, ASecondSourceAddsItsFlagAndReplacesTheFloor)
{
    FMProcessor processor;
    setNormalised (processor, "tone", 0.6f);
    // Starts from cleared sources, so the flags checked below can come only from the two
    // assignments.
    resetModulationAssignment (processor, "toneMode");
    assignRandomModulation (processor, "toneMode", "At", 50.0f);    // floor min(24, 30) = 24
    assignRandomModulation (processor, "toneMode", "Wheel", 25.0f); // floor min(24, 15) = 15
    EXPECT_EQ (plainValue (processor, "toneModeAt"), 1.0f);
    EXPECT_EQ (plainValue (processor, "toneModeWheel"), 1.0f);
    EXPECT_EQ (plainValue (processor, "toneModeSlide"), 0.0f);
    // The later floor counts even though it is lower than the first: 15 replaces 24, with no
    // maximum taken.
    EXPECT_NEAR (plainValue (processor, "toneModeMin"), 15.0f, 1.0e-3f);
}

TEST (RandomModulation, UnknownModesWriteNothing)
{
    FMProcessor processor;
    ParameterRecorder recorder (processor);
    resetModulationAssignment (processor, "noSuchControlMode");
    assignRandomModulation (processor, "noSuchControlMode", "At", 50.0f);
    assignRandomModulation (processor, "Mode", "At", 50.0f); // the base of a bare suffix is empty
    // Looks at all events and not only at values, so an empty gesture would fail too.
    EXPECT_TRUE (recorder.events.empty ());
}

TEST (RandomModulation, TheSoundsPlanClearsEveryMainControl)
{
    FMProcessor processor;
    // Sources left over from an earlier sound.
    for (const juce::String id : {"filterCutoffMode", "driveMode", "op3DecayMsMode", "op4ModOp2Mode"})
    {
        ASSERT_NE (processor.getParameter (id + "Velocity"), nullptr) << id;
        // Velocity is a source the plan does not assign, so only the reset can bring it back to 0.
        test::setPlain (processor, id + "Velocity", 1.0f);
        test::setPlain (processor, id + "Min", 55.0f);
    }
    // Every control at 0 %, no routing: the plan can only reset.
    for (const juce::String id : {"vibrato", "tone", "mod", "panSpread", "stereoWidth", "filterCutoff", "detuneSpread",
                                  "drive", "harmonicSolo", "pwm"})
    {
        ASSERT_NE (processor.getParameter (id), nullptr) << id;
        // At 0 % each of these controls lies below the 30 % threshold, so whatever the plan draws
        // for them is dropped.
        setNormalised (processor, id, 0.0f);
    }
    for (int n = 1; n <= 4; ++n)
        for (const char* s : {"Level", "Drift", "KeyTrack"})
            setNormalised (processor, "op" + juce::String (n) + s, 0.0f);

    // With no connection there is no cell to pick, so the routing step cannot assign anything
    // either.
    const float routing[4][4] = {};
    for (juce::int64 seed : {1, 2, 3})
    {
        juce::Random random (seed);
        assignRandomSoundModulation (processor, random, routing);

        // Vibrato is left out on purpose: the plan writes its value itself, up to 55, and may then
        // give it a source. The 9 controls here and the 56 operator modes must come out clean for
        // each seed.
        juce::StringArray modes{"tone",         "mod",   "panSpread",    "stereoWidth", "filterCutoff",
                                "detuneSpread", "drive", "harmonicSolo", "pwm"};
        for (int n = 1; n <= 4; ++n)
            for (const char* s : {"Ratio", "Detune", "OffsetHz", "Drift", "Level", "AttackMs", "DecayMs", "Sustain",
                                  "ReleaseSec", "KeyTrack", "ModOp1", "ModOp2", "ModOp3", "ModOp4"})
                modes.add ("op" + juce::String (n) + s);
        for (const auto& control : modes)
        {
            const auto mode = control + "Mode";
            ASSERT_NE (processor.getParameter (mode + "On"), nullptr) << mode;
            EXPECT_EQ (plainValue (processor, mode + "On"), 1.0f) << mode;
            for (const char* flag : {"At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert"})
                EXPECT_EQ (plainValue (processor, mode + flag), 0.0f) << mode << flag;
            EXPECT_EQ (plainValue (processor, mode + "Min"), 0.0f) << mode;
        }
    }
}

TEST (RandomModulation, ThePlanOnlyEverAssignsAConnectedRoutingCell)
{
    FMProcessor processor;
    float routing[4][4] = {};
    routing[2][0] = 80.0f; // operator 3 modulates operator 1
    // All 16 cells stand at 80 %, well above the threshold, so an unconnected cell can stay
    // without a source only because the routing excludes it.
    for (int n = 1; n <= 4; ++n)
        for (int m = 1; m <= 4; ++m)
            setNormalised (processor, "op" + juce::String (n) + "ModOp" + juce::String (m), 0.8f);

    bool assigned = false;
    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        juce::Random random (seed);
        // Each call clears the modes first, so the flags read below belong to this seed alone.
        assignRandomSoundModulation (processor, random, routing);
        for (int n = 1; n <= 4; ++n)
            for (int m = 1; m <= 4; ++m)
            {
                const auto mode = "op" + juce::String (n) + "ModOp" + juce::String (m) + "Mode";
                // At and Slide are the two sources the routing step chooses between.
                const bool any =
                    plainValue (processor, mode + "At") > 0.5f || plainValue (processor, mode + "Slide") > 0.5f;
                if (n == 3 && m == 1)
                    assigned = assigned || any;
                else
                    EXPECT_FALSE (any) << mode << " seed " << seed;
            }
    }
    // At 0.45 for each seed, missing the connection 40 times in a row has a chance of about
    // 0.55^40, or 4 in 100 billion. The seeds are fixed, so the outcome is the same on each run.
    EXPECT_TRUE (assigned) << "the one connection is chosen with a chance of 0.45";
}
} // namespace
} // namespace kelvo
