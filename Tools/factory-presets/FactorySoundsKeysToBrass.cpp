// The factory sounds "Init" and the categories EP, Pads, Bass, Keys, Lead,
// Bells, Mallets, Plucked and Brass. Each sound lists only what differs from
// the instrument's defaults; the helpers below spell out one operator, one
// routing or one modulation badge per line so that a sound reads like a patch
// sheet.
#include "FactorySound.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <set>
#include <string>

namespace kelvo::factory
{
namespace
{
using Values = std::vector<std::pair<const char*, double>>;

// Parameter IDs built from a pattern, kept for the life of the program.
const char* id (const juce::String& text)
{
    // FactorySound keeps bare pointers, so the text behind them must never move or go away. A
    // std::set gives that: its nodes stay where they are when others are inserted, and nothing is
    // erased here. A vector of strings would move its strings on growth and leave the earlier
    // pointers dangling. The pool is first built while the table below is being built, so at exit
    // it is destroyed after that table.
    static std::set<std::string> pool;
    // For a text that is already there, insert returns the existing node, so op1Ratio is stored
    // once however many sounds ask for it. A pooled pointer still differs from the pointer of a
    // literal with the same text: op2ModOp1 comes from the pool in routing and is a literal in
    // pair. Compare IDs by their characters, not by address.
    return pool.insert (text.toStdString ()).first->c_str ();
}

// Strings the parts together in the order given, which becomes the order of FactorySound::values.
// In a call such as join ({{{"instrumentLevelDb", 2.0}}, ...}) the outer brace is the list of
// parts, the next one a single Values and the inner one a pair. A helper's result is already a
// Values and needs no braces.
Values join (std::initializer_list<Values> parts)
{
    Values all;
    // Repeated IDs are not merged: a parameter set by two parts appears twice in the result. Set
    // each one through a single helper, so that the sound does not depend on how the reader of the
    // list treats repeats.
    for (const auto& part : parts)
        all.insert (all.end (), part.begin (), part.end ());
    return all;
}

// Selects the engine and nothing more. A sound that uses it also needs op for operators 1 and 2,
// and pair for their routing.
Values twoOperators ()
{
    // The value is a position in a list of choices, not a number of operators: 0 here and 2 in
    // sixOperators. A sound that sets neither keeps the default, the four-operator engine, as
    // "Init" does with its empty value list.
    return {{"operatorCount", 0}};
}

// Selects the engine together with its routing. The algorithm number fixes how the six operators
// are wired, so the dx lines that follow only make sense with the algorithm they were written for;
// changing the number alone gives a different sound. Each six-operator sound below also sets
// sixOperatorOutputGain, between 0.121 and 0.324, to suit its own operators.
Values sixOperators (int algorithm, int feedback)
{
    return {{"operatorCount", 2}, {"sixOperatorAlgorithm", algorithm}, {"sixOperatorFeedback", feedback}};
}

// One operator of the four-operator family, which the two-operator engine
// plays with operators 1 and 2: frequency ratio, level (percent), attack (ms),
// decay (ms), sustain (percent) and release (s).
Values op (int n, double ratio, double level, double attackMs, double decayMs, double sustain, double releaseSec)
{
    // The number becomes part of the ID: op (2, 3.0, 60, 1.0, 900, 30, 0.3) sets op2Ratio to 3,
    // op2Level to 60, op2AttackMs to 1, op2DecayMs to 900, op2Sustain to 30 and op2ReleaseSec to
    // 0.3. All the values are plain doubles, so the compiler accepts them in a wrong order. Mind
    // the units: 0.3 is a release of 300 ms, while a decay of 0.3 would be under one millisecond.
    const auto p = "op" + juce::String (n);
    return {{id (p + "Ratio"), ratio},     {id (p + "Level"), level},     {id (p + "AttackMs"), attackMs},
            {id (p + "DecayMs"), decayMs}, {id (p + "Sustain"), sustain}, {id (p + "ReleaseSec"), releaseSec}};
}

// Kept apart from op because few sounds need it; an operator without such a line keeps its default
// detune. The unit is cents: the 22 on operator 3 of "Toy Piano" is about a fifth of a semitone.
// The detune argument of dx goes to another parameter with its own scale of -7 to 7, so numbers
// cannot be carried over from one to the other.
Values opDetune (int n, double cents)
{
    return {{id ("op" + juce::String (n) + "Detune"), cents}};
}

// Operator `from` modulates operator `to` by `amount` percent; from == to is
// the operator's feedback.
struct Link
{
    // Both run from 1 to 4. routing looks links up by these numbers, so a link with a number
    // outside that range matches no cell and has no effect, without an error.
    int from, to;
    double amount;
};

// The whole four-operator routing: every cell not listed is cleared, and only
// the listed operators are heard.
Values routing (std::initializer_list<Link> links, std::initializer_list<int> outputs)
{
    // Ends up with 20 entries: 16 modulation cells, then 4 output switches. The zeros have to be
    // written too, because a sound is a list of changes to the default state: a cell left out
    // would keep the default's modulation and colour the sound.
    Values v;
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
        {
            double amount = 0.0;
            // The loop does not stop at a match, so if a pair of operators is listed twice, the
            // last amount counts. The order of the links makes no other difference.
            for (const auto& link : links)
                if (link.from == from && link.to == to)
                    amount = link.amount;
            // "Barking EP" lists {2, 1, 100}, {3, 1, 60}, {4, 2, 40} and {4, 4, 20}. That sets
            // op2ModOp1 to 100, op3ModOp1 to 60, op4ModOp2 to 40 and op4ModOp4, a feedback, to 20;
            // the other twelve cells get 0.
            v.push_back ({id ("op" + juce::String (from) + "ModOp" + juce::String (to)), amount});
        }
    // An operator that is not an output can still be heard through what it modulates, as operator
    // 4 of "Choir Pad" is: it feeds 1 and 2, while 1, 2 and 3 are outputs. One with neither link
    // nor output plays no part. "Sub Bass" relies on that and gives no op line for operators 3 and
    // 4, whose default levels then do not matter.
    for (int n = 1; n <= 4; ++n)
    {
        bool heard = false;
        // True if the number occurs anywhere in the list, so order and repeats do not matter. An
        // empty list switches all four outputs off.
        for (int o : outputs)
            heard = heard || o == n;
        v.push_back ({id ("op" + juce::String (n) + "Output"), heard ? 1.0 : 0.0});
    }
    return v;
}

// The two-operator engine's built-in routing: algorithm 1 has operator 2
// modulate operator 1 by `depth` percent, algorithm 2 hears both; each
// operator may feed back on itself, and operator 1 may modulate operator 2.
Values pair (int algorithm, double depth, double feedback1, double feedback2, double oneIntoTwo = 0.0)
{
    // All five values are written, zeros included, so that no modulation from the default state
    // remains. Four of the IDs are cells that routing writes as well, so a sound uses one or the
    // other. "Reed Piano" has pair (1, 100, 0, 28): full modulation of operator 1 by operator 2,
    // which also feeds back by 28. "Xylophone" has pair (2, 0, 0, 0, 35): both operators are
    // heard, and operator 1 modulates operator 2 by 35.
    return {{"twoOperatorAlgorithm", algorithm},
            {"op2ModOp1", depth},
            {"op1ModOp1", feedback1},
            {"op2ModOp2", feedback2},
            {"op1ModOp2", oneIntoTwo}};
}

// A six-operator envelope: four rates and four levels, 0 to 99.
struct Eg
{
    // Filled by position from a bare brace list: {96, 30, 22, 60, 99, 82, 0, 0} means rates 96,
    // 30, 22, 60 and levels 99, 82, 0, 0. Inserting or reordering a member would silently change
    // the meaning of each list below. They all end with l4 = 0. The third level sets the
    // character: it is 0 for the operators of "Tine Piano", and 88 for operator 1 of "Glass Pad".
    double r1, r2, r3, r4, l1, l2, l3, l4;
};

// One operator of the six-operator engine: ratio, output level (0 to 99), its
// envelope, velocity sensitivity (0 to 7) and detune (-7 to 7).
Values dx (int n, double ratio, double outputLevel, Eg eg, double velocity = 0.0, double detune = 0.0)
{
    // This prefix serves all the IDs but one: velocity sensitivity belongs to
    // op1VelocitySensitivity and its siblings, without the sixOperator part, so it is spelled out
    // separately. dx (4, 14.0, 68, {95, 60, 30, 60, 99, 50, 0, 0}, 6) sets sixOperatorOp4Ratio to
    // 14, sixOperatorOp4OutputLevel to 68, Rate1 to 95 and so on to Level4, then Detune to 0 and
    // op4VelocitySensitivity to 6. That makes twelve values per operator, and an omitted velocity
    // or detune is written as 0, not left at its default.
    const auto p = "sixOperatorOp" + juce::String (n);
    return {{id (p + "Ratio"), ratio},   {id (p + "OutputLevel"), outputLevel},
            {id (p + "Rate1"), eg.r1},   {id (p + "Rate2"), eg.r2},
            {id (p + "Rate3"), eg.r3},   {id (p + "Rate4"), eg.r4},
            {id (p + "Level1"), eg.l1},  {id (p + "Level2"), eg.l2},
            {id (p + "Level3"), eg.l3},  {id (p + "Level4"), eg.l4},
            {id (p + "Detune"), detune}, {id ("op" + juce::String (n) + "VelocitySensitivity"), velocity}};
}

// The sources of a knob's modulation badge. The badge moves the knob from
// `minPercent` of its value (no pressure, slide or wheel) up to its value.
enum Source
{
    // Each source is one bit, so they combine with |: pressure | wheel is 5, and badge tests the
    // bits one at a time. A further source needs the next free bit, 16, and its own test in badge.
    pressure = 1,
    slide = 2,
    wheel = 4,
    velocity = 8
};

// mode is the stem that the badge's parameter IDs share. badge ("modMode", pressure, 75) yields
// modModeOn = 1, modModeMin = 75 and modModeAt = 1. Nothing checks the stem, so a misspelt one
// yields IDs that belong to no parameter. The knob's own value is not set here; a sound gives it
// separately, as "Tine Piano" does with mod at 90.
Values badge (const char* mode, int sources, double minPercent)
{
    const juce::String m (mode);
    // On and Min are written for any set of sources. By the rule above, a knob at 90 with a
    // minimum of 75 rests at 67.5 and reaches 90 with the source fully applied. The knob's value
    // is thus the top of the range, so raising it moves both ends.
    Values v{{id (m + "On"), 1.0}, {id (m + "Min"), minPercent}};
    // Pressure uses the suffix At; the other three suffixes match their source's name. Only the
    // sources asked for are written, and the rest keep their default instead of being cleared,
    // unlike the unlisted cells in routing. badge ("driveMode", pressure | velocity, 40) therefore
    // adds driveModeAt and driveModeVelocity, and says nothing about slide or wheel.
    if ((sources & pressure) != 0)
        v.push_back ({id (m + "At"), 1.0});
    if ((sources & slide) != 0)
        v.push_back ({id (m + "Slide"), 1.0});
    if ((sources & wheel) != 0)
        v.push_back ({id (m + "Wheel"), 1.0});
    if ((sources & velocity) != 0)
        v.push_back ({id (m + "Velocity"), 1.0});
    return v;
}

// The controls that only act while their badge is on.
Values unison (double spread)
{
    // The value alone would do nothing, so the switch goes with it. It is set directly rather than
    // through badge, which would also write a minimum. The sounds below use spreads from 8, for
    // the slight beating of "Bright Piano", to 45 for "Unison Lead".
    return {{"detuneSpread", spread}, {"detuneSpreadModeOn", 1.0}};
}

// Follows the same pattern as unison. Each sound below that sets a width also sets unison, while
// "Unison Bass" has unison without a width.
Values width (double amount)
{
    return {{"stereoWidth", amount}, {"stereoWidthModeOn", 1.0}};
}

// Vibrato that the wheel brings in, up to `depth`.
Values wheelVibrato (double depth, double rateHz = 5.5)
{
    // A minimum of 0 means no vibrato while the wheel is down. wheelVibrato (35) sets vibrato to
    // 35, vibratoRateHz to 5.5, vibratoModeOn to 1, vibratoModeMin to 0 and vibratoModeWheel to 1.
    // A sound that should waver a little at rest spells this out itself: "Choir Pad" has vibrato
    // 14 with a minimum of 40, so 5.6 at rest, and "Breath Flute" adds pressure as a second
    // source.
    return join ({{{"vibrato", depth}, {"vibratoRateHz", rateHz}}, badge ("vibratoMode", wheel, 0.0)});
}

// Sets the instrument's own reverb through plain parameters, apart from the Reverb that a sound
// can load into an insert slot through its effects list. The sounds below use either built-in
// effects or insert effects, not both.
Values builtInReverb (double mix, double size, double decaySeconds)
{
    // Two switches are needed, one for the effect and one for the badge of its mix, which belongs
    // to the controls that only act while their badge is on. The decay is in seconds; the echo
    // time below is in milliseconds.
    return {{"reverbOn", 1.0},
            {"reverbMixModeOn", 1.0},
            {"reverbMix", mix},
            {"reverbSize", size},
            {"reverbDecay", decaySeconds}};
}

// Again writes both switches along with the values. "Razor Lead", "Unison Lead" and "Wide Bells"
// all ask for 375 ms, which is a dotted eighth at 120 bpm: a beat lasts 500 ms, and three quarters
// of that is 375.
Values builtInEcho (double mix, double timeMs, double feedback)
{
    return {
        {"echoOn", 1.0}, {"echoMixModeOn", 1.0}, {"echoMix", mix}, {"echoTimeMs", timeMs}, {"echoFeedback", feedback}};
}

// The rate is in cycles per second, so small numbers mean slow sweeps: 0.3 in "Glass Tines" takes
// about 3.3 seconds per cycle, and 0.25 in "Sweep Pad" takes 4.
Values builtInPhaser (double mix, double rateHz, double depth)
{
    // "Sweep Pad" puts a wheel badge with a minimum of 30 on phaserRate. The 0.25 set here is then
    // the fastest rate, and the sweep rests at 0.075 Hz, about 13 seconds per cycle, while the
    // wheel is down.
    return {{"phaserOn", 1.0},
            {"phaserMixModeOn", 1.0},
            {"phaserMix", mix},
            {"phaserRate", rateHz},
            {"phaserDepth", depth}};
}

Values builtInFlanger (double mix, double rateHz, double depth)
{
    return {{"flangerOn", 1.0},
            {"flangerMixModeOn", 1.0},
            {"flangerMix", mix},
            {"flangerRate", rateHz},
            {"flangerDepth", depth}};
}
} // namespace

// Builds the table on the first call and returns the same one afterwards, so references into it
// stay valid until the program ends. Two things tie a sound's parts together. A badge named
// effectSlot1MixMode acts on insert slot 1, so the effect it is meant for must have slot number 1,
// as the Tremolo of "Barking EP" does; moving the effect means renaming the badge. Type, device
// and preset of an effect are plain texts, so renaming a factory effect preset elsewhere means
// changing it here too.
const std::vector<FactorySound>& factorySoundsKeysToBrass ()
{
    // clang-format off
    static const std::vector<FactorySound> sounds{
        {"6a0f3c2e-41d8-4b7a-9e25-3f1c8d7b5a01", "Init", "Keys",
         "The plain starting point: a single sine from the four-operator engine with no effects, ready to be shaped.",
         {}, {}},

        // EP ---------------------------------------------------------------
        {"1c0ff481-cb9c-493d-941b-4e96a1c6cd30", "Tine Piano", "EP",
         "A bell-clear tine electric piano with a soft chorus; pressure brightens the tines, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (5, 2),
                dx (1, 1.0, 99, {96, 30, 22, 60, 99, 82, 0, 0}, 2),
                dx (2, 1.0, 78, {95, 35, 28, 60, 99, 80, 0, 0}, 5),
                dx (3, 1.0, 94, {95, 28, 20, 60, 99, 85, 0, 0}, 2, 2.0),
                dx (4, 14.0, 68, {95, 60, 30, 60, 99, 50, 0, 0}, 6),
                dx (5, 1.0, 84, {95, 28, 22, 60, 99, 85, 0, 0}, 1, -2.0),
                dx (6, 1.0, 72, {95, 40, 30, 60, 99, 70, 0, 0}, 4, -2.0),
                {{"mod", 90}, {"sixOperatorOutputGain", 0.121}},
                badge ("modMode", pressure, 75),
                wheelVibrato (35)}),
         {{1, "Chorus", "Classic", "Vintage Rack"}}},
        {"4aa3f5c7-1707-4b7b-908c-7ec8539be105", "Glass Tines", "EP",
         "A brighter, glassy electric piano with a strong tine chime and a slow phaser; pressure brings out the chime, the wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (5, 6),
                dx (1, 1.0, 99, {97, 32, 25, 62, 99, 80, 0, 0}, 2),
                dx (2, 1.0, 58, {95, 50, 35, 62, 99, 60, 0, 0}, 4),
                dx (3, 1.0, 90, {97, 26, 22, 62, 99, 84, 0, 0}, 2, 3.0),
                dx (4, 14.0, 76, {96, 62, 35, 62, 99, 45, 0, 0}, 5),
                dx (5, 2.0, 60, {96, 40, 30, 62, 99, 70, 0, 0}, 2, -3.0),
                dx (6, 7.0, 52, {96, 70, 40, 62, 99, 40, 0, 0}, 5),
                {{"mod", 80}, {"sixOperatorOutputGain", 0.324}},
                badge ("sixOperatorOp4OutputLevelMode", pressure, 85),
                wheelVibrato (30),
                builtInPhaser (35, 0.3, 55)}),
         {}},
        {"10e937ee-f499-4c06-acbd-892b577a4697", "Barking EP", "EP",
         "A punchy electric piano that growls when played hard, through an amp tremolo; pressure pushes the growl, the mod wheel deepens the tremolo.",
         join ({{{"instrumentLevelDb", -1.7}},
                op (1, 1.0, 85, 1.5, 2600, 18, 0.45),
                op (2, 1.0, 55, 1.0, 700, 20, 0.4),
                op (3, 14.0, 35, 0.5, 140, 0, 0.2),
                op (4, 1.0, 35, 1.0, 500, 10, 0.4),
                routing ({{2, 1, 100}, {3, 1, 60}, {4, 2, 40}, {4, 4, 20}}, {1}),
                {{"mod", 60}, {"drive", 65}},
                badge ("driveMode", pressure | velocity, 40),
                badge ("effectSlot1MixMode", wheel, 75)}),
         {{1, "Tremolo", "Classic", "Stereo Hint"}}},
        {"655620e1-3b74-4991-81ff-a35c111d4b75", "Reed Piano", "EP",
         "A reedy, slightly nasal electric piano with a warm tremolo; pressure sharpens the reed, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -3.5}},
                twoOperators (),
                op (1, 1.0, 100, 1.5, 2200, 22, 0.35),
                op (2, 3.0, 60, 1.0, 900, 30, 0.3),
                pair (1, 100, 0, 28),
                {{"mod", 55}},
                badge ("modMode", pressure, 80),
                wheelVibrato (30)}),
         {{1, "Tremolo", "Classic", "Sine"}}},

        // Pads -------------------------------------------------------------
        {"91938fec-101a-41b0-8994-3fd2aed5a94c", "Unison Strings", "Pads",
         "A wide string pad of seven detuned voices that swells in and rings into a hall; pressure opens the filter, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -3.9}},
                twoOperators (),
                op (1, 1.0, 85, 550, 4000, 85, 1.6),
                op (2, 1.0, 45, 800, 5000, 70, 1.6),
                pair (1, 100, 0, 20),
                unison (40),
                {{"op2KeyTrack", 60}}, width (85),
                {{"mod", 50}, {"filterCutoff", 80}},
                badge ("filterCutoffMode", pressure, 60),
                wheelVibrato (30, 5.0),
                builtInReverb (65, 70, 2.2)}),
         {}},
        {"a9f599b1-2393-4a0d-8cd7-1a23b60aee9c", "Glass Pad", "Pads",
         "A shimmering glassy pad of slowly blooming bell partials over a soft body, in a chorus, that rings on after the keys; velocity brightens it, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (5, 3),
                dx (1, 1.0, 95, {40, 30, 25, 30, 99, 92, 88, 0}, 3),
                dx (2, 1.0, 60, {35, 25, 25, 30, 90, 80, 75, 0}, 5),
                dx (3, 2.0, 82, {30, 25, 25, 30, 99, 90, 85, 0}, 3, 3.0),
                dx (4, 7.0, 52, {28, 20, 25, 30, 95, 82, 70, 0}, 5),
                dx (5, 1.0, 80, {38, 25, 25, 30, 99, 92, 88, 0}, 3, -3.0),
                dx (6, 3.0, 55, {25, 20, 25, 30, 92, 80, 72, 0}, 5),
                {{"sixOperatorOutputGain", 0.313}},
                wheelVibrato (25, 5.0)}),
         {{1, "Chorus", "Classic", "Lush Ensemble"}}},
        {"5d8d518f-4bd8-4136-b8c9-8267687c43d9", "Choir Pad", "Pads",
         "A soft vowel choir of breathy voices with a gentle ensemble; pressure opens the vowel, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -3.8}},
                op (1, 1.0, 75, 650, 3000, 90, 1.5),
                op (2, 2.0, 40, 700, 3000, 90, 1.5),
                op (3, 3.0, 30, 800, 3000, 80, 1.5),
                op (4, 1.0, 28, 900, 4000, 70, 1.5),
                routing ({{4, 1, 70}, {4, 2, 40}}, {1, 2, 3}),
                opDetune (2, 4), opDetune (3, -5),
                {{"mod", 40}, {"tone", 45}, {"vibrato", 14}, {"vibratoRateHz", 5.2}},
                badge ("modMode", pressure, 60),
                badge ("vibratoMode", wheel, 40)}),
         {{1, "Chorus", "Classic", "Lush Ensemble"}}},
        {"91f26d6f-5634-4206-bd20-3bef5cd379c1", "Sweep Pad", "Pads",
         "A detuned pad whose brightness slowly sweeps open through a phaser; slide sweeps the harmonics further, the mod wheel speeds the sweep.",
         join ({twoOperators (),
                op (1, 1.0, 85, 700, 6000, 80, 2.0),
                op (2, 2.0, 55, 2600, 8000, 75, 2.0),
                pair (1, 100, 0, 30),
                unison (25), width (70),
                {{"mod", 60}},
                badge ("modMode", slide, 65),
                builtInPhaser (50, 0.25, 70),
                badge ("phaserRateMode", wheel, 30)}),
         {}},

        // Bass -------------------------------------------------------------
        {"d6092e61-2e04-4ad5-82b9-53248542d3b9", "Solid Bass", "Bass",
         "A round, punchy FM bass with a short pluck of harmonics; pressure adds bite, the mod wheel opens the filter.",
         join ({{{"instrumentLevelDb", -7.0}},
                op (1, 1.0, 95, 1.0, 2000, 55, 0.12),
                op (2, 1.0, 60, 0.5, 320, 18, 0.1),
                op (3, 2.0, 20, 0.5, 120, 0, 0.1),
                op (4, 1.0, 0, 4, 1000, 0, 0.2),
                routing ({{2, 1, 100}, {2, 2, 30}, {3, 1, 50}}, {1}),
                {{"bend", -12}, {"mod", 50}, {"filterCutoff", 90}},
                badge ("modMode", pressure, 75),
                badge ("filterCutoffMode", wheel, 55)}),
         {}},
        {"ec12af49-b026-47f6-9e71-6a5d436ae0e6", "Slap Bass", "Bass",
         "A bright slapped bass with a popping attack that settles into a round body; velocity sets the pop, pressure brightens it.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (16, 5),
                dx (1, 1.0, 99, {99, 40, 25, 70, 99, 82, 0, 0}, 2),
                dx (2, 1.0, 80, {99, 45, 30, 70, 99, 80, 60, 0}, 5),
                dx (3, 3.0, 78, {99, 62, 40, 70, 99, 0, 0, 0}, 7),
                dx (4, 5.0, 62, {99, 55, 40, 70, 99, 0, 0, 0}, 3),
                dx (5, 1.0, 62, {99, 45, 35, 70, 99, 70, 0, 0}, 2),
                dx (6, 1.0, 58, {99, 50, 35, 70, 99, 60, 0, 0}, 2),
                {{"bend", -12}, {"mod", 85}, {"sixOperatorOutputGain", 0.264}},
                badge ("modMode", pressure, 80)}),
         {{1, "Compressor", "Digital / Modern", "Punch"}}},
        {"fd1990c3-b601-4da3-b06d-999af10b5ced", "Sub Bass", "Bass",
         "A deep, clean sub bass with just a touch of harmonic edge; the mod wheel adds the edge.",
         join ({{{"instrumentLevelDb", -12.5}},
                op (1, 0.5, 100, 3.0, 8000, 100, 0.15),
                op (2, 1.0, 22, 2.0, 8000, 100, 0.15),
                routing ({{2, 1, 100}}, {1}),
                {{"mod", 40}},
                badge ("modMode", wheel, 40)}),
         {}},
        {"ec36e9aa-fa15-4ab7-9893-8ae324242fbc", "Unison Bass", "Bass",
         "A fat saw-like bass of seven detuned voices through a resonant filter; pressure opens the filter, the mod wheel adds grit.",
         join ({{{"instrumentLevelDb", -1.1}},
                twoOperators (),
                op (1, 1.0, 90, 1.0, 1200, 70, 0.12),
                op (2, 1.0, 60, 0.5, 450, 35, 0.12),
                pair (1, 100, 0, 34),
                unison (30),
                {{"bend", -12}, {"mod", 60}, {"filterCutoff", 62}, {"filterResonance", 30}, {"drive", 40}},
                badge ("filterCutoffMode", pressure, 70),
                badge ("driveMode", wheel, 20)}),
         {}},

        // Keys -------------------------------------------------------------
        {"4d88e321-5f13-4d7e-a5f4-b789f22d550c", "Bright Piano", "Keys",
         "A bright, percussive FM piano with a clear hammer and a soft stereo body; velocity sets the hammer, pressure brightens the tone.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (3, 4),
                dx (1, 1.0, 99, {95, 30, 22, 58, 99, 84, 0, 0}, 2),
                dx (2, 1.0, 80, {95, 35, 28, 58, 99, 85, 0, 0}, 4),
                dx (3, 7.0, 66, {99, 72, 35, 58, 99, 40, 0, 0}, 6),
                dx (4, 1.0, 95, {95, 30, 22, 58, 99, 84, 0, 0}, 2, 2.0),
                dx (5, 3.0, 70, {95, 38, 28, 58, 99, 82, 0, 0}, 4),
                dx (6, 1.0, 64, {95, 45, 30, 58, 99, 60, 0, 0}, 3),
                unison (8), width (80),
                {{"mod", 80}, {"sixOperatorOutputGain", 0.19}},
                badge ("modMode", pressure, 80)}),
         {{1, "Reverb", "Hall", "Hall / Studio"}}},
        {"1674407f-a6f3-4bdd-b7b0-20a2b1914375", "Harpsichord", "Keys",
         "A bright, plucked harpsichord with a nasal upper register in a small studio room.",
         join ({op (1, 1.0, 80, 0.5, 2600, 0, 0.35),
                op (2, 4.0, 50, 0.5, 900, 0, 0.3),
                op (3, 2.0, 45, 0.5, 1800, 0, 0.3),
                op (4, 7.0, 38, 0.5, 400, 0, 0.2),
                routing ({{2, 1, 100}, {4, 3, 100}, {1, 1, 8}}, {1, 3}),
                {{"mod", 55}, {"tone", 80}}}),
         {{1, "Reverb", "Hall", "Hall / Studio"}}},
        {"c18d19b4-5f8e-40e5-a6b7-3fb31b568c3c", "Clavinet", "Keys",
         "A funky, snappy clavinet with a resonant filter and a phaser; pressure opens the filter, the mod wheel deepens the phaser.",
         join ({{{"instrumentLevelDb", -2.2}},
                op (1, 1.0, 90, 0.5, 1500, 30, 0.08),
                op (2, 3.0, 55, 0.5, 400, 30, 0.08),
                op (3, 1.0, 0, 4, 1000, 0, 0.2),
                op (4, 1.0, 30, 0.5, 600, 20, 0.08),
                routing ({{2, 1, 100}, {4, 1, 60}, {4, 4, 60}}, {1}),
                {{"mod", 55}, {"filterCutoff", 78}, {"filterResonance", 35}},
                badge ("filterCutoffMode", pressure, 70),
                badge ("effectSlot1MixMode", wheel, 60)}),
         {{1, "Phaser", "Classic", "Gentle"}}},
        {"6640e574-558b-47f1-9b4e-1881951db93e", "Toy Piano", "Keys",
         "A small, slightly out-of-tune toy piano with a glassy inharmonic ring.",
         join ({{{"instrumentLevelDb", 2.0}},
                op (1, 1.0, 80, 0.5, 1800, 0, 0.3),
                op (2, 3.5, 55, 0.5, 600, 0, 0.25),
                op (3, 1.0, 45, 0.5, 1400, 0, 0.3),
                op (4, 4.37, 30, 0.5, 450, 0, 0.2),
                routing ({{2, 1, 100}}, {1, 3, 4}),
                opDetune (3, 22),
                {{"mod", 55}, {"bend", 12}}}),
         {}},

        // Lead -------------------------------------------------------------
        {"12894964-6fef-4e33-91ca-b880f9f927ae", "Razor Lead", "Lead",
         "A cutting, bright mono lead with an echo; pressure adds bite, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -7.1}},
                op (1, 1.0, 85, 3.0, 3000, 85, 0.25),
                op (2, 2.0, 60, 2.0, 900, 65, 0.25),
                op (3, 3.0, 25, 2.0, 600, 40, 0.25),
                routing ({{2, 1, 100}, {2, 2, 40}, {3, 1, 60}}, {1}),
                {{"playMode", 2}, {"glideMs", 45}, {"mod", 60}},
                builtInEcho (20, 375, 30),
                badge ("modMode", pressure, 70),
                wheelVibrato (45)}),
         {}},
        {"539b8a07-22b8-4679-9256-3eba26d58473", "Unison Lead", "Lead",
         "A huge lead of seven detuned saw-like voices with glide and an echo; slide opens the filter, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                twoOperators (),
                op (1, 1.0, 97, 2.0, 3000, 90, 0.25),
                op (2, 1.0, 70, 1.0, 1500, 70, 0.25),
                pair (1, 100, 0, 22),
                unison (45),
                {{"op2KeyTrack", 70}}, width (60),
                {{"playMode", 1}, {"glideMs", 60}, {"mod", 55}, {"filterCutoff", 85}},
                builtInEcho (20, 375, 30),
                badge ("filterCutoffMode", slide, 65),
                wheelVibrato (40)}),
         {}},
        {"7ededb01-a952-47b5-b838-67dcf24788ab", "Breath Flute", "Lead",
         "A breathy flute lead that speaks softly and blooms; pressure and the mod wheel bring in vibrato.",
         join ({{{"instrumentLevelDb", -5.3}},
                op (1, 1.0, 85, 70, 3000, 92, 0.25),
                op (2, 1.0, 22, 90, 3000, 80, 0.25),
                op (3, 2.0, 14, 60, 400, 50, 0.25),
                op (4, 13.0, 10, 20, 200, 30, 0.2),
                routing ({{2, 1, 100}, {3, 1, 60}, {4, 1, 50}}, {1}),
                {{"playMode", 2}, {"glideMs", 30}, {"mod", 45}, {"tone", 55}, {"vibrato", 30}, {"vibratoRateHz", 5.0}},
                badge ("vibratoMode", pressure | wheel, 25),
                builtInReverb (60, 55, 1.6)}),
         {}},
        {"48565888-6ee9-49bc-aee7-1d836d8ff87f", "Square Lead", "Lead",
         "A hollow, woody square-wave lead; pressure brightens it, the mod wheel brings in a buzzing pulse edge.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (1, 0),
                dx (1, 1.0, 99, {90, 40, 30, 70, 99, 95, 92, 0}, 3),
                dx (2, 2.0, 78, {90, 40, 30, 70, 99, 90, 88, 0}, 4),
                dx (3, 1.0, 85, {90, 40, 30, 70, 99, 95, 92, 0}, 3, 3.0),
                dx (4, 2.0, 72, {90, 40, 30, 70, 99, 90, 88, 0}, 4),
                dx (5, 1.0, 0, {99, 99, 99, 70, 99, 99, 99, 0}),
                dx (6, 1.0, 0, {99, 99, 99, 70, 99, 99, 99, 0}),
                {{"playMode", 2}, {"glideMs", 35}, {"mod", 55}, {"sixOperatorOutputGain", 0.224}, {"pwm", 60}},
                badge ("modMode", pressure, 75),
                badge ("pwmMode", wheel, 20)}),
         {}},

        // Bells ------------------------------------------------------------
        {"2d777c35-c140-46bd-9bdf-5ccd08939ea4", "Tubular Bell", "Bells",
         "A tubular chime bell with a bright strike and a long, beating ring.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (5, 0),
                dx (1, 1.0, 99, {98, 25, 20, 40, 99, 80, 0, 0}, 2),
                dx (2, 3.5, 72, {98, 30, 25, 42, 99, 70, 0, 0}, 4),
                dx (3, 1.0, 88, {98, 24, 20, 40, 99, 78, 0, 0}, 2, 4.0),
                dx (4, 3.5, 68, {98, 35, 25, 42, 99, 60, 0, 0}, 4, -4.0),
                dx (5, 2.0, 76, {98, 30, 22, 40, 99, 70, 0, 0}, 2),
                dx (6, 5.19, 60, {99, 60, 30, 42, 99, 40, 0, 0}, 4),
                {{"mod", 60}, {"sixOperatorOutputGain", 0.172}}}),
         {}},
        {"88221277-ea33-4ea5-b418-9efff08f1209", "Crystal Bell", "Bells",
         "A clear, glassy bell with inharmonic overtones in a bright hall; the mod wheel brightens the overtones.",
         join ({op (1, 1.0, 80, 0.5, 5000, 0, 1.2),
                op (2, 3.5, 45, 0.5, 2500, 0, 1.0),
                op (3, 2.76, 40, 0.5, 3200, 0, 1.0),
                op (4, 7.1, 35, 0.5, 1200, 0, 0.8),
                routing ({{2, 1, 100}, {4, 3, 100}}, {1, 3}),
                {{"mod", 45}},
                badge ("modMode", wheel, 70)}),
         {{1, "Reverb", "Hall", "Hall / Bright Long"}}},
        {"36f8f6e2-74db-4c65-8921-0270bd9600c3", "Church Bell", "Bells",
         "A heavy, dark church bell with a low hum under a clanging strike.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (7, 2),
                dx (1, 0.5, 99, {99, 30, 20, 50, 99, 78, 0, 0}, 2),
                dx (2, 1.41, 74, {99, 40, 24, 50, 99, 62, 0, 0}, 3),
                dx (3, 1.0, 90, {99, 24, 20, 50, 99, 75, 0, 0}, 2),
                dx (4, 2.82, 62, {99, 40, 25, 50, 99, 50, 0, 0}, 3),
                dx (5, 4.23, 72, {99, 58, 28, 50, 99, 30, 0, 0}, 4),
                dx (6, 0.5, 50, {99, 30, 22, 50, 99, 60, 0, 0}),
                {{"mod", 60}, {"sixOperatorOutputGain", 0.166}}}),
         {}},
        {"41aff88a-063d-4785-a073-ac0b24cc6d8b", "Wide Bells", "Bells",
         "Soft, wide stereo bells of seven slightly detuned voices with a gentle echo.",
         join ({{{"instrumentLevelDb", 2.0}},
                twoOperators (),
                op (1, 1.0, 100, 0.5, 6000, 0, 1.0),
                op (2, 3.5, 25, 0.5, 2200, 0, 1.0),
                pair (1, 100, 0, 0),
                unison (12), width (100),
                {{"mod", 15}},
                builtInEcho (22, 375, 30)}),
         {}},

        // Mallets ----------------------------------------------------------
        {"b37d32fe-eeb8-4854-997e-56b52072190c", "Marimba", "Mallets",
         "A warm wooden marimba with a soft mallet knock.",
         join ({{{"instrumentLevelDb", 2.0}},
                op (1, 1.0, 100, 0.5, 900, 0, 0.3),
                op (2, 4.0, 62, 0.5, 380, 0, 0.2),
                op (3, 9.9, 22, 0.5, 90, 0, 0.05),
                op (4, 1.0, 12, 0.5, 30, 0, 0.05),
                routing ({{4, 1, 100}}, {1, 2, 3}),
                {{"mod", 55}}}),
         {}},
        {"2555bbff-bc97-4c43-b23a-bbfd0aee2f16", "Vibraphone", "Mallets",
         "A mellow vibraphone with its motor tremolo; pressure brightens the bars, the mod wheel deepens the tremolo.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (5, 0),
                dx (1, 1.0, 99, {99, 30, 22, 55, 99, 82, 0, 0}, 2),
                dx (2, 4.0, 58, {99, 70, 35, 55, 99, 40, 0, 0}, 5),
                dx (3, 4.0, 96, {99, 40, 30, 55, 99, 50, 0, 0}, 3),
                dx (4, 1.0, 50, {99, 60, 30, 55, 99, 40, 0, 0}, 3),
                dx (5, 10.0, 82, {99, 60, 40, 55, 99, 0, 0, 0}, 5),
                dx (6, 1.0, 40, {99, 80, 40, 55, 99, 0, 0, 0}, 3),
                {{"mod", 60}, {"sixOperatorOutputGain", 0.202}},
                badge ("modMode", pressure, 80),
                badge ("effectSlot1MixMode", wheel, 75)}),
         {{1, "Tremolo", "Classic", "Sine"}}},
        {"c1fb265a-ee6e-4b3a-97b3-8cfaa547c2e0", "Kalimba", "Mallets",
         "A plucked thumb piano with a metallic tine and a short echo.",
         join ({{{"instrumentLevelDb", 2.0}},
                op (1, 1.0, 100, 0.5, 2000, 0, 0.3),
                op (2, 7.0, 30, 0.5, 60, 0, 0.1),
                op (3, 3.0, 30, 0.5, 400, 0, 0.2),
                op (4, 1.0, 0, 4, 1000, 0, 0.2),
                routing ({{2, 1, 100}}, {1, 3}),
                {{"mod", 55}}}),
         {{1, "Delay", "Classic", "Delay"}}},
        {"7bdde550-e2be-4105-9c32-ca9b33c2ba6d", "Xylophone", "Mallets",
         "A hard, bright xylophone with a short wooden ring.",
         join ({{{"instrumentLevelDb", 1.0}},
                twoOperators (),
                op (1, 1.0, 100, 0.5, 1600, 0, 0.2),
                op (2, 3.0, 72, 0.5, 500, 0, 0.15),
                pair (2, 0, 0, 0, 35),
                {{"mod", 60}, {"bend", 12}}}),
         {}},

        // Plucked ----------------------------------------------------------
        {"a26a145d-63ef-4d37-9adb-2deeec2d20d6", "Nylon Guitar", "Plucked",
         "A soft nylon-string guitar pluck in a small studio room; velocity sets the pluck's brightness.",
         join ({op (1, 1.0, 90, 1.0, 2200, 0, 0.3),
                op (2, 1.0, 50, 0.5, 600, 0, 0.25),
                op (3, 3.0, 25, 0.5, 150, 0, 0.1),
                op (4, 2.0, 20, 0.5, 900, 0, 0.2),
                routing ({{2, 1, 100}, {2, 2, 20}, {3, 1, 50}}, {1, 4}),
                {{"mod", 50}, {"tone", 55}}}),
         {{1, "Reverb", "Hall", "Hall / Studio"}}},
        {"795f044a-2a6c-4106-8499-218c99aed3ca", "Koto", "Plucked",
         "A bright, twangy koto pluck with a sharp attack.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (2, 3),
                dx (1, 1.0, 99, {99, 40, 28, 60, 99, 75, 0, 0}, 2),
                dx (2, 3.0, 72, {99, 45, 35, 60, 99, 65, 0, 0}, 5),
                dx (3, 1.0, 90, {99, 38, 28, 60, 99, 75, 0, 0}, 2, 2.0),
                dx (4, 1.0, 68, {99, 55, 35, 60, 99, 50, 0, 0}, 4),
                dx (5, 5.0, 50, {99, 75, 40, 60, 99, 20, 0, 0}, 4),
                dx (6, 1.0, 48, {99, 70, 40, 60, 99, 30, 0, 0}, 3),
                {{"mod", 70}, {"sixOperatorOutputGain", 0.171}}}),
         {}},
        {"1ae78498-42ce-4643-878d-7bcbbe2ce291", "Concert Harp", "Plucked",
         "A round concert harp with a long, soft ring in a hall.",
         join ({op (1, 1.0, 85, 6.0, 3500, 0, 2.0),
                op (2, 2.0, 25, 0.5, 800, 0, 0.5),
                op (3, 1.0, 30, 6.0, 3000, 0, 2.0),
                op (4, 4.0, 15, 0.5, 300, 0, 0.3),
                routing ({{2, 1, 100}, {4, 3, 100}}, {1, 3}),
                opDetune (3, 4),
                {{"mod", 50}},
                builtInReverb (55, 65, 2.0)}),
         {}},
        {"c016aaa0-98fb-4b26-a033-3e8ad808a7a3", "Echo Pluck", "Plucked",
         "A short, bright synth pluck of seven voices that bounces through a tempo delay.",
         join ({twoOperators (),
                op (1, 1.0, 100, 4.0, 1800, 0, 0.2),
                op (2, 2.0, 80, 0.5, 800, 0, 0.15),
                pair (1, 100, 0, 20),
                unison (15), width (60),
                {{"mod", 60}, {"instrumentLevelDb", 0.0}}}),
         {{1, "Delay", "Classic", "Ping Pong"}}},

        // Brass ------------------------------------------------------------
        {"f06db8ad-4b11-4ea8-8ac7-c8856c5fd9d0", "Brass Section", "Brass",
         "A bold, wide brass section of seven detuned voices that swells into its brightness; pressure adds brass, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -4.4}},
                twoOperators (),
                op (1, 1.0, 85, 320, 3000, 90, 0.3),
                op (2, 1.0, 70, 450, 1200, 60, 0.3),
                pair (1, 100, 0, 20),
                unison (25), width (60),
                {{"mod", 55}},
                badge ("modMode", pressure, 75),
                wheelVibrato (30),
                builtInReverb (60, 60, 1.6)}),
         {}},
        {"dd16d4dd-22d9-401d-a099-17dbba4c521f", "Solo Trumpet", "Brass",
         "A bright solo trumpet that blooms with a short brassy rise; pressure pushes the brass, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -1.6}},
                op (1, 1.0, 85, 25, 3000, 88, 0.2),
                op (2, 1.0, 55, 60, 1500, 60, 0.2),
                op (3, 2.0, 20, 40, 800, 40, 0.2),
                op (4, 1.0, 0, 4, 1000, 0, 0.2),
                routing ({{2, 1, 100}, {3, 1, 60}, {2, 2, 8}}, {1}),
                {{"op2KeyTrack", 60}, {"op3KeyTrack", 60}, {"playMode", 2}, {"glideMs", 25}, {"mod", 60}},
                badge ("op2LevelMode", pressure, 70),
                wheelVibrato (35)}),
         {}},
        {"8ffcb8e6-7c15-4a4f-b29c-5541046d8c92", "Synth Brass", "Brass",
         "A classic stab of detuned FM synth brass with a slow filter-like rise; pressure brightens it, the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                sixOperators (22, 6),
                dx (1, 1.0, 95, {80, 40, 30, 60, 99, 92, 90, 0}, 3),
                dx (2, 1.0, 85, {45, 50, 30, 60, 99, 99, 99, 0}, 5),
                dx (3, 1.0, 92, {80, 40, 30, 60, 99, 92, 90, 0}, 3, 5.0),
                dx (4, 1.0, 92, {80, 40, 30, 60, 99, 92, 90, 0}, 3, -5.0),
                dx (5, 0.5, 75, {80, 40, 30, 60, 99, 92, 90, 0}, 3),
                dx (6, 1.0, 85, {45, 50, 30, 60, 99, 99, 99, 0}, 5),
                {{"mod", 55}, {"sixOperatorOutputGain", 0.21}},
                badge ("modMode", pressure, 75),
                wheelVibrato (30)}),
         {}},
        {"9a0da447-e220-494a-a952-fb8aca607fbd", "French Horns", "Brass",
         "Soft, round French horns with a slow swell in a warm hall.",
         join ({{{"instrumentLevelDb", -8.1}},
                op (1, 1.0, 85, 600, 3000, 90, 0.35),
                op (2, 1.0, 35, 700, 2000, 70, 0.35),
                op (3, 2.0, 10, 600, 1000, 50, 0.35),
                op (4, 1.0, 0, 4, 1000, 0, 0.2),
                routing ({{2, 1, 100}, {3, 1, 50}}, {1}),
                {{"mod", 45}, {"tone", 30}},
                builtInReverb (65, 70, 2.0)}),
         {}},
    };
    // clang-format on
    return sounds;
}
} // namespace kelvo::factory
