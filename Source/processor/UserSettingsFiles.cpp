/*
 * Turns per-user settings into text files and back, and hands the stored values to plug-in
 * parameters. Each kind of setting follows the same path: a path function names the file,
 * readSettingsFile or writeSettingsFileAtomically moves the text, and a parse or format pair
 * converts it. The parse functions never reject a whole file; they skip or clamp what they cannot
 * use. The apply functions work on plain values and find their parameters through a lookup, so
 * nothing here holds on to a processor.
 */
#include "processor/UserSettingsFiles.h"

#include "platform/UserFolders.h"

#include <climits>

namespace kelvo
{
namespace
{
// These names are part of the stored paths, so changing one leaves the files that users already
// have unread.
constexpr const char* productName = "Kelvo Vorrel";
constexpr const char* settingsFolderName = "Settings";
constexpr int settingsWriteBufferSize = 16384;

// Splits at every separator; adjacent separators give empty fields.
juce::StringArray splitAtEvery (const juce::String& text, juce::juce_wchar separator)
{
    // The end of the text closes a field too, so "a||b" gives three fields, the middle one empty,
    // and an empty text gives one empty field. Callers rely on positions, which is why empty
    // fields are kept.
    juce::StringArray fields;
    auto start = text.getCharPointer ();
    auto p = start;
    for (;;)
    {
        const auto c = *p;
        if (c == 0 || c == separator)
        {
            fields.add (juce::String (start, p));
            if (c == 0)
                break;
            ++p;
            start = p;
        }
        else
        {
            ++p;
        }
    }
    return fields;
}

// Splits into lines at LF, CR LF or CR.
juce::StringArray splitLines (const juce::String& text)
{
    // CR LF counts as one break. A text that ends in a break yields a last empty line, which
    // parseMidiLearnText drops because it has fewer than two fields.
    juce::StringArray lines;
    auto start = text.getCharPointer ();
    auto p = start;
    for (;;)
    {
        const auto c = *p;
        if (c == 0)
        {
            lines.add (juce::String (start, p));
            break;
        }
        if (c == '\r' || c == '\n')
        {
            lines.add (juce::String (start, p));
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
            continue;
        }
        ++p;
    }
    return lines;
}
} // namespace

juce::File settingsFile (const juce::String& name)
{
    // An unknown folder gives an empty File. The read and write helpers test for it first, so
    // loading falls back to defaults and saving does nothing.
    const auto maker = makerDataFolder ();
    if (maker == juce::File ())
        return {};
    return maker.getChildFile (settingsFolderName).getChildFile (name);
}

juce::File midiChannelSettingsFile ()
{
    return settingsFile (juce::String (productName) + "-midi-channel.txt");
}

juce::File midiLearnSettingsFile ()
{
    return settingsFile (juce::String (productName) + "-midi-learn.txt");
}

juce::File expressionInputSettingsFile ()
{
    return settingsFile (juce::String (productName) + "-expression-input.txt");
}

const std::array<ExpressionInputSettings::Field, ExpressionInputSettings::numValues>& ExpressionInputSettings::fields ()
{
    // The rows must stay in the order of the Index enum, because the constructor and clampField
    // look them up by position.
    static const std::array<Field, numValues> table{{
        {0, 4, 1},    // expressionMode
        {1, 96, 2},   // pitchBendRange
        {1, 96, 48},  // mpePitchBendRange
        {1, 15, 15},  // mpeLowerMembers
        {1, 15, 15},  // mpeUpperMembers
        {0, 127, 74}, // slideController
        {0, 7, 0},    // input preset index of the settings page
        {0, 3, 1},    // slideMode
        {0, 4, 1},    // custom expressionMode
        {1, 96, 2},   // custom pitchBendRange
        {1, 96, 48},  // custom mpePitchBendRange
        {1, 15, 15},  // custom mpeLowerMembers
        {1, 15, 15},  // custom mpeUpperMembers
        {0, 127, 74}, // custom slideController
        {0, 3, 1},    // custom slideMode
    }};
    return table;
}

int ExpressionInputSettings::clampField (int index, int value)
{
    // The settings page once had a ninth input preset at index 8; it is now index 5.
    if (index == inputPresetIndex && value == 8)
        return 5;
    // The index must be below numValues, as nothing checks it here. A stored pitchBendRange of
    // 200, for example, becomes 96.
    const auto& f = fields ()[(size_t)index];
    return juce::jlimit (f.minimum, f.maximum, value);
}

ExpressionInputSettings::ExpressionInputSettings ()
{
    // The array has no initialiser of its own, so this loop is what gives every value a defined
    // start.
    for (size_t i = 0; i < values.size (); ++i)
        values[i] = fields ()[i].defaultValue;
}

const std::array<std::pair<const char*, int>, 7>& expressionInputParameterIds ()
{
    using S = ExpressionInputSettings;
    static const std::array<std::pair<const char*, int>, 7> ids{{
        {"expressionMode", S::expressionMode},
        {"pitchBendRange", S::pitchBendRange},
        {"mpePitchBendRange", S::mpePitchBendRange},
        {"mpeLowerMembers", S::mpeLowerMembers},
        {"mpeUpperMembers", S::mpeUpperMembers},
        {"slideController", S::slideController},
        {"slideMode", S::slideMode},
    }};
    return ids;
}

int parseSettingsInteger (const juce::String& text)
{
    auto p = text.getCharPointer ();
    while (*p != 0 && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    // The sum is kept in 64 bits and capped at 2147483648, one above INT_MAX, so that INT_MIN can
    // still be reached after the sign is applied. Without a minus sign the final limit brings the
    // cap down to 2147483647.
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (long long)(*p - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1; // saturate; keeps the loop from overflowing
        ++p;
    }
    if (negative)
        value = -value;
    return (int)juce::jlimit ((long long)INT_MIN, (long long)INT_MAX, value);
}

bool writeSettingsFileAtomically (const juce::File& target, const juce::String& text)
{
    if (target == juce::File ())
        return false;

    target.getParentDirectory ().createDirectory (); // failure shows up when the stream cannot open

    // The target is untouched until the replacement at the end, so a failed write leaves the
    // previous settings in place. The inner scope closes the stream first, since Windows may
    // refuse to move a file that is still open.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile (), settingsWriteBufferSize);
        if (!stream.openedOk ())
            return false;

        // Line ends are CR LF; text that already carries CR LF is kept as it is.
        const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
        // Collapsing CR LF to LF before expanding keeps an existing pair from turning into CR CR
        // LF. The null line-ending argument makes the stream write the text unchanged.
        stream.writeText (crlf, false, false, nullptr);
        // Buffered data may reach the disk only here, so the status is checked after the flush.
        stream.flush ();
        if (stream.getStatus ().failed ())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary ();
}

bool readSettingsFile (const juce::File& file, juce::String& text)
{
    if (file == juce::File () || !file.existsAsFile ())
        return false;
    text = file.loadFileAsString ();
    return true;
}

int loadMidiChannelSetting ()
{
    juce::String text;
    if (!readSettingsFile (midiChannelSettingsFile (), text))
        return -1;
    // Text without digits parses to 0, so a file that exists but is empty selects choice 0 and not
    // "nothing stored".
    const auto value = parseSettingsInteger (text.trim ());
    return value < 0 ? -1 : value;
}

void saveMidiChannelSetting (int choiceIndex)
{
    writeSettingsFileAtomically (midiChannelSettingsFile (), juce::String (choiceIndex));
}

std::vector<MidiLearnFileEntry> parseMidiLearnText (const juce::String& text)
{
    std::vector<MidiLearnFileEntry> entries;
    for (const auto& line : splitLines (text))
    {
        // A line reads cc|parameterId|enabled|modeId, and fields after the fourth are ignored. The
        // last two may be missing: "74|x" gives controller 74 for x, enabled, with an empty
        // modeId.
        const auto fields = splitAtEvery (line, '|');
        if (fields.size () < 2)
            continue;
        const auto cc = parseSettingsInteger (fields[0]);
        // A bad line is skipped on its own; the lines around it still count.
        if (cc < 0 || fields[1].isEmpty ())
            continue;

        MidiLearnFileEntry entry;
        entry.cc = cc;
        entry.parameterId = fields[1];
        entry.enabled = fields.size () < 3 || parseSettingsInteger (fields[2]) != 0;
        if (fields.size () >= 4)
            entry.modeId = fields[3];
        entries.push_back (entry);
    }
    return entries;
}

juce::String formatMidiLearnText (const std::vector<MidiLearnFileEntry>& entries)
{
    juce::String text;
    for (const auto& e : entries)
    {
        // These are the entries that parseMidiLearnText would drop, so they are not written in the
        // first place.
        if (e.cc < 0 || e.parameterId.isEmpty ())
            continue;
        text << e.cc << "|" << e.parameterId << "|" << (e.enabled ? "1" : "0") << "|" << e.modeId << "\r\n";
    }
    return text;
}

std::vector<MidiLearnFileEntry> loadMidiLearnFile ()
{
    juce::String text;
    if (!readSettingsFile (midiLearnSettingsFile (), text))
        return {};
    return parseMidiLearnText (text);
}

void saveMidiLearnFile (const std::vector<MidiLearnFileEntry>& entries)
{
    writeSettingsFileAtomically (midiLearnSettingsFile (), formatMidiLearnText (entries));
}

ExpressionInputSettings parseExpressionInputText (const juce::String& text)
{
    using S = ExpressionInputSettings;
    S settings;
    const auto fields = splitAtEvery (text, ',');
    const int count = fields.size ();

    // Callers must have checked that the fields up to last exist. Each number is clamped by its
    // own row, so one bad value cannot spoil its neighbours.
    auto take = [&] (int first, int last)
    {
        for (int i = first; i <= last; ++i)
            settings.values[(size_t)i] = S::clampField (i, parseSettingsInteger (fields[i]));
    };

    // Values come in groups; a group that is not complete keeps its defaults.
    if (count >= 3)
        take (0, 2);
    // With five fields, for example, only the first three are used, and fields 3 and 4 keep their
    // defaults.
    if (count >= 6)
        take (3, 5);
    if (count >= 7)
        take (6, 6);
    if (count >= 8)
        take (7, 7);

    // The custom set-up is all or nothing: a file with 8 to 14 fields has its extra values ignored
    // and is handled like the shorter form below.
    if (count >= S::numValues)
    {
        take (8, 14);
    }
    else if (settings.values[S::inputPresetIndex] == 0)
    {
        // A file written before the custom set-up was stored: with input preset 0
        // selected, the active values stand in for the custom set-up.
        for (int i = 0; i <= 5; ++i)
            settings.values[(size_t)(S::customExpressionMode + i)] = settings.values[(size_t)i];
        // Slide mode needs its own line because inputPresetIndex sits between it and the first six
        // values and has no custom counterpart: 0..5 go to 8..13, and 7 goes to 14.
        settings.values[S::customSlideMode] = settings.values[S::slideMode];
    }
    return settings;
}

juce::String formatExpressionInputText (const ExpressionInputSettings& settings)
{
    juce::StringArray parts;
    // The order of the array is the file format, so inserting a value in the middle would shift
    // the meaning of every later field in stored files.
    for (auto v : settings.values)
        parts.add (juce::String (v));
    return parts.joinIntoString (",");
}

ExpressionInputSettings loadExpressionInputSettings ()
{
    juce::String text;
    // The empty braces run the constructor, so a missing file gives the table's defaults, not
    // zeros.
    if (!readSettingsFile (expressionInputSettingsFile (), text))
        return {};
    return parseExpressionInputText (text);
}

void saveExpressionInputSettings (const ExpressionInputSettings& settings)
{
    writeSettingsFileAtomically (expressionInputSettingsFile (), formatExpressionInputText (settings));
}

void applyStoredSettingValue (juce::RangedAudioParameter* parameter, int plainValue)
{
    if (parameter == nullptr)
        return;
    // The stored number is a plain value such as 48, while the parameter's setter expects a
    // position within 0..1, hence the conversion through its own range.
    const auto& range = parameter->getNormalisableRange ();
    const auto snapped = range.snapToLegalValue ((float)plainValue);
    parameter->setValueNotifyingHost (range.convertTo0to1 (snapped));
}

void applyMidiChannelSetting (const ParameterLookup& lookup)
{
    // When nothing is stored, the parameter keeps the value it already has.
    const auto choice = loadMidiChannelSetting ();
    if (choice >= 0)
        applyStoredSettingValue (lookup ("midiChannel"), choice);
}

void applyExpressionInputSettings (const ExpressionInputSettings& settings, const ParameterLookup& lookup)
{
    // Only the seven active values reach parameters. The input preset index and the custom set-up
    // are for the settings page alone.
    for (const auto& [id, index] : expressionInputParameterIds ())
        applyStoredSettingValue (lookup (id), settings.values[(size_t)index]);
}
} // namespace kelvo
