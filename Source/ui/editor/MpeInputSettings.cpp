/*
 * Computes the settings that a preset or a manual edit leads to, places the input controls and
 * curves, and limits how often settings are written. The settings functions take a copy and return
 * it changed, so nothing is stored until the caller passes the result on. The layout functions
 * return the area left over, which lets the grid and the curve row be stacked.
 * ExpressionInputWriteLimiter keeps just the newest unsaved settings and reads no clock: its
 * callers supply the time.
 */
#include "ui/editor/MpeInputSettings.h"

namespace kelvo
{
namespace
{
using S = ExpressionInputSettings;

// The current fields (0..5, 7) in the order of the custom set (8..14).
constexpr std::array<int, 7> currentFields{S::expressionMode,  S::pitchBendRange,  S::mpePitchBendRange,
                                           S::mpeLowerMembers, S::mpeUpperMembers, S::slideController,
                                           S::slideMode};
} // namespace

juce::String inputModePresetInfoText (int index)
{
    const auto& presets = inputModePresets ();
    if (index < 0 || index >= numInputModePresets)
        return {};
    return juce::String (presets[(size_t)index].description) + inputModePresetDisclaimer;
}

ExpressionInputSettings settingsForInputModePreset (ExpressionInputSettings s, int index,
                                                    const ExpressionInputSettings& saved)
{
    auto& v = s.values;
    // The custom slots are contiguous, while the current fields skip 6, hence the lookup table.
    // This copy has to come before the custom branch, which reads these slots.
    for (size_t i = 0; i < currentFields.size (); ++i)
        v[S::customExpressionMode + i] = saved.values[S::customExpressionMode + i];

    // Defaults for an index that matches neither branch below; expressionMode is left out and so
    // survives.
    v[S::pitchBendRange] = 2;
    v[S::mpePitchBendRange] = 48;
    v[S::mpeLowerMembers] = 15;
    v[S::mpeUpperMembers] = 15;
    v[S::slideController] = 74;
    v[S::slideMode] = 1;

    if (index == customInputModePreset)
    {
        // Slot 8 + i goes back to its current field: slot 14 restores slideMode, field 7.
        for (size_t i = 0; i < currentFields.size (); ++i)
            v[(size_t)currentFields[i]] = v[S::customExpressionMode + i];
        v[S::inputPresetIndex] = customInputModePreset;
    }
    else if (index > 0 && index < numInputModePresets)
    {
        const auto& p = inputModePresets ()[(size_t)index];
        v[S::expressionMode] = p.mode;
        v[S::pitchBendRange] = p.bend;
        v[S::mpePitchBendRange] = p.mpeBend;
        v[S::mpeLowerMembers] = p.lower;
        v[S::mpeUpperMembers] = p.upper;
        v[S::slideController] = p.slideController;
        v[S::slideMode] = p.slideMode;
    }
    return s;
}

ExpressionInputSettings settingsForManualEdit (ExpressionInputSettings s)
{
    s.values[S::inputPresetIndex] = customInputModePreset;
    // The reverse copy: a pitch bend range of 12 in field 1 also lands in slot 9, so choosing
    // CUSTOM can restore it once saved.
    for (size_t i = 0; i < currentFields.size (); ++i)
        s.values[S::customExpressionMode + i] = s.values[(size_t)currentFields[i]];
    return s;
}

juce::Rectangle<int> layoutInputControlGrid (juce::Rectangle<int> area, const std::array<LabelledControl*, 8>& controls)
{
    // Four columns with three gaps of 14: a width of 442 gives q = 100 and a pitch of 114.
    const int q = (area.getWidth () - 42) / 4;
    const int pitch = q + 14;
    const auto& captions = inputGridCaptions ();
    for (int i = 0; i < 8; ++i)
    {
        auto* c = controls[(size_t)i];
        const int cx = area.getX () + (i % 4) * pitch;
        const int ry = area.getY () + (i / 4) * 109;
        // The position comes from i, so a null control leaves its cell empty and the others stay
        // in place.
        if (c == nullptr)
            continue;
        c->card = {cx - 4, ry - 10, juce::jmax (q, 0), 115};
        if (c->control != nullptr)
            c->control->setBounds (cx, ry + 18, q - 8, 77);
        if (auto* caption = c->caption.get ())
        {
            const juce::Rectangle<int> narrow (cx, ry + 2, q - 8, 16);
            caption->setText (captions[(size_t)i], juce::dontSendNotification);
            if (caption->getMinimumHorizontalScale () != 0.5f)
            {
                caption->setMinimumHorizontalScale (0.5f);
                caption->repaint ();
            }
            // Widened over the whole cell so that two-line texts fit.
            caption->setBounds (narrow.getX () - pitch / 2 + narrow.getWidth () / 2, narrow.getY () - 12, pitch,
                                narrow.getHeight () + 12);
        }
    }
    // 218 is two rows of 109.
    return {area.getX (), area.getY () + 218, area.getWidth (), juce::jmax (area.getHeight () - 218, 0)};
}

juce::Rectangle<int> layoutCurveControlRow (juce::Rectangle<int> area, CurveKnob& first, CurveKnob& second)
{
    // The grid's column pitch, so that the row lines up with the cells above.
    const int q = (area.getWidth () - 42) / 4;
    const int pitch = q + 14;
    // Two columns less the gap after them: a pitch of 114 gives 214, and the second cell starts at
    // 228.
    const int cellWidth = juce::jmax (0, 2 * pitch - 14);
    constexpr int knobSize = 60;
    int column = 0;
    for (auto* c : {&first, &second})
    {
        const int cx = area.getX () + column * 2 * pitch;
        const int ry = area.getY () + 4;
        c->card = {cx - 4, ry - 4, cellWidth, curveRowHeight - 8};
        if (c->caption != nullptr)
        {
            c->caption->setJustificationType (juce::Justification::centredLeft);
            c->caption->setBounds (cx, ry, juce::jmax (0, cellWidth - 8), 16);
        }
        if (c->knob != nullptr)
            c->knob->setBounds (cx, ry + 18, knobSize, knobSize);
        // Shares the knob's vertical centre, ry + 48. In a 214 wide cell the preview is 132 wide
        // and ends 8 before the card's right edge.
        if (c->preview != nullptr)
            c->preview->setBounds (cx + knobSize + 10, ry + 22, juce::jmax (0, cellWidth - knobSize - 22),
                                   knobSize - 8);
        ++column;
    }
    return {area.getX (), area.getY () + curveRowHeight, area.getWidth (),
            juce::jmax (area.getHeight () - curveRowHeight, 0)};
}

SettingsPageColumns settingsPageColumns (int contentWidth, bool withRecordButton)
{
    // Removes a margin of 14 on both sides. A content width of 828 gives 800: with the RECORD
    // button both columns are 393 wide, without it they are 466 and 320. Without the button the
    // left column never goes below 320, so in a narrow page the right one shrinks, down to 0.
    const int iw = juce::jmax (0, contentWidth - 28);
    SettingsPageColumns columns;
    columns.leftWidth = withRecordButton ? juce::jmax (0, (iw - 14) / 2) : juce::jmin (520, juce::jmax (320, iw - 334));
    columns.rightX = columns.leftWidth + 28;
    columns.rightWidth = juce::jmax (0, iw - columns.leftWidth - 14);
    return columns;
}

ExpressionInputWriteLimiter::ExpressionInputWriteLimiter (Writer writer, juce::uint32 intervalMs)
    : write (std::move (writer)), interval (intervalMs)
{
}

void ExpressionInputWriteLimiter::submit (const ExpressionInputSettings& settings, juce::uint32 nowMs)
{
    // Replaces an older kept change, so intermediate positions of a moving control may never be
    // written.
    kept = settings;
    pending = true;
    tick (nowMs);
}

void ExpressionInputWriteLimiter::tick (juce::uint32 nowMs)
{
    // The first write needs no waiting. With an interval of 250 and a write at 1000, a change at
    // 1100 is kept and a tick at 1250 writes it. Unsigned subtraction stays correct when the
    // millisecond counter wraps.
    if (pending && (!everWritten || nowMs - lastWrite >= interval))
        writeNow (kept, nowMs);
}

void ExpressionInputWriteLimiter::flush ()
{
    if (!pending)
        return;
    // Cleared before the writer runs, so a nested flush writes nothing twice. lastWrite stays as
    // it was because no time is passed in.
    pending = false;
    if (write)
        write (kept);
}

void ExpressionInputWriteLimiter::writeNow (const ExpressionInputSettings& settings, juce::uint32 nowMs)
{
    // Dropping the kept change stops an older state from being written over this one later.
    pending = false;
    everWritten = true;
    lastWrite = nowMs;
    if (write)
        write (settings);
}
} // namespace kelvo
