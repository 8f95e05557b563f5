/*
 * Lists where each host parameter group begins, as the ID of its first parameter. The layout code
 * walks the parameters once and searches these rows forwards only, so the rows must follow host
 * order. If the flangerOn row stood before the phaserOn row, the match on phaserOn would step past
 * it, and the flanger's controls would end up in the Phaser group.
 */
#include "processor/HostParameterGroups.h"

#include <iterator>

namespace kelvo
{
namespace
{
// clang-format off
const HostParameterGroupRow groupRows[] = {
    { "power",                      "output",          "Output" },
    { "midiChannel",                "midiInput",       "MIDI Input" },
    { "attackTime",                 "envelope",        "Envelope" },
    { "atCurve",                    "curves",          "Controller Curves" },
    { "operatorCount",              "sound",           "Sound" },
    { "op1Ratio",                   "operator1",       "Operator 1" },
    { "op2Ratio",                   "operator2",       "Operator 2" },
    { "op3Ratio",                   "operator3",       "Operator 3" },
    { "op4Ratio",                   "operator4",       "Operator 4" },
    { "panSpreadPitchMode",         "panSpread",       "Pan Spread" },
    { "glideMs",                    "play",            "Play" },
    { "filterCutoff",               "filter",          "Filter" },
    { "echoOn",                     "delay",           "Delay" },
    { "phaserOn",                   "phaser",          "Phaser" },
    { "flangerOn",                  "flanger",         "Flanger" },
    { "reverbOn",                   "reverb",          "Reverb" },
    { "effectSlot1Type",            "effectSlot1",     "Effect Slot 1" },
    { "effectSlot2Type",            "effectSlot2",     "Effect Slot 2" },
    { "effectSlot3Type",            "effectSlot3",     "Effect Slot 3" },
    { "effectSlot4Type",            "effectSlot4",     "Effect Slot 4" },
    { "effectSlot5Type",            "effectSlot5",     "Effect Slot 5" },
    { "effectSlot6Type",            "effectSlot6",     "Effect Slot 6" },
    { "effectSlot7Type",            "effectSlot7",     "Effect Slot 7" },
    { "effectSlot8Type",            "effectSlot8",     "Effect Slot 8" },
    { "virtualKeyboardUpperOctave", "virtualKeyboard", "Virtual Keyboard" },
    { "standaloneTempoBpm",         "tempoAndLfo",     "Tempo and LFO" },
    { "arpOn",                      "arpeggiator",     "Arpeggiator" },
    { "seqOn",                      "sequencer",       "Sequencer" },
};
// clang-format on
} // namespace

// An ID here has to match its parameter exactly. If echoOn were renamed in the parameter table
// alone, no Delay group would open and its controls would stay in Filter.
const HostParameterGroupRow* hostParameterGroupRows (size_t& numRows)
{
    // Overwrites whatever the caller passed in; the count is output only.
    numRows = std::size (groupRows);
    return groupRows;
}
} // namespace kelvo
