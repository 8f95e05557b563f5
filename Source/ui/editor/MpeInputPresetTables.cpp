/*
 * Holds the fixed texts and values of the input section as static tables, built on first use and
 * handed out by reference. settingsForInputModePreset copies a row's seven values by index, except
 * for row 0, of which only the texts matter there because the saved custom set replaces its
 * numbers. Some rows carry equal values, such as MPE BOTH 7 + 7 and AUTO / RPN, so the active
 * preset cannot be recognised from the values alone.
 */
#include "ui/editor/MpeInputSettings.h"

namespace kelvo
{
// One row per preset, in button order: name, description, mode, bend, MPE
// bend, lower members, upper members, slide CC, slide mode.
const std::array<InputModePreset, numInputModePresets>& inputModePresets ()
{
    // clang-format off
    static const std::array<InputModePreset, numInputModePresets> table{{
        {"CUSTOM", "Your last manually edited Input mode, bend ranges, member counts, Slide CC and Slide mode.", 0, 2, 48, 15, 15, 74, 1},
        {"MPE LOWER 15", "15-member lower MPE, 48-semitone per-note bend and Slide CC 74, as used by ROLI Seaboard controllers.", 1, 2, 48, 15, 15, 74, 1},
        {"MPE LOWER 7", "Seven-member lower MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument left split.", 1, 2, 48, 7, 15, 74, 1},
        {"MPE UPPER 7", "Seven-member upper MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument right split.", 2, 2, 48, 15, 7, 74, 1},
        {"MPE BOTH 7 + 7", "Seven-member lower and upper MPE zones, matching a LinnStrument two-split MPE setup.", 4, 2, 48, 7, 7, 74, 1},
        {"MULTI-CHANNEL 12", "For a multi-channel string or guitar-style controller: independent note channels and 12-semitone pitch bend, without an MPE zone.", 3, 12, 48, 15, 15, 74, 1},
        {"AUTO / RPN", "For MPE hardware that announces its zone through RPN messages. Starts with lower and upper seven-member zones.", 4, 2, 48, 7, 7, 74, 1},
        {"STANDARD MIDI", "Standard MIDI and two-semitone bend for polyphonic-aftertouch keyboards such as Native Instruments Kontrol S61 MK3.", 0, 2, 48, 15, 15, 74, 1},
    }};
    // clang-format on
    return table;
}

// Starts with a space because inputModePresetInfoText appends it directly to the description.
const char* const inputModePresetDisclaimer = " Examples only; no affiliation or endorsement.";

const std::array<const char*, 8>& inputGridCaptions ()
{
    // The position is the grid cell: 0..3 fill the upper row and 4..7 the lower, so the order must
    // match the controls passed to layoutInputControlGrid.
    static const std::array<const char*, 8> captions{"MIDI\nCHANNEL", "INPUT",         "PITCH RANGE", "MPE RANGE",
                                                     "LOWER\nMEMBERS", "UPPER\nMEMBERS", "SLIDE CC",    "SLIDE MODE"};
    return captions;
}
} // namespace kelvo
