#pragma once

#include "presets/PerUserParameters.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace kelvo
{
// Settings that belong to the user and the machine rather than to a sound:
// the MIDI channel, the MIDI and MPE input set-up and the MIDI-learn table.
// They live in small text files in the maker's "Settings" folder, are written
// atomically, read tolerantly (values clamped, defaults where anything is
// missing) and every failure is silent.

// userApplicationDataFolder / "Kelvo Audio" / "Settings" / name; an empty file
// when the application-data folder is unknown.
juce::File settingsFile (const juce::String& name);
juce::File midiChannelSettingsFile ();
juce::File midiLearnSettingsFile ();
juce::File expressionInputSettingsFile ();

// One line of the MIDI-learn file.
struct MidiLearnFileEntry
{
    int cc = -1;
    juce::String parameterId;
    bool enabled = true;
    juce::String modeId;
};

// The fifteen integers of the per-user MIDI and MPE input set-up: the active
// set-up (0..7) followed by the custom set-up that the settings page remembers (8..14).
struct ExpressionInputSettings
{
    enum Index
    {
        expressionMode,
        pitchBendRange,
        mpePitchBendRange,
        mpeLowerMembers,
        mpeUpperMembers,
        slideController,
        inputPresetIndex,
        slideMode,
        customExpressionMode,
        customPitchBendRange,
        customMpePitchBendRange,
        customMpeLowerMembers,
        customMpeUpperMembers,
        customSlideController,
        customSlideMode,
        numValues
    };

    struct Field
    {
        int minimum, maximum, defaultValue;
    };

    // Range and default of every value, in index order.
    static const std::array<Field, numValues>& fields ();

    // Clamps a stored value of one field to its range (a stored input preset
    // index of 8 names the set-up that is now index 5).
    static int clampField (int index, int value);

    ExpressionInputSettings ();

    std::array<int, numValues> values;
};

// The IDs of the parameters that the active set-up drives, paired with the
// settings index that feeds each of them.
const std::array<std::pair<const char*, int>, 7>& expressionInputParameterIds ();

// Parses like the C library's integer conversion: leading white space and an
// optional sign, digits up to the first non-digit; no digits gives 0. Values
// beyond the int range saturate.
int parseSettingsInteger (const juce::String& text);

// Writes text to the target through a hidden temporary file beside it (LF
// written as CR LF), then replaces the target. The settings folder is created
// when missing. Returns whether the target was replaced; callers may ignore it.
bool writeSettingsFileAtomically (const juce::File& target, const juce::String& text);

// Reads the whole file when its path is set and it exists as a file.
bool readSettingsFile (const juce::File& file, juce::String& text);

// The stored MIDI channel choice index, or -1 when the file is absent or holds
// a negative value.
int loadMidiChannelSetting ();
void saveMidiChannelSetting (int choiceIndex);

std::vector<MidiLearnFileEntry> loadMidiLearnFile ();
void saveMidiLearnFile (const std::vector<MidiLearnFileEntry>& entries);

std::vector<MidiLearnFileEntry> parseMidiLearnText (const juce::String& text);
juce::String formatMidiLearnText (const std::vector<MidiLearnFileEntry>& entries);

ExpressionInputSettings loadExpressionInputSettings ();
void saveExpressionInputSettings (const ExpressionInputSettings& settings);

ExpressionInputSettings parseExpressionInputText (const juce::String& text);
juce::String formatExpressionInputText (const ExpressionInputSettings& settings);

// Sets a parameter to a stored plain value: snapped to its range, converted to
// 0..1 and set with host notification. A null parameter is skipped.
void applyStoredSettingValue (juce::RangedAudioParameter* parameter, int plainValue);

// Applies the stored MIDI channel and the active input set-up to the
// parameters found through the lookup (the constructor's per-user steps).
using ParameterLookup = std::function<juce::RangedAudioParameter*(const juce::String&)>;
void applyMidiChannelSetting (const ParameterLookup& lookup);
void applyExpressionInputSettings (const ExpressionInputSettings& settings, const ParameterLookup& lookup);

// The six user options of the standalone program's sound visualization and
// the performance keys shown with it. Kept per user in one line of six
// decimal integers separated by single spaces.
struct VisualizationSettings
{
    int maxResolution = 720;     // 720, 1080, 1440 or 2160
    int frameRate = 30;          // 15, 30 or 60
    bool showVirtualKeys = false;
    int scene = 1;               // 0 (random) .. 64
    bool keysFullRange = false;
    int keysLowestNote = 48;     // 24 .. 60
};

// settingsFile (productName + "-visualization.txt").
juce::File visualizationSettingsFile (const juce::String& productName);

// Reads the file tolerantly: any missing or bad value keeps its default.
VisualizationSettings loadVisualizationSettings (const juce::String& productName);

// Writes the record through a hidden temporary file; failures are silent.
void saveVisualizationSettings (const VisualizationSettings& settings, const juce::String& productName);

// The file's text and its reading, apart from the file itself.
juce::String formatVisualizationSettingsText (const VisualizationSettings& settings);
VisualizationSettings parseVisualizationSettingsText (const juce::String& text);
} // namespace kelvo
