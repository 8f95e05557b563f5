// The factory sounds of the categories "Organ" to "Experimental". Each sound
// lists only what differs from the instrument's defaults; the small builders
// below spell out one operator or one modulation badge in a line.
#include "FactorySound.h"

#include "engine/ModulationAssignment.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

namespace kelvo::factory
{
namespace
{
using Values = std::vector<std::pair<const char*, double>>;

// Parameter IDs made by the builders stay alive for the program's lifetime.
const char* id (const std::string& text)
{
    // A std::set keeps each string in its own node, so a string stays at the same address while
    // later ones are added. In a vector of strings, growth would move the short ones, whose
    // characters usually sit inside the string object, and pointers handed out earlier would
    // dangle. The builders first reach this pool while the sounds table is being built, so the
    // pool is constructed before the table is finished. Static objects are destroyed in reverse
    // order, which means the table goes first and the names after it.
    static std::set<std::string> pool;
    // When the text is already in the pool, insert hands back the existing entry, so "op1Ratio" is
    // stored once however many sounds ask for it. Names written as literals, such as "op2ModOp1"
    // in noChain, bypass the pool, and the same ID built by mod (2, 1, 70) has a different
    // address. Compare IDs by their text, not by their pointers.
    return pool.insert (text).first->c_str ();
}

// Strings the parts of a sound together in the order given, without looking for repeated IDs.
// "Snare Burst" relies on that: noChain contributes op2ModOp1 = 0 and mod (2, 1, 100) later
// contributes op2ModOp1 = 100, and both pairs stay in the list. For a reader that applies the
// pairs one after the other the last one counts, so noChain has to come before the mod calls that
// bring one of its links back.
Values join (std::initializer_list<Values> parts)
{
    // Starts empty, so joining no parts gives an empty list, which stands for a sound with nothing
    // but the instrument's defaults.
    Values all;
    // The elements of an initializer_list are const, so the pairs are copied out of the parts, not
    // moved. That is cheap, as a pair is one pointer and one number, and the text it points to is
    // not duplicated. An empty part, like the {} at the end of "Steel Plate", adds nothing.
    for (const auto& part : parts)
        all.insert (all.end (), part.begin (), part.end ());
    // The result has the same type as a part, so joins can be nested: wheelVibrato joins its own
    // pairs and is then one part of a sound's join.
    return all;
}

// One operator of the two- and four-operator engines: frequency ratio, level
// (modulation depth of a modulator), attack in ms, decay in ms, sustain in %,
// release in s.
Values op (int n, double ratio, double level, double attackMs, double decayMs, double sustain, double releaseSec)
{
    // Operators count from 1, so op (3, ...) writes IDs that start with "op3". The number goes
    // into the text unchecked; keep it to 1..4, and to 1..2 in a sound that selects twoOperators.
    // The six-operator engine has its own names, which six () builds, so a call to op () does not
    // set the ratio or envelope of a six-operator sound.
    const std::string p = "op" + std::to_string (n);
    // The times use two units: attack and decay are milliseconds, release is seconds. In "Church
    // Pipes", op (1, 0.5, 70, 450, 1000, 100, 0.45) gives op1Ratio 0.5, op1Level 70, op1AttackMs
    // 450, op1DecayMs 1000, op1Sustain 100 and op1ReleaseSec 0.45, so the release of 0.45 is as
    // long as the attack of 450. The six values are written even where one equals the default.
    // With sustain 0 the operator fades out during its decay although the key is held, which is
    // how the struck and plucked sounds end by themselves.
    return {{id (p + "Ratio"), ratio},     {id (p + "Level"), level},     {id (p + "AttackMs"), attackMs},
            {id (p + "DecayMs"), decayMs}, {id (p + "Sustain"), sustain}, {id (p + "ReleaseSec"), releaseSec}};
}

// How much operator `from` modulates operator `to` (from == to: feedback), in %.
Values mod (int from, int to, double amount)
{
    // The source comes first in the name: mod (4, 3, 100) sets op4ModOp3 to 100, and mod (1, 1,
    // 22) sets the feedback op1ModOp1 to 22. An amount of 0 is a real entry, since it cuts a link
    // of the default chain. In "Ring Wire", mod (3, 2, 0) followed by mod (3, 1, 100) takes
    // operator 3 off operator 2 and sends it straight to operator 1, while the links 2 > 1 and 4 >
    // 3 stay as they were. The custom routings of the two- and six-operator engines use other IDs,
    // such as twoOperatorOp2ModOp1, and are listed by hand in their sounds.
    return {{id ("op" + std::to_string (from) + "ModOp" + std::to_string (to)), amount}};
}

// Which of the four operators are heard.
Values outputs (bool o1, bool o2, bool o3, bool o4)
{
    // Writes the four switches, the zeros too, so a call settles the complete set and nothing is
    // left to the defaults. In "Wood Block", outputs (true, false, true, false) makes operators 1
    // and 3 audible, and 2 and 4 serve as their modulators. An operator may be heard without
    // taking part in the routing: "Ring Cycle" removes the chain and gives operator 4 no target,
    // so it sounds as a plain tone at ratio 0.5, an octave below operator 1. Leave at least one
    // switch on, or no operator is heard.
    return {{"op1Output", o1 ? 1.0 : 0.0},
            {"op2Output", o2 ? 1.0 : 0.0},
            {"op3Output", o3 ? 1.0 : 0.0},
            {"op4Output", o4 ? 1.0 : 0.0}};
}

// The default chain 4 > 3 > 2 > 1 removed, for sounds that route by hand.
const Values noChain = {{"op2ModOp1", 0.0}, {"op3ModOp2", 0.0}, {"op4ModOp3", 0.0}};

// One six-operator operator: ratio, output level (0..99) and its four-stage
// envelope, rates and levels 0..99.
Values six (int n, double ratio, double outputLevel, std::initializer_list<double> rates,
            std::initializer_list<double> levels)
{
    // This prefix keeps the six-operator settings apart from those of op (): operator 1 has its
    // ratio in sixOperatorOp1Ratio here and in op1Ratio there. Numbers run from 1 to 6 and are not
    // checked. Velocity sensitivity is the exception to the prefix, see sixVelocity.
    const std::string p = "sixOperatorOp" + std::to_string (n);
    // The ratio is a required argument even where the operator's pitch does not follow the key. In
    // "Fixed Drone" operators 5 and 6 are given the ratios 0.5 and 1.0, but the sound also
    // switches them to fixed frequencies of 110 and 277 Hz.
    Values v{{id (p + "Ratio"), ratio}, {id (p + "OutputLevel"), outputLevel}};
    // Stages are numbered from 1 by their position in the list, and the increment happens after
    // the number has been used. For operator 1 of "Drawbar Organ", the rates {99, 99, 99, 78}
    // become Rate1 = 99, Rate2 = 99, Rate3 = 99 and Rate4 = 78.
    int stage = 1;
    // A higher rate moves faster: the organ's 99 is the quickest attack, while the 36 of "Digital
    // Choir" gives its slow entry. The length of the list is not checked. Three rates would leave
    // Rate4 out, and so at the instrument's default, and a fifth would create an ID ending in
    // "Rate5". The calls below pass four of both kinds.
    for (double r : rates)
        v.push_back ({id (p + "Rate" + std::to_string (stage++)), r});
    // Levels have their own numbering from 1. Without this reset the counter would go on from the
    // rates and the four levels would be named Level5 to Level8.
    stage = 1;
    // The third level is the one held while the key is down and the fourth is where the release
    // ends. {99, 0, 0, 0} is therefore a struck sound that dies away under a held key, and {99,
    // 92, 92, 0} one that stays just below its peak. The calls below end with 0; a higher last
    // level would leave the operator sounding after the key is released.
    for (double l : levels)
        v.push_back ({id (p + "Level" + std::to_string (stage++)), l});
    // With four rates and four levels the list holds ten pairs for one operator. Order matters
    // within the arguments, not between operators, as each pair carries its full ID.
    return v;
}

// How much the key velocity lowers each six-operator operator's level, 0..7 per operator.
Values sixVelocity (std::initializer_list<double> sensitivities)
{
    // The list is positional, so an operator in the middle can't be skipped: give it a number, 0
    // for no response to velocity. "Fixed Drone" passes {3, 5, 3, 5, 0, 0}, which lets velocity
    // act on the four keyed operators and keeps the level of the two drone operators independent
    // of how hard a key is struck.
    Values v;
    // Counts operators from 1, like six (). A list shorter than six simply stops early: "Glass
    // Steps" passes {2, 3, 2, 3}, which sets operators 1 to 4 and leaves 5 and 6, for which that
    // sound gives no other settings either, at their defaults.
    int n = 1;
    // These IDs begin with plain "op", not with the "sixOperatorOp" that six () uses: the first
    // value goes to op1VelocitySensitivity. Keep the two spellings as they are, since an ID is
    // just text here and a wrong one compiles without complaint. In several sounds the modulators
    // get higher values than the carriers, as in {2, 4, 2, 4, 2, 4} of "Timbale", so a softer
    // strike loses brightness faster than loudness.
    for (double sensitivity : sensitivities)
        v.push_back ({id ("op" + std::to_string (n++) + "VelocitySensitivity"), sensitivity});
    return v;
}

// The sources of a modulation badge, by the engine's bits, under short names for the tables.
constexpr uint32_t pressure = pressureBit, slide = slideBit, wheel = wheelBit, lfo = lfoBit;

// A control's modulation badge: the control moves between `minimum` % of its
// value (sources at rest) and its value (sources full).
Values badge (const std::string& modeId, uint32_t sources, double minimum)
{
    // Links a source bit to the ending of its parameter ID. A new source needs a row here, because
    // a bit without a row writes nothing and the badge would be switched on without it. Velocity
    // has a row but no short name above, so a table that wants it passes velocityBit itself. The
    // order of the rows affects just the order of the pairs.
    static const std::pair<uint32_t, const char*> flags[] = {
        {pressureBit, "At"}, {slideBit, "Slide"}, {wheelBit, "Wheel"}, {velocityBit, "Velocity"}, {lfoBit, "Lfo"}};
    // The caller passes the complete stem including "Mode", and the endings are added to it. In
    // "Ring Wire", badge ("op2LevelMode", pressure | slide, 70.0) gives op2LevelModeOn = 1,
    // op2LevelModeAt = 1, op2LevelModeSlide = 1 and op2LevelModeMin = 70. The badge does not
    // contain the control's value, which is set by op (), six (), mod () or a plain pair, or else
    // stays at its default.
    Values v{{id (modeId + "On"), 1.0}};
    // The bits are tested one by one, so sources combined with | each get their own pair. "Wind
    // Tunnel" passes lfo | pressure for the filter cutoff and receives the endings "Lfo" and "At".
    // Sources that were not asked for are left out, not written as 0, and keep whatever the
    // defaults say.
    for (const auto& [bit, suffix] : flags)
        if (sources & bit)
            v.push_back ({id (modeId + suffix), 1.0});
    // The minimum is a percentage of the control's value, not a value on the control's own scale.
    // In "Church Pipes" op4Level is 40 and the minimum 25, so the rank rests at 40 * 0.25 = 10 and
    // reaches 40 with the wheel fully up. The value in the table is thus the top of the range: to
    // make a sound brighter at rest, raise the minimum, and to give it more reach, raise the value
    // and lower the minimum in proportion.
    v.push_back ({id (modeId + "Min"), minimum});
    return v;
}

// The mod wheel adds vibrato, up to `depth` %.
Values wheelVibrato (double depth, double rateHz)
{
    // A minimum of 0 means no vibrato with the wheel at rest, and `depth` is what the full wheel
    // reaches. For "Drawbar Organ", wheelVibrato (55.0, 6.5) expands to vibrato 55, vibratoRateHz
    // 6.5, vibratoModeOn 1, vibratoModeWheel 1 and vibratoModeMin 0. The badge is on the depth
    // alone; the rate stays the same wherever the wheel stands.
    return join ({{{"vibrato", depth}, {"vibratoRateHz", rateHz}}, badge ("vibratoMode", wheel, 0.0)});
}

// One step of the sequencer: semitones over the root, octave, velocity, length in steps.
Values seqStep (int step, int offset, int octave, int velocityValue, double length)
{
    // Steps count from 0, unlike operators, so a pattern with seqLength 8 uses the steps 0 to 7.
    // The builder describes a single step; the sound itself has to set seqOn, seqRateDivisionIndex
    // and seqLength.
    const std::string p = "seqStep" + std::to_string (step);
    // Offset and octave add up: seqStep (3, 7, -1, 90, 0.5) plays 7 - 12 = -5, five semitones
    // below the root. A length of 0.5 sounds for half the step and 1.0 fills it, whatever the
    // sequencer's rate. Rests are made by leaving the step out: "Dub Stab Seq" lists just the
    // steps 1, 3, 5 and 7 of its eight, which puts the stabs on the off-beats. There is no way to
    // ask for a silent step through this builder, since it writes Enabled = 1 in each call.
    return {{id (p + "Enabled"), 1.0},
            {id (p + "Offset"), (double)offset},
            {id (p + "Octave"), (double)octave},
            {id (p + "Velocity"), (double)velocityValue},
            {id (p + "Length"), length}};
}

// One step of the arpeggiator's pattern: held note number (1 the lowest, 0 a
// rest), octave, velocity, length in steps.
Values arpStep (int step, int note, int octave, int velocityValue, double length)
{
    // Counts from 0 like the sequencer's steps, while the notes inside a step count from 1.
    // "Octave Pattern Arp" is the sound that uses these steps, together with arpMode 8 and an
    // arpPatternLength of 8; the other arpeggios choose another arpMode and list no steps.
    const std::string p = "arpStep" + std::to_string (step);
    // The note is a position in the held chord, not an interval. With C, E and G held, arpStep (1,
    // 3, 1, 90, 0.5) picks the third note, G, and plays it an octave higher. Unlike a sequencer
    // step there is no Enabled pair, as note 0 already means a rest. The rest still takes its
    // place in the pattern, and its velocity and length are written although nothing sounds: see
    // arpStep (5, 0, 0, 100, 0.5).
    return {{id (p + "Note"), (double)note},
            {id (p + "Octave"), (double)octave},
            {id (p + "Velocity"), (double)velocityValue},
            {id (p + "Length"), length}};
}

// These are the values the operatorCount parameter takes for the two engines, not the number of
// operators: two is 0 and six is 2. Write the names in the tables, as a literal 2 would pick the
// six-operator engine. The four-operator sounds leave operatorCount out and rely on the default,
// which is why there is no third name.
constexpr double twoOperators = 0.0, sixOperators = 2.0;

// Unison detune and stereo width act only while their badge is on.
Values unison (double spread)
{
    // The badge is switched on without a source or a minimum, so this does not go through badge
    // (). Listing detuneSpread alone would leave the sound without its detune. unison (9.0) gives
    // detuneSpread 9 and detuneSpreadModeOn 1. The tables follow the same pattern by hand for the
    // effect mixes, where reverbMix, echoMix, phaserMix and flangerMix come with their own ModeOn
    // pair.
    return {{"detuneSpread", spread}, {"detuneSpreadModeOn", 1.0}};
}

// Separate from unison, so that a sound can have detuned voices without setting a width, as "Reed
// Organ" and "Tape Orbit" do. The sounds below that call this also call unison.
Values width (double amount)
{
    // width (60.0) gives stereoWidth 60 and stereoWidthModeOn 1. Keep the two pairs together when
    // changing this, because the amount has no effect while the switch is off.
    return {{"stereoWidth", amount}, {"stereoWidthModeOn", 1.0}};
}
} // namespace

// Builds the table on the first call and returns the same vector from then on. The first call has
// to come after this file's own constants are initialised, so not from the initialiser of a global
// in another file: noChain is a vector that may be filled at program start, and the sounds built
// before that would miss its three zeros.
const std::vector<FactorySound>& factorySoundsOrganToExperimental ()
{
    // An entry holds an identifier, a name, a category, a description, the joined parameter values
    // and a list of effects. Each effect starts with its slot number, from 1, and {} means none.
    // Effects can also come from the values: "Church Pipes" switches on reverbOn and leaves the
    // list empty, and "Alien Signal" combines echoOn with a listed effect. Give a copied entry a
    // new identifier, since the entries here have one each. Keep the description in step with the
    // values, as it names what pressure, slide and the wheel do in that sound.
    static const std::vector<FactorySound> sounds{
        //======================================================================
        // Organ
        {"034fe13a-367f-4026-a8f6-de59bac9884b",
         "Drawbar Organ",
         "Organ",
         "Six sine drawbars from the sub octave to the fourth harmonic through a slow rotary speaker; pressure "
         "pulls out the upper drawbars and the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -1.1}},
                {{"operatorCount", sixOperators}, {"sixOperatorAlgorithm", 32}, {"sixOperatorOutputGain", 0.1}},
                six (1, 0.5, 94, {99, 99, 99, 78}, {99, 99, 99, 0}),
                six (2, 1.0, 99, {99, 99, 99, 78}, {99, 99, 99, 0}),
                six (3, 1.5, 86, {99, 99, 99, 78}, {99, 99, 99, 0}),
                six (4, 2.0, 93, {99, 99, 99, 78}, {99, 99, 99, 0}),
                six (5, 3.0, 88, {99, 99, 99, 78}, {99, 99, 99, 0}),
                six (6, 4.0, 90, {99, 99, 99, 78}, {99, 99, 99, 0}),
                badge ("sixOperatorOp5OutputLevelMode", pressure, 80.0),
                badge ("sixOperatorOp6OutputLevelMode", pressure, 75.0),
                wheelVibrato (55.0, 6.5),
                {{"tone", 80.0}}}),
         {{1, "Rotary Speaker", "Dual Rotor", "Slow"}}},

        {"a0156882-5c8c-4fe7-9577-9e2bfe2a8c10",
         "Percussion Organ",
         "Organ",
         "A bright four-drawbar organ with a decaying third-harmonic click on every note and a scanner vibrato; "
         "the mod wheel deepens the vibrato.",
         join ({{{"instrumentLevelDb", -2.9}},
                noChain,
                outputs (true, true, true, true),
                op (1, 1.0, 100, 1.0, 1000, 100, 0.06),
                op (2, 2.0, 60, 1.0, 1000, 100, 0.06),
                op (3, 3.0, 100, 0.5, 320, 0, 0.06),
                op (4, 4.0, 45, 1.0, 1000, 100, 0.06),
                {{"tone", 85.0}},
                wheelVibrato (40.0, 6.8)}),
         {{1, "Scanner", "Scanner", "Gentle"}}},

        {"8e6083d2-6af1-4475-83c1-134dc70c9b37",
         "Reed Organ",
         "Organ",
         "A breathy harmonium of seven slightly beating reeds with a soft bellows attack; pressure swells the "
         "reeds brighter and the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", -2.4}},
                {{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 45, 1200, 90, 0.25),
                op (2, 1.0, 55, 60, 800, 75, 0.25),
                mod (1, 1, 22),
                unison (9.0),
                {{"tone", 68.0}, {"mod", 45.0}},
                badge ("modMode", pressure, 65.0),
                wheelVibrato (45.0, 5.5)}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"91d93a59-e595-49cb-b030-893824eddff1",
         "Church Pipes",
         "Organ",
         "Soft flue pipes in four footages, sixteen to two feet, speaking slowly into a stone room; the mod wheel "
         "opens the upper ranks.",
         join ({{{"instrumentLevelDb", -7.3}},
                noChain,
                outputs (true, true, true, true),
                op (1, 0.5, 70, 450, 1000, 100, 0.45),
                op (2, 1.0, 100, 380, 1000, 100, 0.45),
                op (3, 2.0, 55, 320, 1000, 100, 0.45),
                op (4, 4.0, 40, 280, 1000, 100, 0.45),
                badge ("op3LevelMode", wheel, 45.0),
                badge ("op4LevelMode", wheel, 25.0),
                {{"tone", 60.0}, {"reverbOn", 1.0},
                 {"reverbMixModeOn", 1.0}, {"reverbMix", 65.0}, {"reverbSize", 80.0}, {"reverbDecay", 1.6}}}),
         {}},

        //======================================================================
        // Percussion
        {"45593e14-5f6f-426a-a0b5-65f6a251a9c8",
         "Log Drum",
         "Percussion",
         "A hollow, woody slit drum with a short mallet knock in a small studio room.",
         join ({{{"instrumentLevelDb", -1.0}},
                {{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 0.5, 900, 0, 0.25),
                op (2, 3.0, 75, 0.5, 250, 0, 0.1),
                {{"tone", 70.0}, {"mod", 60.0}}}),
         {{1, "Reverb", "Hall", "Hall / Studio"}}},

        {"c1c60296-1203-4483-b8cc-8cfb5d396dda",
         "Snare Burst",
         "Percussion",
         "A tuned snare: a short drum body under a burst of noise from two operators modulating each other, through a "
         "spring reverb.",
         join ({noChain,
                op (1, 1.0, 100, 0.5, 320, 0, 0.12),
                op (2, 1.6, 55, 0.5, 110, 0, 0.1),
                op (3, 4.13, 100, 0.5, 230, 0, 0.1),
                op (4, 6.71, 100, 0.5, 230, 0, 0.1),
                mod (2, 1, 100),
                mod (3, 4, 100),
                mod (4, 3, 100),
                mod (3, 1, 100),
                {{"tone", 90.0}, {"mod", 40.0}, {"instrumentLevelDb", 2.0}}}),
         {{1, "Reverb", "Spring", "Spring / Character"}, {2, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"b4ec9890-0c8a-4d4c-8731-f23f5b0868ab",
         "Timbale",
         "Percussion",
         "A bright metal-shell timbale with a ringing skin, struck hard; pressure on the key brightens the strike "
         "and the mod wheel widens the overtones.",
         join ({{{"instrumentLevelDb", 1.8}},
                {{"operatorCount", sixOperators},
                 {"sixOperatorAlgorithm", 5},
                 {"sixOperatorFeedback", 3},
                 {"sixOperatorOutputGain", 0.25}},
                six (1, 1.0, 99, {80, 44, 99, 60}, {99, 0, 0, 0}),
                six (2, 1.41, 82, {99, 50, 99, 60}, {99, 0, 0, 0}),
                six (3, 1.59, 95, {80, 46, 99, 60}, {99, 0, 0, 0}),
                six (4, 3.73, 78, {99, 56, 99, 60}, {99, 0, 0, 0}),
                six (5, 2.14, 92, {80, 50, 99, 60}, {99, 0, 0, 0}),
                six (6, 5.19, 80, {99, 62, 99, 60}, {99, 0, 0, 0}),
                sixVelocity ({2, 4, 2, 4, 2, 4}),
                badge ("sixOperatorOp2OutputLevelMode", pressure, 85.0),
                badge ("sixOperatorOp6OutputLevelMode", wheel, 80.0)}),
         {}},

        {"20730c2d-b925-4793-8ae1-752a959abbad",
         "Wood Block",
         "Percussion",
         "A dry, pitched wood block: a short hollow knock with almost no ring.",
         join ({noChain,
                outputs (true, false, true, false),
                op (1, 1.0, 100, 0.5, 200, 0, 0.05),
                op (2, 3.52, 60, 0.5, 45, 0, 0.05),
                op (3, 2.71, 100, 0.5, 150, 0, 0.05),
                op (4, 5.43, 90, 0.5, 25, 0, 0.05),
                mod (2, 1, 100),
                mod (4, 3, 100),
                mod (4, 4, 70),
                {{"tone", 95.0}, {"instrumentLevelDb", 2.0}}}),
         {}},

        //======================================================================
        // Metallic
        {"53c0d947-4d19-4d75-b933-57f6ae3b6e6e",
         "Steel Plate",
         "Metallic",
         "A struck steel plate with clangorous, inharmonic partials and a long spring reverb; pressure brightens "
         "the clang and the mod wheel adds a high shimmer.",
         join ({{{"instrumentLevelDb", 1.8}},
                {{"operatorCount", sixOperators},
                 {"sixOperatorAlgorithm", 1},
                 {"sixOperatorFeedback", 4},
                 {"sixOperatorOutputGain", 0.2}},
                six (1, 1.0, 99, {99, 36, 99, 58}, {99, 0, 0, 0}),
                six (2, 3.14, 74, {99, 44, 99, 58}, {99, 0, 0, 0}),
                six (3, 1.007, 92, {99, 33, 99, 58}, {99, 0, 0, 0}),
                six (4, 2.76, 72, {99, 40, 99, 58}, {99, 0, 0, 0}),
                six (5, 5.43, 62, {99, 48, 99, 58}, {99, 0, 0, 0}),
                six (6, 7.1, 60, {99, 56, 99, 58}, {99, 0, 0, 0}),
                sixVelocity ({2, 4, 2, 4, 4, 4}),
                badge ("sixOperatorOp2OutputLevelMode", pressure, 85.0),
                badge ("sixOperatorOp6OutputLevelMode", wheel, 80.0),
                {}}),
         {{1, "Reverb", "Spring", "Spring / Long"}}},

        {"10463cd9-43c6-49b9-8806-c6f01c52879b",
         "Tam Tam",
         "Metallic",
         "A large gong whose clangour blooms after the strike and hums on; pressure makes it roar and the mod wheel adds "
         "clangour.",
         join ({{{"instrumentLevelDb", -7.1}},
                op (1, 1.0, 100, 40, 3500, 35, 0.55),
                op (2, 1.414, 60, 250, 2500, 40, 0.5),
                op (3, 2.83, 45, 400, 2000, 30, 0.5),
                op (4, 0.707, 30, 10, 1500, 20, 0.5),
                mod (4, 1, 60),
                mod (3, 3, 20),
                badge ("op2LevelMode", pressure, 70.0),
                badge ("modMode", wheel, 70.0),
                {{"tone", 75.0}, {"mod", 60.0}, {"reverbOn", 1.0},
                 {"reverbMixModeOn", 1.0}, {"reverbMix", 60.0}, {"reverbDecay", 1.4}}}),
         {}},

        {"eab43ca0-8c24-4869-a636-1f2686108b0f",
         "Anvil",
         "Metallic",
         "A hammer on an anvil: a hard, inharmonic clink that rings briefly.",
         join ({{{"instrumentLevelDb", -1.9}},
                {{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 3.0, 800, 0, 0.3),
                op (2, 3.77, 80, 0.5, 320, 0, 0.3),
                mod (1, 1, 5),
                {{"tone", 90.0}, {"mod", 70.0}}}),
         {}},

        {"ea9f3efa-69d6-4213-9b4c-21a6e347cd68",
         "Ring Wire",
         "Metallic",
         "A plucked steel wire through a ring modulator, glassy and detuned; pressure and slide drive the wire "
         "harder and the mod wheel brightens it.",
         join ({op (1, 1.0, 100, 0.5, 1900, 0, 0.4),
                op (2, 7.1, 42, 0.5, 1200, 15, 0.4),
                op (3, 2.0, 30, 0.5, 600, 0, 0.4),
                mod (3, 2, 0),
                mod (3, 1, 100),
                badge ("op2LevelMode", pressure | slide, 70.0),
                badge ("toneMode", wheel, 70.0),
                {{"tone", 90.0}}}),
         {{1, "Ring Mod", "Ring Mod", "Bright Bell"}}},

        //======================================================================
        // Digital
        {"9ac072c9-3ed4-454e-87d3-f851964feaac",
         "Pulse Byte",
         "Digital",
         "A gritty, bit-crushed pulse tone over a soft FM body in a spring reverb that carries its release; the "
         "mod wheel narrows the pulse and pressure opens the filter.",
         join ({{{"instrumentLevelDb", -12.4}},
                op (1, 1.0, 100, 1.0, 900, 80, 0.12),
                op (2, 2.0, 35, 1.0, 600, 45, 0.12),
                {{"pwm", 70.0}, {"tone", 85.0}, {"filterCutoff", 85.0}},
                badge ("pwmMode", wheel, 45.0),
                badge ("filterCutoffMode", pressure, 60.0)}),
         {{1, "Bitcrusher", "Digital Crusher", "3 Bit"}, {2, "Reverb", "Spring", "Spring / Character"}}},

        {"1ae44a68-d19f-4771-a6ec-b28a9af7c446",
         "Digital Choir",
         "Digital",
         "A synthetic choir of three formant pairs that breathes in slowly through a lush ensemble; velocity and "
         "pressure open the vowel and the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 1.4}},
                {{"operatorCount", sixOperators}, {"sixOperatorAlgorithm", 5}, {"sixOperatorOutputGain", 0.2}},
                six (1, 1.0, 99, {36, 40, 99, 62}, {99, 92, 92, 0}),
                six (2, 1.0, 66, {40, 40, 99, 62}, {99, 90, 90, 0}),
                six (3, 3.0, 82, {36, 40, 99, 62}, {99, 92, 92, 0}),
                six (4, 1.0, 55, {40, 40, 99, 62}, {99, 90, 90, 0}),
                six (5, 5.0, 74, {36, 40, 99, 62}, {99, 92, 92, 0}),
                six (6, 1.0, 48, {40, 40, 99, 62}, {99, 90, 90, 0}),
                sixVelocity ({3, 5, 3, 5, 3, 5}),
                {{"sixOperatorOp3Detune", 2.0}, {"sixOperatorOp5Detune", -2.0}},
                badge ("sixOperatorOp4OutputLevelMode", pressure, 85.0),
                wheelVibrato (50.0, 5.2)}),
         {{1, "Chorus", "Classic", "Lush Ensemble"}}},

        {"e899c658-49ca-4304-aff7-82f3ac790db0",
         "Phase Glass",
         "Digital",
         "A glassy digital keyboard of seven unison voices turning slowly through the phaser.",
         join ({{{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 1.0, 1400, 55, 0.3),
                op (2, 3.0, 40, 1.0, 900, 25, 0.3),
                unison (14.0),
                width (60.0),
                {{"tone", 80.0},
                 {"phaserOn", 1.0},
                 {"phaserMixModeOn", 1.0},
                 {"phaserMix", 45.0},
                 {"phaserRate", 0.3},
                 {"phaserDepth", 70.0},
                 {"instrumentLevelDb", 0.3}}}),
         {}},

        {"884f880c-25e1-4e73-b589-e60c99a8ea7b",
         "Alias Keys",
         "Digital",
         "Bright tine keys through a sample-rate reducer that folds aliases into the top, like an early digital sampler.",
         join ({{{"instrumentLevelDb", -2.4}},
                op (1, 1.0, 100, 0.5, 1900, 0, 0.2),
                op (2, 1.0, 55, 0.5, 600, 10, 0.2),
                op (3, 14.0, 22, 0.5, 90, 0, 0.1),
                mod (3, 2, 0),
                mod (3, 1, 100),
                {{"tone", 90.0}}}),
         {{1, "Sample Rate Reduction", "Clocked Resampler", "Bright Alias"}}},

        //======================================================================
        // FX
        {"34c6f7eb-8624-47e5-8080-2f3658149943",
         "Wind Tunnel",
         "FX",
         "Howling wind: the noise of a self-fed operator through a resonant filter that sweeps by itself; "
         "pressure pushes the gusts higher and the mod wheel sharpens the whistle.",
         join ({op (1, 1.0, 100, 900, 1000, 100, 1.2),
                op (3, 7.31, 100, 600, 1000, 100, 1.2),
                op (4, 11.97, 100, 600, 1000, 100, 1.2),
                noChain,
                mod (3, 4, 100),
                mod (4, 3, 100),
                mod (3, 1, 100),
                {{"mod", 70.0},
                 {"filterCutoff", 55.0},
                 {"filterResonance", 70.0},
                 {"lfoRatePercent", 22.0},
                 {"instrumentLevelDb", -14.3}},
                badge ("filterCutoffMode", lfo | pressure, 45.0),
                badge ("filterResonanceMode", wheel, 70.0)}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}, {2, "Reverb", "Shimmer", "Shimmer / Heaven"}}},

        {"61bb5beb-fcc9-43d8-ba3e-00922c755028",
         "Alien Signal",
         "FX",
         "A beeping, inharmonic transmission shifted upward and thrown back by the echo.",
         join ({{{"instrumentLevelDb", -1.8}},
                op (1, 1.0, 100, 1.0, 1200, 60, 0.3),
                op (2, 5.7, 45, 1.0, 800, 40, 0.3),
                op (3, 9.3, 30, 1.0, 500, 20, 0.3),
                {{"echoOn", 1.0},
                 {"echoMixModeOn", 1.0}, {"echoMix", 30.0}, {"echoTimeMs", 180.0}, {"echoFeedback", 40.0}}}),
         {{1, "Frequency Shifter", "Classic", "Wide Up"}}},

        {"2a30e31f-1584-463c-91f9-272f11df310e",
         "Doppler Pass",
         "FX",
         "A bright buzzing object flying past the listener, pitch bending as it crosses.",
         join ({{{"instrumentLevelDb", -3.7}},
                op (1, 1.0, 100, 20, 1000, 100, 0.5),
                op (2, 1.0, 65, 20, 1000, 80, 0.5),
                mod (2, 2, 5),
                {{"tone", 85.0}}}),
         {{1, "Doppler Orbit", "Linear Pass", "Flyby Cross"}}},

        {"7eb6875e-cd76-4e27-a7c3-d83717ffebdb",
         "Pitch Dust",
         "FX",
         "A glassy tone scattered into drifting, pitched grains.",
         join ({{{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 5.0, 1500, 85, 2.0),
                op (2, 4.0, 30, 5.0, 1000, 30, 2.0),
                unison (10.0),
                {{"instrumentLevelDb", -1.0}}}),
         {{1, "Creative", "Granular Motion", "Pitch Dust"}}},

        //======================================================================
        // Sequence: the newest held key is the root of the step pattern.
        {"56901e5f-ce32-42d5-a609-16ab08f36e87",
         "Octave Bass Seq",
         "Sequence",
         "A driving sixteenth-note bass line jumping between octaves; pressure opens the filter and the mod wheel "
         "adds bite.",
         join ({{{"instrumentLevelDb", -3.5}},
                op (1, 1.0, 100, 35.0, 380, 25, 0.06),
                op (2, 2.0, 65, 0.5, 160, 10, 0.06),
                {{"tone", 70.0},
                 {"filterCutoff", 70.0},
                 {"filterResonance", 30.0},
                 {"seqOn", 1.0},
                 {"seqRateDivisionIndex", 2},
                 {"seqLength", 8}},
                badge ("filterCutoffMode", pressure, 70.0),
                badge ("modMode", wheel, 70.0),
                seqStep (0, 0, -1, 120, 0.5),
                seqStep (1, 0, 0, 90, 0.5),
                seqStep (2, 0, -1, 100, 0.5),
                seqStep (3, 7, -1, 90, 0.5),
                seqStep (4, 0, 0, 110, 0.5),
                seqStep (5, 10, -1, 90, 0.5),
                seqStep (6, 0, -1, 100, 0.5),
                seqStep (7, 3, 0, 95, 0.5)}),
         {}},

        {"410c074b-298a-4a9d-804d-0bee698ca885",
         "Glass Steps",
         "Sequence",
         "A triplet bell figure climbing a minor chord through a repeating echo.",
         join ({{{"instrumentLevelDb", 2.0}},
                {{"operatorCount", sixOperators}, {"sixOperatorAlgorithm", 5}, {"sixOperatorOutputGain", 0.2}},
                six (1, 1.0, 99, {85, 46, 99, 60}, {99, 0, 0, 0}),
                six (2, 3.5, 70, {99, 52, 99, 60}, {99, 0, 0, 0}),
                six (3, 2.0, 80, {85, 50, 99, 60}, {99, 0, 0, 0}),
                six (4, 7.0, 54, {99, 60, 99, 60}, {99, 0, 0, 0}),
                sixVelocity ({2, 3, 2, 3}),
                {{"seqOn", 1.0},
                 {"seqRateDivisionIndex", 1},
                 {"seqLength", 6},
                 {"echoOn", 1.0},
                 {"echoMixModeOn", 1.0},
                 {"echoMix", 25.0},
                 {"echoTimeMs", 250.0},
                 {"echoFeedback", 30.0}},
                seqStep (0, 0, 0, 110, 0.8),
                seqStep (1, 3, 0, 90, 0.8),
                seqStep (2, 7, 0, 95, 0.8),
                seqStep (3, 10, 0, 90, 0.8),
                seqStep (4, 0, 1, 105, 0.8),
                seqStep (5, 7, 0, 85, 0.8)}),
         {}},

        {"222afeb9-0ea7-4510-9571-2ed1c04fa435",
         "Dub Stab Seq",
         "Sequence",
         "Off-beat organ-like stabs in a repeating echo, low and dark.",
         join ({{{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 12.0, 1400, 70, 0.08),
                op (2, 2.0, 45, 0.5, 200, 0, 0.08),
                {{"tone", 95.0},
                 {"instrumentLevelDb", 2.0},
                 {"seqOn", 1.0},
                 {"seqRateDivisionIndex", 5},
                 {"seqLength", 8}},
                seqStep (1, 0, 0, 110, 0.6),
                seqStep (3, 0, 0, 100, 0.6),
                seqStep (5, 3, 0, 105, 0.6),
                seqStep (7, 0, 0, 95, 0.6)}),
         {{1, "Delay", "Classic", "Delay"}}},

        {"ac714098-d167-4995-9b35-0097bfebf685",
         "Acid Steps",
         "Sequence",
         "A squelchy, resonant sixteenth-note line with accents and slides of gate; pressure and slide open the "
         "filter and the mod wheel drives it.",
         join ({{{"instrumentLevelDb", -3.5}},
                op (1, 1.0, 100, 10.0, 300, 40, 0.05),
                op (2, 1.0, 80, 0.5, 200, 30, 0.05),
                mod (2, 2, 15),
                {{"filterCutoff", 60.0},
                 {"filterResonance", 75.0},
                 {"drive", 30.0},
                 {"seqOn", 1.0},
                 {"seqRateDivisionIndex", 2},
                 {"seqLength", 8}},
                badge ("filterCutoffMode", pressure | slide, 65.0),
                badge ("driveMode", wheel, 30.0),
                seqStep (0, 0, 0, 127, 0.5),
                seqStep (1, 0, 0, 80, 0.5),
                seqStep (2, 3, 0, 90, 1.0),
                seqStep (4, 0, 1, 120, 0.5),
                seqStep (5, 10, 0, 80, 0.5),
                seqStep (6, 0, 0, 100, 0.5),
                seqStep (7, 7, 0, 110, 1.0)}),
         {}},

        //======================================================================
        // Arp: the arpeggiator plays the held chord.
        {"0dc61c02-48e2-4c36-8285-d30a076fa7d4",
         "Up Pluck Arp",
         "Arp",
         "A bright plucked synth running up the held chord in eighth notes over a ping-pong echo; pressure "
         "brightens the pluck.",
         join ({op (1, 1.0, 100, 4.0, 450, 0, 0.15),
                op (2, 2.0, 50, 0.5, 180, 0, 0.15),
                {{"arpOn", 1.0}, {"arpMode", 0}, {"arpRatePercent", 40.0}, {"instrumentLevelDb", 2.0}},
                badge ("op2LevelMode", pressure, 70.0)}),
         {{1, "Delay", "Classic", "Ping Pong"}}},

        {"f2ca7f6d-3b0a-4d61-b100-8a7e6ce9d76c",
         "Bell Arp",
         "Arp",
         "Clear FM bells running up and down the chord in sixteenths; the mod wheel adds vibrato.",
         join ({{{"instrumentLevelDb", 2.0}},
                {{"operatorCount", sixOperators},
                 {"sixOperatorAlgorithm", 5},
                 {"sixOperatorOutputGain", 0.228},
                 {"arpOn", 1.0},
                 {"arpMode", 4},
                 {"arpRatePercent", 10.0}},
                six (1, 1.0, 99, {62, 50, 99, 48}, {99, 0, 0, 0}),
                six (2, 3.5, 74, {99, 56, 99, 48}, {99, 0, 0, 0}),
                six (3, 2.0, 84, {62, 52, 99, 48}, {99, 0, 0, 0}),
                six (4, 5.0, 52, {99, 60, 99, 48}, {99, 0, 0, 0}),
                sixVelocity ({2, 3, 2, 3}),
                wheelVibrato (40.0, 5.5)}),
         {{1, "Reverb", "Hall", "Hall / Studio"}}},

        {"1994aa70-9a77-49d9-99a6-b781edb18584",
         "Random Glass Arp",
         "Arp",
         "Glassy unison plucks in random order across the chord in eighth-note triplets, spread wide.",
         join ({{{"instrumentLevelDb", -1.8}},
                {{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 0.5, 600, 0, 0.2),
                op (2, 5.0, 30, 0.5, 300, 0, 0.2),
                unison (12.0),
                width (80.0),
                {{"arpOn", 1.0},
                 {"arpMode", 7},
                 {"arpRatePercent", 30.0}}}),
         {{1, "Reverb", "Hall", "Hall / Long Wash"}}},

        {"28529859-77ea-4261-b814-d7b0f2979f38",
         "Octave Pattern Arp",
         "Arp",
         "A sixteenth-note pattern over the chord's notes with rests, leaping up an octave on the off-beats; pressure "
         "adds "
         "growl.",
         join ({op (1, 1.0, 100, 4.0, 350, 20, 0.1),
                op (2, 1.0, 60, 0.5, 250, 20, 0.1),
                mod (2, 2, 25),
                {{"arpOn", 1.0},
                 {"arpMode", 8},
                 {"arpRatePercent", 10.0},
                 {"arpPatternLength", 8},
                 {"filterCutoff", 75.0},
                 {"instrumentLevelDb", 2.0}},
                badge ("modMode", pressure, 70.0),
                arpStep (0, 1, 0, 120, 0.5),
                arpStep (1, 3, 1, 90, 0.5),
                arpStep (2, 2, 0, 100, 0.5),
                arpStep (3, 1, 1, 90, 0.5),
                arpStep (4, 3, 0, 115, 0.5),
                arpStep (5, 0, 0, 100, 0.5),
                arpStep (6, 2, 1, 95, 0.5),
                arpStep (7, 1, 0, 85, 0.5)}),
         {}},

        //======================================================================
        // Matrix: routings beyond the fixed algorithms.
        {"2f4c49f8-4df1-4f9a-a2da-9d6f14d33e25",
         "Ring Cycle",
         "Matrix",
         "Three operators modulating one another in a closed loop, a growl that settles into a rounder tone as the "
         "loop fades; pressure deepens the loop and the mod wheel feeds it harder.",
         join ({{{"instrumentLevelDb", -9.1}},
                noChain,
                outputs (true, false, false, true),
                op (1, 1.0, 100, 5.0, 1500, 80, 0.3),
                op (2, 2.0, 50, 5.0, 1200, 60, 0.3),
                op (3, 3.0, 45, 5.0, 700, 15, 0.3),
                op (4, 0.5, 60, 5.0, 1500, 80, 0.3),
                mod (1, 2, 35),
                mod (2, 3, 40),
                mod (3, 1, 50),
                mod (2, 1, 40),
                badge ("op3ModOp1Mode", pressure, 60.0),
                badge ("modMode", wheel, 70.0),
                {{"mod", 60.0}, {"tone", 70.0}}}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"3a6804f7-94c4-44ab-b20d-a0b4ff1a32f8",
         "Cross Feed Six",
         "Matrix",
         "Six operators in a hand-made web where the two carriers feed each other back, a reedy, stereo-detuned "
         "tone; pressure deepens the cross-feed and the mod wheel brightens the top.",
         join ({{{"instrumentLevelDb", 2.0}},
                {{"operatorCount", sixOperators},
                 {"sixOperatorRoutingCustom", 1},
                 {"sixOperatorOutputGain", 0.226},
                 {"sixOperatorOp1Output", 1},
                 {"sixOperatorOp4Output", 1},
                 {"sixOperatorOp2ModOp1", 60},
                 {"sixOperatorOp3ModOp2", 45},
                 {"sixOperatorOp1ModOp4", 25},
                 {"sixOperatorOp4ModOp1", 20},
                 {"sixOperatorOp5ModOp4", 50},
                 {"sixOperatorOp6ModOp5", 40},
                 {"sixOperatorOp6ModOp6", 30}},
                six (1, 1.0, 99, {80, 40, 99, 60}, {99, 90, 90, 0}),
                six (2, 3.0, 80, {80, 40, 99, 60}, {99, 85, 85, 0}),
                six (3, 1.0, 70, {80, 40, 99, 60}, {99, 80, 80, 0}),
                six (4, 1.0, 95, {80, 40, 99, 60}, {99, 90, 90, 0}),
                six (5, 3.0, 86, {80, 40, 99, 60}, {99, 82, 82, 0}),
                six (6, 5.0, 76, {80, 40, 99, 60}, {99, 80, 80, 0}),
                {{"sixOperatorOp4Detune", 3.0}, {"sixOperatorOp1Detune", -3.0}},
                sixVelocity ({3, 5, 5, 3, 5, 5}),
                unison (12.0),
                width (70.0),
                badge ("sixOperatorOp1ModOp4Mode", pressure, 50.0),
                badge ("sixOperatorOp6OutputLevelMode", wheel, 80.0)}),
         {{1, "Stereo Width", "M/S Width", "Wide"}, {2, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"96cccba5-b50b-4316-904c-28753f0f30a9",
         "Twin Loop",
         "Matrix",
         "Two operators modulating each other in a loop across seven unison voices, a raw, buzzing tone swept by a "
         "slow "
         "flanger.",
         join ({{{"operatorCount", twoOperators},
                 {"twoOperatorRoutingCustom", 1},
                 {"twoOperatorOp1Output", 1},
                 {"twoOperatorOp2Output", 1},
                 {"twoOperatorOp2ModOp1", 55},
                 {"twoOperatorOp1ModOp2", 35}},
                op (1, 1.0, 100, 2.0, 1200, 70, 0.25),
                op (2, 1.5, 70, 2.0, 1200, 60, 0.25),
                unison (20.0),
                {{"tone", 65.0},
                 {"flangerOn", 1.0},
                 {"flangerMixModeOn", 1.0},
                 {"flangerMix", 40.0},
                 {"flangerRate", 0.12},
                 {"flangerDepth", 75.0}}}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"736b984b-6522-487b-b1be-ad24903c0bd1",
         "Feedback Web",
         "Matrix",
         "A warm, shifting unison tone that swells in, all four operators feeding one another lightly; slide "
         "thickens the web and the mod wheel adds vibrato.",
         join ({outputs (true, true, false, false),
                op (1, 1.0, 100, 350, 2000, 80, 0.6),
                op (2, 1.002, 80, 350, 2000, 80, 0.6),
                op (3, 2.0, 45, 350, 1500, 60, 0.6),
                op (4, 3.0, 30, 350, 1500, 50, 0.6),
                mod (2, 1, 20),
                mod (1, 2, 20),
                mod (3, 2, 40),
                mod (4, 3, 40),
                mod (3, 1, 30),
                mod (4, 1, 15),
                mod (1, 4, 10),
                badge ("op3ModOp2Mode", slide, 50.0),
                wheelVibrato (50.0, 5.0),
                unison (25.0),
                width (50.0),
                {{"tone", 28.0}, {"instrumentLevelDb", -8.7}}}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        //======================================================================
        // Experimental
        {"5a046154-9fd7-45ac-b4ab-15e34fe24a89",
         "Chaos Engine",
         "Experimental",
         "Two operators locked in a loop past stability, a crackling, pitched chaos that the filter tames; pressure "
         "opens the filter and the mod wheel pushes the chaos.",
         join ({noChain,
                op (1, 1.0, 100, 10, 1500, 70, 0.5),
                op (2, 1.0, 90, 10, 1500, 70, 0.5),
                op (3, 1.5, 90, 10, 1500, 70, 0.5),
                mod (2, 1, 70),
                mod (2, 3, 100),
                mod (3, 2, 90),
                {{"filterCutoff", 60.0}, {"filterResonance", 40.0}, {"instrumentLevelDb", -8.7}},
                badge ("filterCutoffMode", pressure, 60.0),
                badge ("op3ModOp2Mode", wheel, 50.0)}),
         {{1, "Parametric EQ", "Minimum-Phase IIR", "Tight Low"}}},

        {"693b4cb8-f597-4688-b5c8-cec9b2705dc8",
         "Living Spectrum",
         "Experimental",
         "A slow organ-like chord whose partials wander and flicker through a spectral animator.",
         join ({op (1, 1.0, 100, 480, 2000, 90, 0.8),
                op (2, 2.0, 35, 480, 2000, 70, 0.8),
                {{"op1Drift", 30.0}, {"op2Drift", 50.0}, {"instrumentLevelDb", -15.3}}}),
         {{1, "Creative", "Spectral Animator", "Living Spectrum"}}},

        {"fbea5136-d6c9-46d2-b8e2-c5a65b59108d",
         "Fixed Drone",
         "Experimental",
         "Fixed-pitch operators that stay put whatever key is played, so each chord note beats against one metallic "
         "drone; velocity brightens the keyed notes, pressure roughens the drone and the mod wheel deepens the beating.",
         join ({{{"instrumentLevelDb", 1.7}},
                {{"operatorCount", sixOperators},
                 {"sixOperatorAlgorithm", 5},
                 {"sixOperatorOutputGain", 0.12},
                 {"sixOperatorOp5Fixed", 1},
                 {"sixOperatorOp5FixedHz", 110.0},
                 {"sixOperatorOp6Fixed", 1},
                 {"sixOperatorOp6FixedHz", 277.0}},
                six (1, 1.0, 99, {60, 40, 99, 60}, {99, 92, 92, 0}),
                six (2, 1.0, 72, {60, 40, 99, 60}, {99, 90, 90, 0}),
                six (3, 2.0, 85, {60, 40, 99, 60}, {99, 92, 92, 0}),
                six (4, 1.0, 62, {60, 40, 99, 60}, {99, 90, 90, 0}),
                six (5, 0.5, 90, {60, 40, 99, 60}, {99, 92, 92, 0}),
                six (6, 1.0, 70, {60, 40, 99, 60}, {99, 90, 90, 0}),
                sixVelocity ({3, 5, 3, 5, 0, 0}),
                badge ("sixOperatorOp6OutputLevelMode", pressure, 85.0),
                badge ("sixOperatorOp2OutputLevelMode", wheel, 85.0)}),
         {}},

        {"2a1a9c6a-679a-4a5a-abbe-b6c22c2b501a",
         "Tape Orbit",
         "Experimental",
         "A hazy chord in a multi-tap echo that circles the listener at random.",
         join ({{{"instrumentLevelDb", 2.0}},
                {{"operatorCount", twoOperators}},
                op (1, 1.0, 100, 120, 2000, 90, 0.6),
                op (2, 2.0, 20, 120, 1500, 50, 0.6),
                unison (18.0),
                {{"tone", 30.0}}}),
         {{1, "Doppler Orbit", "Linear Pass", "Random Organic"}, {2, "Delay", "Classic", "Multi Tap"}}},
    };
    // The vector is static, so the reference stays valid after the return, and being const it is
    // not resized, so references to single sounds hold as well. The language runs the initialiser
    // once, even if several threads make the first call together. That also covers the pool in id
    // (), which has no lock of its own: the builders that add to it are called from this
    // initialiser and from one another, not after the table is finished.
    return sounds;
}
} // namespace kelvo::factory
