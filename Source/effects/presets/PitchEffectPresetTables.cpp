/*
 * Supplies the factory rows of pitch shift, pitch harmony, octaver and pitch correction. Each
 * function fills one static table on its first call, appending a block per Device, and then lets
 * pitchRows copy out the whole table or the rows of one Device. The mode given to append is what
 * ties a block to its Device, since the rows set neither Mix nor F and hold no algorithm cell to
 * tell them apart. A device above 3 matches no mode and gives an empty list.
 */
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

namespace kelvo
{
using namespace presetrows;

namespace
{
// Follows the same rule as the shared allOrWithMode: -1 copies all forty rows of a table, while 2
// copies the ten whose mode is 2, in table order. It goes by the stored mode and not by position,
// so a block with the wrong mode would turn up under another Device.
List pitchRows (const List& table, int device)
{
    return device < 0 ? table : withMode (table, device);
}
} // namespace

// Each table holds ten rows for each of its four Devices, in Device order, and
// every row carries its Device as mode. Choice knobs hold the percentage whose
// nearest step is the choice: a key or root k (0 C .. 11 B) is 100 k / 11, so
// A is 81.818 and B 100.
// clang-format off
std::vector<EffectFactoryPreset> pitchShiftFactoryPresets (int device)
{
    // The lambda runs once, on the first call, and lets the table be filled step by step and still
    // end up const. The language guards this initialisation, so two threads calling together do
    // not both fill it.
    static const List table = [] {
        // A and B hold intervals as parts of an octave, 100 n / 12 for n semitones, with A going
        // up and B down. A fifth is 7 semitones, 58.333, an octave 100, and the 33.333 of
        // "Natural" is 4. A row with both set, such as "Dual Fifth", moves one voice each way. In
        // the Granular block D, E, G and H stay at 50, so its rows differ just in the intervals
        // and C.
        List rows;
        // Device 0 "Granular"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Fifth Up", {58.333f, 0, 40, 50, 50, 50, 50}},
            {"Octave Up", {100, 0, 40, 50, 50, 50, 50}},
            {"Fifth Down", {0, 58.333f, 40, 50, 50, 50, 50}},
            {"Octave Down", {0, 100, 40, 50, 50, 50, 50}},
            {"Dual Fifth", {58.333f, 58.333f, 40, 50, 50, 50, 50}},
            {"Short Window", {100, 0, 5, 50, 50, 50, 50}},
            {"Long Window", {58.333f, 0, 95, 50, 50, 50, 50}},
            {"Subtle Up", {16.667f, 0, 35, 50, 50, 50, 50}},
            {"Subtle Down", {0, 16.667f, 35, 50, 50, 50, 50}},
            {"Wide Interval", {100, 100, 60, 50, 50, 50, 50}},
        }, 0);
        // Device 1 "Phase Vocoder"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Fifth Up", {58.333f, 0, 38, 10, 45, 55, 50}},
            {"Octave Up", {100, 0, 42, 12, 62, 52, 50}},
            {"Fifth Down", {0, 58.333f, 40, 10, 48, 55, 50}},
            {"Octave Down", {0, 100, 45, 15, 68, 52, 50}},
            {"Dual Fifth", {58.333f, 58.333f, 42, 12, 55, 50, 50}},
            {"Smooth Pad", {100, 0, 30, 72, 25, 55, 50}},
            {"Transient", {58.333f, 0, 55, 5, 100, 52, 50}},
            {"Phase Locked", {100, 0, 100, 8, 55, 50, 50}},
            {"Air Shift", {25, 0, 38, 42, 42, 58, 50}},
            {"Spectral Extreme", {100, 100, 62, 88, 82, 55, 50}},
        }, 1);
        // Device 2 "Varispeed"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Fifth Up", {58.333f, 0, 38, 28, 8, 18, 52}},
            {"Octave Up", {100, 0, 45, 35, 12, 22, 55}},
            {"Fifth Down", {0, 58.333f, 42, 32, 10, 18, 55}},
            {"Octave Down", {0, 100, 50, 42, 14, 22, 58}},
            {"Dual", {58.333f, 58.333f, 55, 38, 12, 25, 58}},
            {"Long Varispeed", {100, 0, 100, 25, 8, 15, 55}},
            {"Short Varispeed", {58.333f, 0, 5, 22, 5, 12, 52}},
            {"Aged Tape Shift", {100, 0, 58, 100, 18, 20, 62}},
            {"Wow Pitch", {58.333f, 0, 62, 45, 100, 28, 58}},
            {"Broken Varispeed", {100, 100, 82, 88, 100, 100, 100}},
        }, 2);
        // Device 3 "Formant Preserving"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Fifth Up", {58.333f, 0, 82, 42, 48, 55, 12}},
            {"Octave Up", {100, 0, 92, 48, 55, 62, 15}},
            {"Fifth Down", {0, 58.333f, 82, 42, 48, 55, 12}},
            {"Octave Down", {0, 100, 95, 52, 58, 65, 15}},
            {"Dual Fifth", {58.333f, 58.333f, 88, 45, 52, 58, 15}},
            {"Natural", {33.333f, 0, 100, 55, 62, 72, 8}},
            {"Light", {100, 0, 35, 42, 45, 55, 10}},
            {"Tight", {58.333f, 0, 88, 22, 75, 82, 5}},
            {"Smooth", {100, 0, 78, 85, 35, 45, 62}},
            {"Extreme", {100, 100, 100, 100, 100, 100, 100}},
        }, 3);
        // append adds at the end, so the order of the blocks above is the order a caller sees when
        // asking for all rows.
        return rows;
    }();
    // The table outlives the call and is shared by later ones; what leaves here is a copy.
    return pitchRows (table, device);
}

// The knobs change their meaning from Device to Device. A is an interval in the Classic block but
// the key or chord root in the other three, so a row moved to another block needs new values and
// not just another mode.
std::vector<EffectFactoryPreset> pitchHarmonyFactoryPresets (int device)
{
    // In the Classic block 50 is unison and the knob covers an octave each way: 50 + 100 n / 24
    // for n semitones. A third up (4) is 66.667, a fifth up (7) is 79.167 and a fifth down is
    // 20.833. The single-voice rows leave B at 50 and C at 0. The Diatonic block counts scale
    // steps in C and D instead, 50 + 100 n / 14: a third is 2 steps, 64.3, a fifth is 4, 78.6, and
    // a third below is 35.7.
    static const List table = [] {
        // B also depends on the block. In Diatonic and Adaptive it picks one of four scales: 0
        // major, 33.333 minor, 66.667 Dorian, 100 Mixolydian. In Chord Aware it picks one of seven
        // chords in steps of 16.667: major, minor, dominant 7, major 7, minor 7, diminished, sus
        // 4. So 33.333 means minor in one block and dominant 7 in another. In Adaptive, C is the
        // direction, 100 up and 0 down.
        List rows;
        // Device 0 "Classic"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Third Up", {66.667f, 50, 0, 40, 25, 100, 35}},
            {"Fifth Up", {79.167f, 50, 0, 42, 28, 100, 40}},
            {"Octave Up", {100, 50, 0, 45, 30, 100, 42}},
            {"Third Down", {33.333f, 50, 0, 40, 25, 100, 35}},
            {"Fifth Down", {20.833f, 50, 0, 42, 28, 100, 40}},
            {"Octave Down", {0, 50, 0, 45, 30, 100, 42}},
            {"Dual Thirds", {66.667f, 33.333f, 72, 45, 70, 100, 55}},
            {"Third Fifth", {66.667f, 79.167f, 68, 48, 82, 100, 62}},
            {"Wide Harmony", {79.167f, 20.833f, 72, 52, 100, 100, 75}},
            {"Detuned Stack", {100, 0, 82, 58, 88, 100, 100}},
        }, 0);
        // Device 1 "Diatonic"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"C Major Third", {0, 0, 64.3f, 50, 0, 45, 30}},
            {"C Major Third Fifth", {0, 0, 64.3f, 78.6f, 62, 48, 72}},
            {"A Minor Third", {81.818f, 33.333f, 64.3f, 50, 0, 45, 30}},
            {"A Minor Third Fifth", {81.818f, 33.333f, 64.3f, 78.6f, 62, 48, 72}},
            {"D Dorian Third", {18.182f, 66.667f, 64.3f, 50, 0, 48, 35}},
            {"G Mixolydian Third", {63.636f, 100, 64.3f, 50, 0, 48, 35}},
            {"C Major Below", {0, 0, 35.7f, 50, 0, 45, 30}},
            {"A Minor Below Fifth", {81.818f, 33.333f, 35.7f, 21.4f, 55, 48, 68}},
            {"Diatonic Wide", {0, 0, 64.3f, 78.6f, 72, 52, 100}},
            {"Diatonic Stack", {81.818f, 33.333f, 78.6f, 92.9f, 78, 58, 85}},
        }, 1);
        // Device 2 "Chord Aware"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"C Major Above", {0, 0, 66.667f, 100, 55, 45, 52}},
            {"A Minor Above", {81.818f, 16.667f, 66.667f, 100, 55, 45, 52}},
            {"G Dominant 7", {63.636f, 33.333f, 66.667f, 100, 65, 48, 68}},
            {"C Major 7", {0, 50, 66.667f, 100, 65, 48, 68}},
            {"A Minor 7", {81.818f, 66.667f, 66.667f, 100, 65, 48, 68}},
            {"B Diminished", {100, 83.333f, 66.667f, 100, 72, 52, 75}},
            {"D Sus 4", {18.182f, 100, 66.667f, 100, 58, 48, 62}},
            {"Below", {0, 0, 0, 33.333f, 55, 45, 52}},
            {"Wide", {0, 50, 0, 100, 72, 52, 100}},
            {"Stack", {63.636f, 33.333f, 66.667f, 100, 88, 58, 88}},
        }, 2);
        // Device 3 "Adaptive"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"C Major Up", {0, 0, 100, 45, 0, 45, 35}},
            {"A Minor Up", {81.818f, 33.333f, 100, 45, 0, 45, 35}},
            {"C Major Down", {0, 0, 0, 45, 0, 45, 35}},
            {"A Minor Down", {81.818f, 33.333f, 0, 45, 0, 45, 35}},
            {"Smooth", {0, 0, 100, 100, 0, 48, 42}},
            {"Moving", {0, 0, 100, 8, 0, 48, 42}},
            {"Dual", {81.818f, 33.333f, 100, 72, 58, 52, 72}},
            {"Dorian", {18.182f, 66.667f, 100, 62, 18, 48, 48}},
            {"Mixolydian", {63.636f, 100, 100, 62, 18, 48, 48}},
            {"Wide Stack", {0, 0, 100, 82, 82, 58, 100}},
        }, 3);
        // The table is complete here, ten rows for each mode from 0 to 3. Adding a row to one
        // block changes that Device's list alone, because the selection does not count rows.
        return rows;
    }();
    // For device 1 this gives the Diatonic rows, "C Major Third" first.
    return pitchRows (table, device);
}

// A is the octave below in each block, as the "Sub" and "Sine Sub" rows show with A at 100. B is
// the second octave down in three of the blocks but the octave up in Polyphonic, where "Up" is A 0
// and B 100. Copying a "Two Down" row there would raise the pitch instead.
std::vector<EffectFactoryPreset> octaverFactoryPresets (int device)
{
    // Built once and kept, like the other tables here, so a changed row takes effect from the next
    // start of the program.
    static const List table = [] {
        // Two blocks choose a waveform, on different knobs. Synth Octaver uses D in four steps: 0
        // sine, 33.333 triangle, 66.667 square, 100 saw. Vintage Tracker uses G, where "Square"
        // and "Triangle" are equal in every other cell and hold 0 and 100.
        List rows;
        // Device 0 "Classic Divider"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Sub", {100, 0, 45, 52, 18, 8, 48}},
            {"Deep", {100, 62, 42, 45, 22, 12, 55}},
            {"Dark", {100, 35, 38, 10, 28, 10, 62}},
            {"Bright", {100, 18, 58, 88, 12, 8, 42}},
            {"Driven", {100, 42, 48, 58, 100, 12, 52}},
            {"Tight", {100, 25, 72, 55, 22, 42, 35}},
            {"Soft Gate", {82, 22, 45, 52, 15, 0, 72}},
            {"Bass", {100, 48, 35, 38, 35, 18, 58}},
            {"Two Down", {62, 100, 42, 42, 32, 15, 62}},
            {"Extreme", {100, 100, 100, 100, 100, 0, 100}},
        }, 0);
        // Device 1 "Polyphonic"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Sub", {100, 0, 0, 48, 55, 0, 72}},
            {"Up", {0, 100, 0, 48, 55, 0, 72}},
            {"Sub Up", {82, 55, 0, 52, 72, 0, 72}},
            {"Deep", {100, 0, 72, 58, 62, 0, 58}},
            {"Full Stack", {82, 42, 52, 62, 82, 0, 72}},
            {"Dry Reinforced", {78, 0, 0, 48, 55, 65, 72}},
            {"Dark", {100, 0, 0, 55, 58, 0, 10}},
            {"Bright", {82, 52, 0, 48, 72, 0, 100}},
            {"Wide", {72, 62, 0, 52, 100, 0, 72}},
            {"Extreme", {100, 100, 100, 100, 100, 35, 100}},
        }, 1);
        // Device 2 "Synth Octaver"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Sine Sub", {100, 0, 0, 0, 18, 20, 45}},
            {"Triangle", {100, 25, 0, 33.333f, 22, 25, 52}},
            {"Square", {100, 42, 0, 66.667f, 18, 15, 58}},
            {"Saw", {82, 32, 18, 100, 18, 28, 68}},
            {"Two Down", {62, 100, 0, 0, 25, 18, 42}},
            {"Up Layer", {52, 0, 72, 0, 20, 35, 72}},
            {"Glide", {100, 25, 0, 33.333f, 100, 22, 52}},
            {"Wide", {82, 22, 42, 0, 28, 100, 62}},
            {"Dark", {100, 35, 0, 33.333f, 22, 20, 5}},
            {"Maximum", {100, 100, 100, 100, 100, 100, 100}},
        }, 2);
        // Device 3 "Vintage Tracker"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Sub", {100, 0, 42, 45, 18, 0, 18}},
            {"Deep", {100, 62, 38, 55, 28, 12, 25}},
            {"Square", {100, 35, 48, 48, 20, 0, 20}},
            {"Triangle", {100, 35, 48, 48, 20, 100, 20}},
            {"Loose", {100, 42, 35, 100, 55, 28, 12}},
            {"Tight", {100, 22, 82, 5, 12, 18, 42}},
            {"Bass", {100, 48, 32, 62, 38, 22, 25}},
            {"Dirty", {100, 52, 42, 72, 82, 8, 20}},
            {"Two Down", {58, 100, 38, 68, 42, 18, 28}},
            {"Broken", {100, 100, 100, 100, 100, 50, 0}},
        }, 3);
        // Row names repeat between blocks: "Sub" and "Deep" each stand in three of them. A name
        // therefore identifies a row just together with its mode.
        return rows;
    }();
    // An octaver row reaches the caller with its mode still set, so rows from a request for all
    // Devices can be told apart afterwards.
    return pitchRows (table, device);
}

// All four blocks share the meaning of A and B, key and scale, and open with the same five
// choices: chromatic, C major, A minor, D Dorian and G Mixolydian. The rest of each block varies
// the strength, speed and window of the correction.
std::vector<EffectFactoryPreset> pitchCorrectionFactoryPresets (int device)
{
    // B has five steps here, 25 apart: 0 chromatic, 25 major, 50 minor, 75 Dorian, 100 Mixolydian.
    // The harmony table has four and starts at major, so its values do not carry over: a 25 taken
    // from here would fall nearest to 33.333 there and turn major into minor.
    static const List table = [] {
        // The chromatic rows leave A at 0, as a scale of all twelve notes is the same in any key.
        // For the others A is the root: A is note 9, 900 / 11 = 81.818, and G is note 7, 63.636. H
        // stays at 50 throughout Natural and Hard Tune and varies in the other two blocks. In Hard
        // Tune, "Medium" is the one row with C below 100.
        List rows;
        // Device 0 "Natural"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Chromatic", {0, 0, 55, 35, 28, 48, 50}},
            {"C Major", {0, 25, 62, 42, 22, 48, 50}},
            {"A Minor", {81.818f, 50, 62, 42, 22, 48, 50}},
            {"D Dorian", {18.182f, 75, 58, 48, 25, 50, 50}},
            {"G Mixolydian", {63.636f, 100, 58, 48, 25, 50, 50}},
            {"Gentle", {0, 0, 28, 22, 35, 52, 50}},
            {"Tight", {0, 25, 82, 72, 10, 42, 50}},
            {"Slow", {81.818f, 50, 72, 5, 22, 58, 50}},
            {"Wide Window", {0, 25, 65, 45, 22, 100, 50}},
            {"Full", {0, 0, 100, 65, 0, 45, 50}},
        }, 0);
        // Device 1 "Hard Tune"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Chromatic", {0, 0, 100, 100, 18, 38, 50}},
            {"C Major", {0, 25, 100, 100, 22, 38, 50}},
            {"A Minor", {81.818f, 50, 100, 100, 22, 38, 50}},
            {"D Dorian", {18.182f, 75, 100, 100, 22, 38, 50}},
            {"G Mixo", {63.636f, 100, 100, 100, 22, 38, 50}},
            {"Fast", {0, 0, 100, 100, 5, 30, 50}},
            {"Hold", {0, 25, 100, 92, 100, 42, 50}},
            {"Medium", {81.818f, 50, 88, 62, 35, 48, 50}},
            {"Wide Window", {0, 25, 100, 100, 20, 100, 50}},
            {"Maximum", {0, 0, 100, 100, 0, 25, 50}},
        }, 1);
        // Device 2 "Formant Safe"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Chromatic", {0, 0, 75, 62, 82, 48, 55}},
            {"C Major", {0, 25, 82, 68, 92, 52, 62}},
            {"A Minor", {81.818f, 50, 82, 68, 92, 52, 62}},
            {"D Dorian", {18.182f, 75, 78, 62, 88, 50, 58}},
            {"G Mixo", {63.636f, 100, 78, 62, 88, 50, 58}},
            {"Gentle", {0, 0, 42, 35, 100, 55, 52}},
            {"Tight", {0, 25, 100, 92, 100, 42, 72}},
            {"Light", {81.818f, 50, 82, 68, 35, 48, 55}},
            {"Wide Envelope", {0, 25, 82, 68, 92, 100, 62}},
            {"Maximum", {0, 0, 100, 100, 100, 72, 100}},
        }, 2);
        // Device 3 "Polyphonic Spectral"
        append (rows, {"A", "B", "C", "D", "E", "G", "H"}, {
            {"Chromatic", {0, 0, 55, 42, 45, 52, 72}},
            {"C Major", {0, 25, 62, 48, 52, 55, 78}},
            {"A Minor", {81.818f, 50, 62, 48, 52, 55, 78}},
            {"D Dorian", {18.182f, 75, 58, 52, 48, 55, 82}},
            {"G Mixo", {63.636f, 100, 58, 52, 48, 55, 82}},
            {"Gentle", {0, 0, 28, 72, 35, 72, 92}},
            {"Tight", {0, 25, 88, 25, 62, 35, 65}},
            {"Wide Regions", {81.818f, 50, 72, 45, 100, 55, 75}},
            {"Transient Safe", {0, 25, 68, 48, 55, 62, 100}},
            {"Experimental", {0, 0, 100, 8, 100, 18, 18}},
        }, 3);
        // Last of the forty rows. A fifth block would need mode 4 in its append call to be found
        // by pitchRows.
        return rows;
    }();
    // Asking for device 3 gives the Polyphonic Spectral rows; asking for 4 gives none, where the
    // shared sliced helper would fall back to the last block.
    return pitchRows (table, device);
}
// clang-format on
} // namespace kelvo
