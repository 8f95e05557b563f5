/*
 * Supplies the factory rows of the phaser, flanger, chorus, doubler, rotary speaker and ring
 * modulator, one function per type. The first call of a function builds all its lists as static
 * constants, whichever Device was asked for; later calls just copy one of them through forDevice.
 * The order of the pointers handed to forDevice is therefore the Device numbering, and a negative
 * or too large device gives an empty list. A key that a list's header leaves out is not set by its
 * rows, so its value has to come from the step that completes them.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

namespace kelvo
{
using namespace presetrows;

// One list per Device, rows with mode -1. Each Device's rows hold the position
// of the algorithm named like the Device on the type's "Algorithm" knob: the
// effect card reads the Device back from that knob.
// clang-format off

// Keys: Mix, A "Rate", B "Depth", C "Feedback", D "Stages" (4, 6, 8, 10),
// E "Center", F "Stereo", G "Algorithm", H "Character", I "Motion".
std::vector<EffectFactoryPreset> phaserFactoryPresets (int device)
{
    // G is 0 in every row, the first position of the algorithm knob. The stage counts sit at 0,
    // 33.3, 66.7 and 100 on D, so the 67 of "Eight Stage" lands on 8 and the 33 of "Six Stage" on
    // 6.
    static const List classic = build ({"Mix", "A", "B", "C", "D", "E", "F", "G"}, {
        {"Gentle", {28, 12, 32, 8, 33, 55, 45, 0}},
        {"Four Stage", {35, 22, 55, 20, 0, 50, 50, 0}},
        {"Six Stage", {38, 22, 60, 30, 33, 52, 50, 0}},
        {"Eight Stage", {40, 22, 64, 36, 67, 54, 52, 0}},
        {"Ten Stage", {42, 22, 68, 42, 100, 55, 54, 0}},
        {"Slow", {42, 6, 75, 40, 67, 50, 55, 0}},
        {"Wide", {42, 24, 62, 34, 67, 55, 100, 0}},
        {"Low Center", {40, 20, 66, 40, 67, 22, 50, 0}},
        {"High Center", {40, 20, 66, 40, 67, 82, 50, 0}},
        {"Resonant", {55, 35, 82, 72, 100, 58, 72, 0}},
    });
    // G is four sevenths of 100, so this list is Device 1 but algorithm position 4. A row with
    // another G would show up on the card as a different Device. Mix is not in the header, so
    // these rows carry no mix of their own.
    static const List vibe = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Gentle", {12, 35, 8, 0, 45, 45, 57.1429f, 35, 25}},
        {"Classic", {24, 55, 18, 0, 48, 52, 57.1429f, 50, 45}},
        {"Throb", {36, 78, 30, 0, 42, 58, 57.1429f, 70, 60}},
        {"Slow", {6, 60, 14, 0, 45, 50, 57.1429f, 45, 30}},
        {"Wide", {22, 58, 18, 0, 48, 100, 57.1429f, 50, 45}},
        {"Dark", {20, 55, 16, 0, 26, 50, 57.1429f, 40, 40}},
        {"Bright", {24, 52, 20, 0, 72, 55, 57.1429f, 58, 45}},
        {"Deep", {18, 88, 36, 0, 44, 60, 57.1429f, 65, 55}},
        {"Fast", {70, 48, 14, 0, 48, 55, 57.1429f, 55, 70}},
        {"Psyche", {42, 96, 62, 0, 45, 80, 57.1429f, 100, 100}},
    });
    // G is five sevenths of 100. H gives the direction: "Up" and "Down" are equal in every cell
    // but H, 100 against 0, and so are the "Slow Up" and "Rise" pairs. Change both rows of a pair
    // together to keep them mirrored.
    static const List barberpole = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Up", {16, 55, 20, 0, 55, 60, 71.4286f, 100, 55}},
        {"Down", {16, 55, 20, 0, 55, 60, 71.4286f, 0, 55}},
        {"Slow Up", {5, 60, 24, 0, 55, 62, 71.4286f, 100, 45}},
        {"Slow Down", {5, 60, 24, 0, 55, 62, 71.4286f, 0, 45}},
        {"Wide", {16, 58, 22, 0, 55, 100, 71.4286f, 100, 55}},
        {"Dark", {14, 56, 24, 0, 30, 58, 71.4286f, 0, 50}},
        {"Bright", {16, 56, 22, 0, 78, 60, 71.4286f, 100, 55}},
        {"Resonant", {18, 70, 68, 0, 58, 64, 71.4286f, 100, 62}},
        {"Rise", {22, 92, 72, 0, 60, 100, 71.4286f, 100, 100}},
        {"Fall", {22, 92, 72, 0, 60, 100, 71.4286f, 0, 100}},
    });
    // G is six sevenths of 100. "Ah" and "Ee" share every cell but E and H, 35 and 20 against 75
    // and 80, so those two knobs alone make the two vowels differ.
    static const List formant = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Soft", {12, 38, 12, 0, 50, 50, 85.7143f, 30, 50}},
        {"Vocal", {18, 55, 28, 0, 55, 55, 85.7143f, 50, 55}},
        {"Wide", {16, 52, 24, 0, 52, 100, 85.7143f, 45, 55}},
        {"Ah", {14, 60, 32, 0, 35, 55, 85.7143f, 20, 45}},
        {"Ee", {14, 60, 32, 0, 75, 55, 85.7143f, 80, 45}},
        {"Dark", {12, 50, 26, 0, 28, 52, 85.7143f, 35, 50}},
        {"Cross", {20, 58, 30, 0, 52, 80, 85.7143f, 55, 60}},
        {"Skew", {18, 56, 34, 0, 60, 62, 85.7143f, 72, 58}},
        {"Motion", {32, 62, 30, 0, 52, 64, 85.7143f, 55, 90}},
        {"Alien", {55, 98, 78, 0, 52, 100, 85.7143f, 100, 100}},
    });
    // Device 0 is classic, 1 vibe, 2 barberpole and 3 formant. A list put in between would
    // renumber the ones after it, so a new one belongs at the end.
    return forDevice ({&classic, &vibe, &barberpole, &formant}, device);
}

// Keys: Mix, A "Rate", B "Depth", C "Feedback", D "Manual", E "Stereo",
// F "Shape" (Sine, Triangle), G "Damping", H "Algorithm", I "Character", J "Motion".
std::vector<EffectFactoryPreset> flangerFactoryPresets (int device)
{
    // The algorithm is on H in this type, not on G as in the phaser, so rows cannot be copied
    // between the two. F holds one end or the other, 0 for Sine and 100 for Triangle, which
    // "Triangle" and "Maximum" use.
    static const List classic = build ({"Mix", "A", "B", "C", "D", "E", "F", "G", "H"}, {
        {"Subtle", {25, 15, 30, 50, 18, 55, 0, 18, 0}},
        {"Jet", {55, 10, 85, 82, 30, 70, 0, 20, 0}},
        {"Negative", {45, 18, 70, 28, 24, 60, 0, 25, 0}},
        {"Wide", {40, 20, 60, 55, 22, 100, 0, 22, 0}},
        {"Slow", {38, 6, 72, 60, 26, 65, 0, 20, 0}},
        {"Fast", {36, 62, 45, 45, 16, 60, 0, 24, 0}},
        {"Triangle", {42, 22, 65, 58, 20, 62, 100, 22, 0}},
        {"Dark", {40, 16, 60, 62, 28, 58, 0, 72, 0}},
        {"Resonant", {50, 18, 70, 90, 20, 62, 0, 30, 0}},
        {"Maximum", {72, 48, 100, 95, 35, 100, 100, 45, 0}},
    });
    static const List throughZero = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {
        {"Gentle", {18, 55, 50, 35, 55, 0, 18, 16.6667f, 0, 35}},
        {"Deep", {14, 85, 62, 40, 62, 0, 22, 16.6667f, 100, 45}},
        {"Inverted", {16, 70, 40, 38, 60, 0, 20, 16.6667f, 100, 40}},
        {"Stereo", {20, 65, 55, 36, 100, 0, 20, 16.6667f, 0, 42}},
        {"Slow", {6, 75, 60, 42, 65, 0, 24, 16.6667f, 100, 30}},
        {"Fast", {58, 50, 48, 34, 58, 0, 18, 16.6667f, 0, 60}},
        {"Resonant", {18, 72, 86, 45, 60, 0, 28, 16.6667f, 100, 48}},
        {"Negative", {20, 68, 22, 38, 60, 0, 22, 16.6667f, 0, 40}},
        {"Jet", {10, 90, 82, 48, 70, 0, 30, 16.6667f, 100, 55}},
        {"Abyss", {12, 100, 90, 50, 100, 0, 42, 16.6667f, 100, 100}},
    });
    // H is two sixths of 100, position 2. "Wow" and "Flutter" both raise J, to 80 and 90, and
    // differ most in the rate: A is 12 in the first and 48 in the second.
    static const List tape = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {
        {"Soft", {18, 42, 55, 38, 55, 0, 28, 33.3333f, 35, 28}},
        {"Reel", {22, 55, 60, 42, 60, 0, 32, 33.3333f, 45, 35}},
        {"Wide", {20, 52, 58, 40, 100, 0, 30, 33.3333f, 40, 38}},
        {"Wow", {12, 60, 56, 44, 62, 0, 34, 33.3333f, 50, 80}},
        {"Flutter", {48, 40, 52, 36, 58, 0, 30, 33.3333f, 45, 90}},
        {"Old Tape", {24, 58, 62, 46, 60, 0, 62, 33.3333f, 80, 55}},
        {"Negative", {20, 60, 28, 40, 60, 0, 32, 33.3333f, 40, 40}},
        {"Jet", {10, 85, 80, 48, 68, 0, 36, 33.3333f, 50, 45}},
        {"Dream", {14, 70, 66, 50, 88, 0, 48, 33.3333f, 60, 65}},
        {"Breakdown", {42, 88, 82, 55, 100, 0, 68, 33.3333f, 95, 100}},
    });
    static const List barberpole = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {
        {"Endless Up", {18, 58, 55, 25, 65, 0, 20, 66.6667f, 100, 55}},
        {"Endless Down", {18, 58, 55, 25, 65, 0, 20, 66.6667f, 0, 55}},
        {"Slow Rise", {6, 62, 58, 28, 68, 0, 22, 66.6667f, 100, 45}},
        {"Slow Fall", {6, 62, 58, 28, 68, 0, 22, 66.6667f, 0, 45}},
        {"Wide", {16, 60, 54, 26, 100, 0, 20, 66.6667f, 100, 58}},
        {"Dark", {14, 56, 52, 30, 62, 0, 70, 66.6667f, 0, 50}},
        {"Metallic", {22, 70, 84, 24, 66, 0, 16, 66.6667f, 100, 62}},
        {"Negative", {16, 60, 22, 26, 64, 0, 24, 66.6667f, 0, 52}},
        {"Jet", {10, 88, 80, 32, 72, 0, 28, 66.6667f, 100, 60}},
        {"Infinite Fall", {10, 100, 88, 34, 100, 0, 42, 66.6667f, 0, 100}},
    });
    // H is five sixths of 100, position 5 for Device 4. F is 0 except in "Triangle" and "Machine",
    // where 100 chooses the Triangle shape.
    static const List multiTap = build ({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {
        {"Soft", {18, 42, 50, 25, 65, 0, 20, 83.3333f, 35, 42}},
        {"Wide", {20, 50, 52, 28, 100, 0, 22, 83.3333f, 40, 48}},
        {"Dense", {24, 64, 62, 32, 70, 0, 26, 83.3333f, 70, 55}},
        {"Slow", {6, 58, 56, 30, 68, 0, 24, 83.3333f, 45, 38}},
        {"Fast", {55, 40, 48, 24, 62, 0, 20, 83.3333f, 40, 70}},
        {"Metallic", {22, 62, 82, 20, 66, 0, 14, 83.3333f, 80, 50}},
        {"Triangle", {20, 55, 54, 28, 66, 100, 22, 83.3333f, 50, 48}},
        {"Negative", {20, 56, 25, 28, 64, 0, 24, 83.3333f, 45, 46}},
        {"Jet", {10, 86, 80, 34, 70, 0, 30, 83.3333f, 60, 55}},
        {"Machine", {55, 90, 88, 38, 100, 100, 45, 83.3333f, 100, 100}},
    });
    // The index is the Device, not the algorithm position. The two agree for 0 to 2 and then part,
    // so passing a position of 4 for the barberpole would return the multi-tap list.
    return forDevice ({&classic, &throughZero, &tape, &barberpole, &multiTap}, device);
}

// Keys: Mix, A "Rate", B "Depth", C "Voices", D "Base Dly", E "St Spread",
// F "Vc Spread", G "Rate Spr", H "Shape" (Sine, Triangle), I "Algorithm".
std::vector<EffectFactoryPreset> chorusFactoryPresets (int device)
{
    static const List classic = build ({"Mix", "A", "B", "C", "D", "E", "H", "I"}, {
        {"Subtle", {25, 18, 20, 35, 55, 85, 0, 0}},
        {"Warm", {32, 22, 38, 45, 62, 80, 0, 0}},
        {"Wide", {36, 26, 40, 48, 58, 100, 0, 0}},
        {"Slow", {35, 8, 45, 40, 60, 82, 0, 0}},
        {"Fast", {30, 62, 26, 38, 50, 80, 0, 0}},
        {"Deep", {42, 24, 78, 55, 70, 88, 0, 0}},
        {"Triangle", {34, 28, 42, 42, 58, 84, 100, 0}},
        {"Dark", {34, 20, 36, 46, 82, 78, 0, 0}},
        {"Air", {30, 34, 30, 52, 40, 96, 0, 0}},
        {"Extreme", {60, 55, 100, 72, 100, 92, 100, 0}},
    });
    static const List ensemble = build ({"Mix", "A", "B", "C", "E", "I"}, {
        {"Gentle Warble", {25, 15, 25, absent, absent, 33.333332f}},
        {"Subtle Shimmer", {28, 30, 18, absent, absent, 33.333332f}},
        {"Vintage Rack", {35, 22, 40, absent, absent, 33.333332f}},
        {"Slow Detune", {32, 6, 45, absent, absent, 33.333332f}},
        {"Bright Sparkle", {30, 42, 30, absent, absent, 33.333332f}},
        {"Wide Stereo", {40, 20, 45, absent, 100, 33.333332f}},
        {"80s Chorus", {42, 28, 55, 65, absent, 33.333332f}},
        {"Thick Doubling", {45, 12, 60, 90, absent, 33.333332f}},
        {"Lush Ensemble", {50, 24, 70, 80, 90, 33.333332f}},
        {"Deep Ensemble", {60, 28, 85, 100, 95, 33.333332f}},
    });
    static const List vintageBbd = build ({"Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I"}, {
        {"Gentle", {28, 20, 28, 42, 100, 38, 14, 50, 0, 50}},
        {"Warm Poly", {34, 24, 40, 48, 100, 46, 22, 52, 0, 50}},
        {"Dark Vintage", {36, 22, 44, 70, 100, 42, 20, 48, 0, 50}},
        {"Bright 80s", {34, 30, 42, 24, 100, 52, 26, 54, 0, 50}},
        {"Slow Deep", {40, 8, 70, 50, 100, 56, 30, 44, 0, 50}},
        {"Driven", {42, 26, 52, 60, 100, 48, 36, 58, 0, 50}},
        {"Asymmetric", {36, 28, 46, 46, 100, 64, 40, 72, 0, 50}},
        {"Triangle", {36, 26, 46, 48, 100, 46, 24, 52, 100, 50}},
        {"Fast Vibrato", {45, 70, 36, 40, 100, 40, 18, 60, 0, 50}},
        {"Thick Analog", {60, 16, 88, 62, 100, 78, 52, 62, 100, 50}},
    });
    static const List spatial = build ({"Mix", "A", "B", "C", "D", "E", "F", "I"}, {
        {"Subtle", {22, 24, 12, 42, 54, 30, 82, 66.666664f}},
        {"Wide", {30, 28, 22, 46, 70, 60, 78, 66.666664f}},
        {"Ultra Wide", {36, 30, 30, 50, 88, 100, 74, 66.666664f}},
        {"Clean Keys", {24, 22, 16, 40, 60, 40, 80, 66.666664f}},
        {"Warm Pad", {34, 16, 34, 52, 76, 56, 70, 66.666664f}},
        {"Tight", {20, 34, 10, 36, 40, 24, 86, 66.666664f}},
        {"Crossfeed", {30, 26, 24, 48, 66, 46, 60, 66.666664f}},
        {"Dark Width", {32, 20, 26, 68, 72, 64, 72, 66.666664f}},
        {"Motion", {38, 48, 40, 50, 80, 72, 64, 66.666664f}},
        {"Maximum", {58, 42, 72, 56, 100, 100, 68, 66.666664f}},
    });
    static const List stringEnsemble = build ({"Mix", "A", "B", "C", "D", "E", "F", "I"}, {
        {"Gentle", {30, 24, 34, 42, 82, 30, 36, 83.333336f}},
        {"Classic", {38, 30, 46, 48, 88, 44, 52, 83.333336f}},
        {"Silky", {34, 20, 40, 52, 84, 38, 44, 83.333336f}},
        {"Slow Swarm", {42, 10, 56, 56, 92, 50, 64, 83.333336f}},
        {"Bright", {36, 32, 42, 30, 80, 42, 48, 83.333336f}},
        {"Wide", {40, 28, 48, 50, 90, 100, 58, 83.333336f}},
        {"Dense Clocks", {46, 36, 64, 60, 94, 56, 80, 83.333336f}},
        {"Soft Pad", {34, 18, 36, 58, 86, 40, 46, 83.333336f}},
        {"Fast Swirl", {42, 60, 50, 46, 84, 52, 60, 83.333336f}},
        {"Deep Machine", {62, 46, 92, 62, 100, 88, 100, 83.333336f}},
    });
    // Devices 0 to 4 stand at 0, 33.3, 50, 66.7 and 83.3 on the algorithm knob. One sixth, 16.7,
    // belongs to none of these lists, so the Device cannot be worked out as a plain count of
    // sixths.
    return forDevice ({&classic, &ensemble, &vintageBbd, &spatial, &stringEnsemble}, device);
}

// Keys: Mix, A "Spread", B "Wobble", C "Algorithm", D "Character", E "Motion".
std::vector<EffectFactoryPreset> doublerFactoryPresets (int device)
{
    // The algorithm is the third knob, C, in this type and is 0 here. D and E are not in the
    // header, so the rows leave character and motion unset, unlike the two lists below.
    static const List classicAdt = build ({"Mix", "A", "B", "C"}, {
        {"Subtle", {22, 8, 6, 0}},
        {"Tight", {28, 20, 10, 0}},
        {"Vocal", {32, 30, 18, 0}},
        {"Wide", {38, 72, 20, 0}},
        {"Soft Drift", {30, 35, 38, 0}},
        {"Slow Thick", {42, 55, 45, 0}},
        {"Centered", {34, 12, 24, 0}},
        {"Stereo", {40, 85, 22, 0}},
        {"Deep", {50, 68, 62, 0}},
        {"Maximum", {65, 100, 100, 0}},
    });
    // C is one third of 100. D and E come in and Mix drops out, so even "Broken", with its knobs
    // at 95 and 100, states no mix.
    static const List tapeAdt = build ({"A", "B", "C", "D", "E"}, {
        {"Tight", {18, 12, 33.3333f, 25, 18}},
        {"Vocal", {32, 20, 33.3333f, 35, 28}},
        {"Warm", {38, 24, 33.3333f, 62, 30}},
        {"Old", {45, 40, 33.3333f, 80, 48}},
        {"Wow", {42, 62, 33.3333f, 50, 85}},
        {"Flutter", {40, 30, 33.3333f, 45, 95}},
        {"Wide", {80, 26, 33.3333f, 40, 32}},
        {"Dream", {62, 55, 33.3333f, 58, 62}},
        {"Worn", {58, 70, 33.3333f, 90, 72}},
        {"Broken", {95, 95, 33.3333f, 100, 100}},
    });
    // C is 50 in every row. "Stable" sets B to 0, which is a real value and is kept as a pair; a
    // cell has to be absent, -1, to be left out.
    static const List detune = build ({"A", "B", "C", "D", "E"}, {
        {"Subtle", {20, 8, 50, 50, 55}},
        {"Vocal", {32, 14, 50, 45, 50}},
        {"Wide", {75, 18, 50, 55, 60}},
        {"Detune", {50, 30, 50, 70, 45}},
        {"Stable", {40, 0, 50, 60, 20}},
        {"Moving", {45, 60, 50, 55, 85}},
        {"Asym", {58, 26, 50, 85, 50}},
        {"Silk", {36, 20, 50, 35, 40}},
        {"Huge", {92, 45, 50, 80, 70}},
        {"Warp", {100, 100, 50, 100, 35}},
    });
    // The three lists stand at 0, 33.3 and 50 on C, not evenly over the knob. Spreading the
    // Devices evenly would put Device 1 at 50, which is the value of the detune list, so C has to
    // be written out in each row.
    return forDevice ({&classicAdt, &tapeAdt, &detune}, device);
}

// Keys: Mix, A "Speed", B "Depth", C "Algorithm", D "Character", E "Motion".
std::vector<EffectFactoryPreset> rotarySpeakerFactoryPresets (int device)
{
    // C is the algorithm, 0 here. "Brake" is the row with a speed of 0 and keeps a depth of 70, so
    // it differs from a row with the effect turned down.
    static const List dualRotor = build ({"Mix", "A", "B", "C"}, {
        {"Chorale", {55, 18, 58, 0}},
        {"Slow", {55, 25, 60, 0}},
        {"Ballad", {58, 32, 62, 0}},
        {"Medium", {60, 50, 66, 0}},
        {"Fast", {62, 80, 70, 0}},
        {"Rock", {68, 88, 78, 0}},
        {"Deep", {65, 45, 92, 0}},
        {"Gentle", {48, 30, 40, 0}},
        {"Brake", {60, 0, 70, 0}},
        {"Full", {75, 100, 100, 0}},
    });
    // C is one sixth of 100, position 1 for Device 1. "Brake" again sets A to 0, and since Mix is
    // not in this header the 0 is the first cell, not the second as in the list above.
    static const List singleRotor = build ({"A", "B", "C", "D", "E"}, {
        {"Gentle", {22, 35, 16.6667f, 25, 35}},
        {"Slow", {18, 48, 16.6667f, 35, 40}},
        {"Smooth", {30, 45, 16.6667f, 30, 30}},
        {"Wide", {40, 60, 16.6667f, 45, 50}},
        {"Fast", {82, 62, 16.6667f, 50, 55}},
        {"Reverse", {45, 58, 16.6667f, 60, 70}},
        {"Heavy", {55, 85, 16.6667f, 80, 60}},
        {"Doppler", {60, 90, 16.6667f, 55, 75}},
        {"Brake", {0, 60, 16.6667f, 45, 45}},
        {"Extreme", {100, 100, 16.6667f, 100, 100}},
    });
    // Two lists, so device 2 and above give an empty result.
    return forDevice ({&dualRotor, &singleRotor}, device);
}

// Keys: Mix, A "Freq", B "Drive", C "Wave" (Sine, Triangle, Square), D "Stereo",
// E "Mode" (Hz, Ratio), F "Algorithm".
std::vector<EffectFactoryPreset> ringModFactoryPresets (int device)
{
    // C has three choices at 0, 50 and 100, so "Triangle" sits in the middle and "Square" at the
    // end. E is 0 for Hz and 100 for Ratio, which changes what A means: "Low Hz" and "Ratio Low"
    // have close A values, 25 and 18, but read them in different units. F is 0 throughout.
    static const List ringMod = build ({"Mix", "A", "B", "C", "D", "E", "F"}, {
        {"Soft Bell", {42, 43, 3, 0, 50, 0, 0}},
        {"Bright Bell", {55, 55, 8, 0, 50, 0, 0}},
        {"Triangle", {50, 48, 10, 50, 50, 0, 0}},
        {"Square", {48, 46, 8, 100, 50, 0, 0}},
        {"Stereo", {52, 50, 8, 0, 100, 0, 0}},
        {"Low Hz", {58, 25, 5, 0, 35, 0, 0}},
        {"High Hz", {58, 78, 12, 0, 65, 0, 0}},
        {"Ratio Low", {52, 18, 5, 0, 45, 100, 0}},
        {"Ratio High", {55, 62, 10, 50, 55, 100, 0}},
        {"Driven", {65, 52, 72, 100, 80, 0, 0}},
    });
    // With a single list, device 0 is the one value that finds rows. Going through forDevice keeps
    // the answer empty for others instead of returning these rows for any Device.
    return forDevice ({&ringMod}, device);
}
// clang-format on
} // namespace kelvo
