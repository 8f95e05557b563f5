/*
 * Checks text a user enters as a preset name, bank title or category, answering with a message or
 * a plain yes or no. The functions share no state and never alter the text, so a caller that wants
 * a trimmed name must trim it itself.
 */
#include "presets/PresetNames.h"

namespace kelvo
{
namespace
{
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isAllowedNameCharacter (juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-';
}
} // namespace

juce::String validatePresetName (const juce::String& text, int maximumLength)
{
    const auto trimmed = text.trim ();
    if (trimmed.isEmpty ())
        return "Enter a name.";

    // Runs over the untrimmed text, so a tab or line end at either side is refused although
    // trimming would drop it.
    for (auto p = text.getCharPointer (); !p.isEmpty (); ++p)
        if (isControlCharacter (*p))
            return "Control characters are not allowed.";

    if (maximumLength > 0)
    {
        if (trimmed.length () > maximumLength)
            return "Use at most " + juce::String (maximumLength) + " characters.";

        for (auto p = text.getCharPointer (); !p.isEmpty (); ++p)
            if (!isAllowedNameCharacter (*p))
                return "Use only A-Z, a-z, 0-9, spaces, _ and -.";
    }
    return {};
}

bool isValidPresetCategory (const juce::String& text)
{
    if (text.isEmpty () || text != text.trim ())
        return false;
    if (text == "." || text == "..")
        return false;
    if (text.containsAnyOf ("/\\:"))
        return false;
    return text == juce::File::createLegalFileName (text);
}
} // namespace kelvo
