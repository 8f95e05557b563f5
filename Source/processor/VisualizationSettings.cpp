/*
 * Stores the visualization options as one line of space-separated integers, using the path,
 * integer parsing and atomic writing shared with the other user settings. Loading reads a bounded
 * number of bytes and passes the text to a parser that starts from the defaults and replaces only
 * what it can use. Fields are known by position, so format and parse must keep the same order.
 */
#include "processor/UserSettingsFiles.h"

namespace kelvo
{
namespace
{
// A valid file is fifteen to a few dozen bytes; anything beyond this is not read.
constexpr juce::int64 maximumVisualizationFileBytes = 4096;

bool isOneOf (int value, std::initializer_list<int> allowed)
{
    for (auto a : allowed)
        if (value == a)
            return true;
    return false;
}

// Fields at every single space; two spaces in a row give an empty field.
juce::StringArray splitAtEverySpace (const juce::String& text)
{
    juce::StringArray fields;
    // An empty text has no fields at all, so the parser keeps every default.
    if (text.isEmpty ())
        return fields;
    int start = 0;
    for (;;)
    {
        const auto space = text.indexOfChar (start, ' ');
        if (space < 0)
        {
            fields.add (text.substring (start));
            break;
        }
        fields.add (text.substring (start, space));
        start = space + 1;
    }
    return fields;
}

bool readAtMost (const juce::File& file, juce::int64 maximumBytes, juce::String& text)
{
    if (file == juce::File () || !file.existsAsFile ())
        return false;
    juce::FileInputStream stream (file);
    if (!stream.openedOk ())
        return false;
    juce::MemoryBlock data;
    // A longer file is cut off here, not refused, so its beginning is still parsed.
    stream.readIntoMemoryBlock (data, (ssize_t)maximumBytes);
    text = juce::String::createStringFromData (data.getData (), (int)data.getSize ());
    return true;
}
} // namespace

juce::File visualizationSettingsFile (const juce::String& productName)
{
    return settingsFile (productName + "-visualization.txt");
}

juce::String formatVisualizationSettingsText (const VisualizationSettings& s)
{
    // The defaults give "720 30 0 1 0 48".
    juce::String text;
    text << s.maxResolution << ' ' << s.frameRate << ' ' << (s.showVirtualKeys ? 1 : 0) << ' ' << s.scene << ' '
         << (s.keysFullRange ? 1 : 0) << ' ' << s.keysLowestNote;
    return text;
}

VisualizationSettings parseVisualizationSettingsText (const juce::String& text)
{
    VisualizationSettings s;
    const auto fields = splitAtEverySpace (text);
    const auto n = fields.size ();
    auto field = [&fields] (int index) { return parseSettingsInteger (fields[index]); };

    if (n >= 2)
    {
        const auto resolution = field (0);
        // Resolution and rate must match a listed value: 900 keeps the default 720 and is not
        // rounded to a neighbour.
        if (isOneOf (resolution, {720, 1080, 1440, 2160}))
            s.maxResolution = resolution;
        const auto rate = field (1);
        if (isOneOf (rate, {15, 30, 60}))
            s.frameRate = rate;
    }
    if (n >= 3)
        s.showVirtualKeys = field (2) != 0;
    // The scene is clamped instead, so 99 becomes 64 and a field without digits becomes 0.
    if (n >= 4)
        s.scene = juce::jlimit (0, 64, field (3));
    // The two key options count only as a pair; with five fields both keep their defaults.
    if (n >= 6)
    {
        s.keysFullRange = field (4) != 0;
        s.keysLowestNote = juce::jlimit (24, 60, field (5));
    }
    return s;
}

VisualizationSettings loadVisualizationSettings (const juce::String& productName)
{
    juce::String text;
    if (!readAtMost (visualizationSettingsFile (productName), maximumVisualizationFileBytes, text))
        return {};
    return parseVisualizationSettingsText (text);
}

void saveVisualizationSettings (const VisualizationSettings& settings, const juce::String& productName)
{
    writeSettingsFileAtomically (visualizationSettingsFile (productName), formatVisualizationSettingsText (settings));
}
} // namespace kelvo
