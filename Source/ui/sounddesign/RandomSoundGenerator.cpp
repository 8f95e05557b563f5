/*
 * Draws an archetype and writes a complete sound around it: operators, routing, global settings,
 * modulation and effects. The archetype's category is turned into traits that shift the chances
 * and ranges of many draws. The four-operator voice is written for every operator count, and its
 * routing matrix is handed on to the modulation step; two- and six-operator voices get their own
 * parameters afterwards. With one shared generator, adding or moving a draw changes what the same
 * seed gives after it.
 */
#include "ui/sounddesign/RandomSoundGenerator.h"

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectPresetLookup.h"
#include "fm/FMSynthTraits.h"
#include "fm/OperatorAlgorithms.h"
#include "processor/CommonSynthProcessor.h"
#include "ui/sounddesign/EffectFactoryPresetWriter.h"
#include "ui/sounddesign/RandomModulation.h"
#include "ui/sounddesign/RandomOperatorVoices.h"
#include "ui/sounddesign/RandomSoundNames.h"
#include "ui/sounddesign/SequencerPatterns.h"

#include <algorithm>

namespace kelvo
{
const juce::StringArray& randomFxEffectNames ()
{
    static const juce::StringArray names{"Frequency Shifter", "Doppler Orbit"};
    return names;
}

namespace
{
using Processor = CommonSynthProcessor<FMSynthTraits>;

// Refers to the caller's generator instead of copying it, so draws made here and draws made
// directly on it continue one sequence.
struct Draws
{
    juce::Random& random;

    bool chance (float p) { return random.nextFloat () < p; }
    float uniform (float lo, float hi) { return randomFloatInRange (random, lo, hi); }
    int pick (int n) { return random.nextInt (n); }
    // a to b inclusive
    int pickBetween (int a, int b) { return random.nextInt (juce::Range<int> (a, b + 1)); }
};

void write (Processor& processor, const juce::String& id, float value)
{
    setParameterValueWithGesture (processor, id, value);
}

void writeFourOperatorFamily (Processor& processor, Draws& d, const RandomSoundArchetype& archetype,
                              const RandomSoundTraits& traits)
{
    // A repeated entry raises its odds: 1.0 comes up in three of five draws.
    static const float firstRatios[5] = {0.5f, 1.0f, 1.0f, 1.0f, 2.0f};
    static const float subRatios[4] = {0.125f, 0.25f, 0.375f, 0.5f};

    for (int n = 1; n <= 4; ++n)
    {
        const int j = n - 1;
        const bool first = n == 1;
        const juce::String op = "op" + juce::String (n);

        float ratio;
        if (first)
            ratio = firstRatios[d.pick (5)];
        else
        {
            const float m = d.uniform (0.99f, 1.02f);
            float r = archetype.ratios[j];
            if (d.chance (traits.subRatio ? 0.18f : 0.06f))
                r = subRatios[d.pick (4)];
            // The clamp below catches the slight detuning at the bottom end: 0.125 x 0.99 is
            // 0.12375 and becomes 0.125.
            ratio = r * m;
        }
        write (processor, op + "Ratio", juce::jlimit (0.125f, 32.0f, ratio));

        const float detuneChance = traits.slow ? 0.75f : 0.3f;
        float detune = 0.0f;
        if (d.chance (detuneChance))
            detune = first ? d.uniform (-4.0f, 4.0f) : d.uniform (-18.0f, 18.0f);
        write (processor, op + "Detune", detune);

        // When the chance fails, 0 is written, so that no offset of the earlier sound remains;
        // detune, drift, sustain and key tracking work the same way.
        float offset = 0.0f;
        if (d.chance (traits.inharmonic ? 0.4f : 0.08f))
            offset = first ? d.uniform (-20.0f, 20.0f) : d.uniform (-120.0f, 120.0f);
        write (processor, op + "OffsetHz", offset);

        float drift = 0.0f;
        if (d.chance (traits.slow ? 0.75f : 0.3f))
            drift = traits.slow ? d.uniform (8.0f, 45.0f) : d.uniform (3.0f, 25.0f);
        write (processor, op + "Drift", drift);

        // Each later operator is drawn lower: the factors 0.85, 0.7 and 0.55 turn a draw of 80
        // into 68, 56 and 44.
        const float level = first ? d.uniform (72.0f, 100.0f)
                                  : d.uniform (archetype.levelMin, archetype.levelMax) * (1.0f - 0.15f * (float)j);
        write (processor, op + "Level", level);

        write (processor, op + "AttackMs", traits.slow ? d.uniform (30.0f, 650.0f) : d.uniform (0.5f, 25.0f));

        // Later operators decay faster, so the tone darkens as the note dies.
        const float decay = d.uniform (archetype.decayMinMs, archetype.decayMaxMs) / (1.0f + 0.9f * (float)j);
        // The divisors are 1, 1.9, 2.8 and 3.7, so a draw of 3700 ms leaves operator 4 with 1000
        // ms.
        write (processor, op + "DecayMs", juce::jlimit (50.0f, 8000.0f, decay));

        float sustain = 0.0f;
        if (d.chance (archetype.sustainProbability))
            sustain = d.uniform (20.0f, 100.0f);
        write (processor, op + "Sustain", sustain);

        write (processor, op + "ReleaseSec", traits.slow ? d.uniform (1.0f, 6.0f) : d.uniform (0.08f, 2.0f));

        float keyTrack = 0.0f;
        if (d.chance (0.5f))
            keyTrack = d.uniform (20.0f, 85.0f);
        write (processor, op + "KeyTrack", keyTrack);
    }
}

// Uses one of eight algorithms, numbered from 0 here, as the skeleton: its connections keep their
// place but get new depths, and a few extra ones are added by chance. The final depths go to the
// parameters and into routing for the caller.
void writeFourOperatorRouting (Processor& processor, Draws& d, const RandomSoundTraits& traits, float (&routing)[4][4])
{
    float matrix[16] = {};
    bool carriers[4] = {};
    fourOperatorAlgorithmRouting (d.pick (8), matrix, carriers);

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float& cell = matrix[row * 4 + column];
            if (cell > 0.0f)
                cell = d.uniform (30.0f, 100.0f);
            else if (row == column)
            {
                if (d.chance (traits.inharmonic ? 0.22f : 0.1f))
                    cell = d.uniform (5.0f, 45.0f);
            }
            else if (d.chance (traits.inharmonic ? 0.16f : 0.06f))
                cell = d.uniform (10.0f, 70.0f);
            routing[row][column] = cell;
        }

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String op = "op" + juce::String (n);
        for (int m = 1; m <= 4; ++m)
            write (processor, op + "ModOp" + juce::String (m), routing[n - 1][m - 1]);
        write (processor, op + "Output", carriers[n - 1] ? 1.0f : 0.0f);
    }
}

void writeGlobalSettings (Processor& processor, Draws& d, const juce::String& category, const RandomSoundTraits& traits)
{
    auto optional = [&d] (float p, float lo, float hi) { return d.chance (p) ? d.uniform (lo, hi) : 0.0f; };

    write (processor, "tone", d.uniform (45.0f, 95.0f));
    write (processor, "mod", d.uniform (35.0f, 90.0f));
    write (processor, "detuneSpread", optional (0.6f, 8.0f, 55.0f));
    write (processor, "harmonicSolo", optional (0.4f, 10.0f, 65.0f));
    write (processor, "pwm", optional (0.3f, 10.0f, 55.0f));
    write (processor, "panSpread", optional (0.5f, 15.0f, 60.0f));
    write (processor, "attackTime", d.uniform (-0.5f, 0.6f));
    write (processor, "decayTime", d.uniform (-0.5f, 0.6f));
    // Sustaining is tested first and so wins if both traits are set.
    const float sustainOffset = traits.sustaining   ? d.uniform (0.0f, 25.0f)
                                : traits.percussive ? d.uniform (-25.0f, 0.0f)
                                                    : d.uniform (-15.0f, 15.0f);
    write (processor, "sustainLevel", sustainOffset);
    write (processor, "releaseTime", d.uniform (-0.5f, 0.6f));

    // Categories other than Lead and Bass stay at 0 without a draw. For those two, modes 1 and 2
    // come up with 22.5 % each; glideMs keeps its old value in mode 0.
    int playMode = 0;
    if ((category == "Lead" || category == "Bass") && d.chance (0.45f))
        playMode = d.chance (0.5f) ? 1 : 2;
    write (processor, "playMode", (float)playMode);
    if (playMode != 0)
        write (processor, "glideMs", d.uniform (15.0f, 180.0f));

    write (processor, "filterCutoff", d.uniform (45.0f, 100.0f));
    write (processor, "filterResonance", optional (0.45f, 5.0f, 50.0f));
    write (processor, "drive", optional (0.4f, 5.0f, 40.0f));
    write (processor, "lfoRatePercent", d.uniform (15.0f, 80.0f));
    write (processor, "lfoWaveform", (float)d.pickBetween (1, 3));
    write (processor, "stereoWidth", d.uniform (0.0f, 55.0f));
    // Both are switched off here; generateRandomSound switches seqOn on again later for a
    // sequence, so this has to come first.
    write (processor, "arpOn", 0.0f);
    write (processor, "seqOn", 0.0f);
}

juce::StringArray chooseEffects (Draws& d, const RandomSoundArchetype& archetype)
{
    const juce::String category (archetype.category), suggested (archetype.effectName);
    juce::StringArray effects;
    if (category == "FX")
        effects.add (randomFxEffectNames ()[d.pick (randomFxEffectNames ().size ())]);
    else if (d.chance (0.85f))
        effects.add (suggested);

    // A suggested reverb needs no draw here and is added even when the chance above failed.
    // Outside FX, another suggestion ends up with no effect in 0.15 x 0.45 = 6.75 % of cases, and
    // then the fallback adds reverb.
    const bool reverb = suggested == "Reverb" || d.chance (0.55f);
    if (reverb && !effects.contains ("Reverb"))
        effects.add ("Reverb");
    if (effects.isEmpty ())
        effects.add ("Reverb");
    return effects;
}

void writeEffects (Processor& processor, Draws& d, const RandomSoundArchetype& archetype)
{
    const juce::String prefix ("effectSlot");
    // All eight slots are emptied first, as the list chosen below fills two at most.
    for (int n = 1; n <= 8; ++n)
        write (processor, prefix + juce::String (n) + "Type", 0.0f);

    const auto effects = chooseEffects (d, archetype);
    for (int k = 1; k <= effects.size (); ++k)
    {
        // The position in the name list is the type number; an unknown name gives -1, and 0 marks
        // a slot as empty.
        const int type = instrumentEffectTypeNames ().indexOf (effects[k - 1]);
        // An unknown name leaves its slot empty; the next effect still takes the next slot.
        if (type <= 0)
            continue;
        const juce::String slot = prefix + juce::String (k);
        write (processor, slot + "Type", (float)type);
        // Type, defaults, preset and mix are written in this order, so the later step wins where
        // two set the same parameter. Slot IDs count from 1, the slot argument from 0.
        applyEffectTypeDefaults (processor, k - 1, type, prefix);

        const auto presets = curatedEffectPresetsForType (type);
        if (!presets.empty ())
        {
            const auto& row = presets[(size_t)d.pick ((int)presets.size ())];
            applyEffectFactoryPreset (processor, k - 1, static_cast<InstrumentEffectType> (type), row, prefix);
        }
        // Kept low so that the effect colours the sound rather than drowning it.
        write (processor, slot + "Mix", d.uniform (12.0f, 40.0f));
    }
}
} // namespace

RandomSoundResult generateRandomSound (Processor& processor, juce::Random& random)
{
    Draws d{random};

    const int index = d.pick (FMSynthTraits::getNumArchetypes ());
    const auto& archetype = FMSynthTraits::getArchetype (index);
    const juce::String category (archetype.category);
    const auto traits = randomSoundTraitsForCategory (category);

    // The pick gives 0, 1 or 2, hence 2, 4 or 6 operators; the parameter stores the index, so 6 is
    // written as 2.
    const int operatorCount = 2 * d.pick (3) + 2;
    write (processor, "operatorCount", (float)(operatorCount / 2 - 1));

    writeFourOperatorFamily (processor, d, archetype, traits);

    float routing[4][4] = {};
    writeFourOperatorRouting (processor, d, traits, routing);

    writeGlobalSettings (processor, d, category, traits);

    if (category == "Sequence")
    {
        // Starts at 1, so the pattern at index 0 is not chosen.
        applySequencerPattern (processor, sequencerFactoryPatterns[d.pickBetween (1, numSequencerFactoryPatterns - 1)]);
        write (processor, "seqOn", 1.0f);
    }

    // Has to follow the value writes above, because the assignments test and use the positions of
    // those controls.
    assignRandomSoundModulation (processor, random, routing);
    // Returns at once for four operators, whose voice is already written.
    writeRandomOperatorVoice (processor, random, operatorCount, archetype, traits);
    writeEffects (processor, d, archetype);

    // Drawn last, the name does not shift any draw of the sound.
    return {chooseRandomSoundName (random, index), category};
}
} // namespace kelvo
