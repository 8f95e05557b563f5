#pragma once

// The settings page's MPE input section without its widgets: the eight
// input-mode presets, what applying one writes, the grid that places the
// eight input controls, the row of the two response curves, and the page's
// two columns.

#include "processor/UserSettingsFiles.h"
#include "ui/widgets/CurveKnob.h"
#include "ui/widgets/ParamKnob.h"

#include <array>

namespace kelvo
{
struct InputModePreset
{
    const char* name;
    const char* description;
    // The values the preset writes: the "expressionMode" index, both bend
    // ranges in semitones, the two zone member counts, the slide controller
    // and the "slideMode" index.
    int mode, bend, mpeBend, lower, upper, slideController, slideMode;
};

constexpr int numInputModePresets = 8;
constexpr int customInputModePreset = 0;
constexpr int standardMidiInputModePreset = 7;

// The eight presets in button order; index 0 (CUSTOM) writes the saved custom
// set instead of its row's values.
const std::array<InputModePreset, numInputModePresets>& inputModePresets ();

// What a preset's info button says after its description: the controllers
// named are examples.
extern const char* const inputModePresetDisclaimer;

// The info toast's message of preset i: its description and the disclaimer.
juce::String inputModePresetInfoText (int index);

// The settings that applying preset index writes, from the settings the
// controls show now (current) and the custom set saved in the file
// (saved, fields 8..14). An index outside 0..7 keeps the current mode and
// writes the defaults.
ExpressionInputSettings settingsForInputModePreset (ExpressionInputSettings current, int index,
                                                    const ExpressionInputSettings& saved);

// A manual edit: the current values also become the saved custom set, and
// CUSTOM the active preset.
ExpressionInputSettings settingsForManualEdit (ExpressionInputSettings current);

// The grid texts of the eight input controls, in control order ("\n" breaks
// a line).
const std::array<const char*, 8>& inputGridCaptions ();

// Places the eight input controls in four columns and two rows inside area
// and returns the part of area left below the grid (218 units lower).
juce::Rectangle<int> layoutInputControlGrid (juce::Rectangle<int> area, const std::array<LabelledControl*, 8>& controls);

// Places the AT and wheel curve controls side by side in a row below the
// input grid, each over two of the grid's columns: caption, knob and the
// preview of the curve it selects. Returns the part of area left below the
// row (curveRowHeight units lower).
constexpr int curveRowHeight = 96;
juce::Rectangle<int> layoutCurveControlRow (juce::Rectangle<int> area, CurveKnob& first, CurveKnob& second);

// The settings page's two columns inside a content of the given width: the
// left one at x 14 shares the width with the right one when the page has a
// RECORD button, and is 320 to 520 wide otherwise.
struct SettingsPageColumns
{
    int leftWidth = 0;
    int rightX = 0;
    int rightWidth = 0;
};
SettingsPageColumns settingsPageColumns (int contentWidth, bool withRecordButton);

// Debounces the expression-input file while a control moves: a change is
// written at once when the last write is at least interval old, otherwise
// kept until flush() or a later change or tick finds the interval passed.
// The last settings handed in are always the ones that end up written.
class ExpressionInputWriteLimiter
{
public:
    using Writer = std::function<void (const ExpressionInputSettings&)>;

    explicit ExpressionInputWriteLimiter (Writer writer, juce::uint32 intervalMs = 250);

    void submit (const ExpressionInputSettings& settings, juce::uint32 nowMs);
    // Writes a kept change once the interval since the last write has passed.
    void tick (juce::uint32 nowMs);
    // Writes a kept change now.
    void flush ();
    // Forgets a kept change (a later write supersedes it).
    void discard () noexcept { pending = false; }
    // Writes now, whatever is kept, and restarts the interval.
    void writeNow (const ExpressionInputSettings& settings, juce::uint32 nowMs);

    bool hasPending () const noexcept { return pending; }

private:
    Writer write;
    juce::uint32 interval;
    juce::uint32 lastWrite = 0;
    bool everWritten = false;
    bool pending = false;
    ExpressionInputSettings kept;
};
} // namespace kelvo
