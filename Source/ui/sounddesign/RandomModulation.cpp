/*
 * Clears the modulation families of the global and four-operator controls, then switches sources
 * on again by chance. An assignment reads the control's present position to decide whether it
 * takes part and how high its floor lies, so the sound's values have to be written before the
 * assignments are drawn.
 */
#include "ui/sounddesign/RandomModulation.h"

#include "processor/CommonSynthProcessor.h"
#include "ui/sounddesign/RandomSoundNames.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvo
{
void resetModulationAssignment (CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& modeId)
{
    setParameterValueWithGesture (processor, modeId + "On", 1.0f);
    for (const char* flag : {"At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo", "Invert"})
        setParameterValueWithGesture (processor, modeId + flag, 0.0f);
    setParameterValueWithGesture (processor, modeId + "Min", 0.0f);
}

void assignRandomModulation (CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& modeId,
                             const juce::String& source, float amount)
{
    // Cutting the four letters of "Mode" gives the control's own ID, so "toneMode" leads to
    // "tone"; an ID of four letters or fewer gives an empty one.
    const auto baseId = modeId.length () > 4 ? modeId.dropLastCharacters (4) : juce::String ();
    float floor = amount;
    if (auto* base = processor.getParameter (baseId))
    {
        const float v = base->getValue () * 100.0f;
        // A control near its bottom would barely move: leave it alone.
        if (v < 30.0f)
            return;
        // The cap keeps the floor well below the control's position. At v = 80 an amount of 30
        // gives 24, while 70 gives 56 and is cut to 32; every amount above 40 ends at the cap.
        const float a = v * amount * 0.01f;
        floor = a < 0.0f ? 0.0f : std::min (0.4f * v, a);
    }
    setParameterValueWithGesture (processor, modeId + "On", 1.0f);
    setParameterValueWithGesture (processor, modeId + source, 1.0f);
    setParameterValueWithGesture (processor, modeId + "Min", floor);
}

namespace
{
juce::String operatorModeId (int n, const char* suffix)
{
    return "op" + juce::String (n) + suffix + "Mode";
}
} // namespace

void assignRandomSoundModulation (CommonSynthProcessor<FMSynthTraits>& processor, juce::Random& random,
                                  const float (&routing)[4][4])
{
    auto chance = [&random] (float p) { return random.nextFloat () < p; };
    auto uniform = [&random] (float lo, float hi) { return randomFloatInRange (random, lo, hi); };

    // Each family that a draw below can touch is cleared first, because an assignment leaves older
    // flags on.
    for (const char* id : {"vibratoMode", "toneMode", "modMode", "panSpreadMode", "stereoWidthMode", "filterCutoffMode",
                           "detuneSpreadMode", "driveMode", "harmonicSoloMode", "pwmMode"})
        resetModulationAssignment (processor, id);

    for (int n = 1; n <= 4; ++n)
        for (const char* suffix : {"Ratio", "Detune", "OffsetHz", "Drift", "Level", "AttackMs", "DecayMs", "Sustain",
                                   "ReleaseSec", "KeyTrack", "ModOp1", "ModOp2", "ModOp3", "ModOp4"})
            resetModulationAssignment (processor, operatorModeId (n, suffix));

    if (chance (0.7f))
    {
        // Written before the assignment, whose 30 % test then sees the new depth; the amount of 0
        // gives a floor of 0.
        setParameterValueWithGesture (processor, "vibrato", uniform (15.0f, 55.0f));
        setParameterValueWithGesture (processor, "vibratoRateHz", uniform (4.0f, 7.5f));
        const char* source = chance (0.75f) ? "At" : "Wheel";
        assignRandomModulation (processor, "vibratoMode", source, 0.0f);
    }

    if (chance (0.55f))
        assignRandomModulation (processor, "toneMode", "At", uniform (45.0f, 80.0f));

    if (chance (0.6f))
        assignRandomModulation (processor, "modMode", "At", uniform (30.0f, 70.0f));

    if (chance (0.3f))
        assignRandomModulation (processor, "panSpreadMode", "Lfo", 0.0f);

    if (chance (0.45f))
    {
        // Separate statements fix the order of these draws; as call arguments their order would be
        // open in C++ and a seed could give different sounds.
        const float amount = uniform (40.0f, 85.0f);
        const char* source = chance (0.5f) ? "At" : "Wheel";
        assignRandomModulation (processor, "filterCutoffMode", source, amount);
    }

    if (chance (0.45f))
    {
        const float amount = uniform (25.0f, 70.0f);
        // The end of a juce::Range is exclusive, so this gives 2 to 4 and leaves operator 1 out.
        const int n = random.nextInt (juce::Range<int> (2, 5));
        assignRandomModulation (processor, operatorModeId (n, "Level"), "At", amount);
    }

    if (chance (0.4f))
    {
        const int n = random.nextInt (juce::Range<int> (1, 5));
        assignRandomModulation (processor, operatorModeId (n, "Drift"), "At", 0.0f);
    }

    if (chance (0.35f))
    {
        const float amount = uniform (15.0f, 55.0f);
        const int n = random.nextInt (juce::Range<int> (1, 5));
        assignRandomModulation (processor, operatorModeId (n, "KeyTrack"), "Slide", amount);
    }

    if (chance (0.45f))
    {
        // Cells with a depth above 0 are the candidates, self-modulation included; with an empty
        // list neither amount nor source is drawn. The chosen cell still has to pass the 30 %
        // test.
        std::vector<std::pair<int, int>> connections;
        for (int n = 1; n <= 4; ++n)
            for (int m = 1; m <= 4; ++m)
                if (routing[n - 1][m - 1] > 0.0f)
                    connections.emplace_back (n, m);
        if (!connections.empty ())
        {
            const auto [n, m] = connections[(size_t)random.nextInt ((int)connections.size ())];
            const float amount = uniform (20.0f, 65.0f);
            const char* source = chance (0.7f) ? "At" : "Slide";
            assignRandomModulation (processor, "op" + juce::String (n) + "ModOp" + juce::String (m) + "Mode", source,
                                    amount);
        }
    }

    // A second round that can add the wheel to a control already given another source, replacing
    // its floor: tone at 80 with 32 from the first round drops to 28 if the wheel draws 35.
    for (const char* id :
         {"toneMode", "modMode", "panSpreadMode", "stereoWidthMode", "harmonicSoloMode", "pwmMode", "detuneSpreadMode"})
        if (chance (0.8f))
            assignRandomModulation (processor, id, "Wheel", uniform (30.0f, 75.0f));

    for (int n = 2; n <= 4; ++n)
        if (chance (0.7f))
            assignRandomModulation (processor, operatorModeId (n, "Level"), "Wheel", uniform (35.0f, 80.0f));
}
} // namespace kelvo
