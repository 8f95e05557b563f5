/*
 * Guards the standalone settings in both directions. On opening, the file must parse as a
 * properties document, or a rename is tried and a notice is stored for later collection; only then
 * is the properties object built, because its constructor reads the file. On a change, keys and
 * values are stripped of characters XML forbids before the base class can save them. A damaged
 * file that cannot be renamed leads to an empty, unsaved set.
 */
#include "processor/StandaloneSettingsFile.h"

#include "presets/PresetValidation.h"

#include <cstdio>
#include <vector>

namespace kelvo
{
namespace
{
// The framework's properties document's root.
constexpr const char* propertiesRootName = "PROPERTIES";
// The file holds the instrument's state (a document of up to the preset
// limit) in a text form a third longer, beside the device set-up.
constexpr juce::int64 maximumSettingsFileBytes = 4 * maximumPresetFileBytes;

// Shared by the check, which sets it, and the taker, which empties it. A further damaged file
// before that replaces the message.
juce::String& pendingNotice ()
{
    static juce::String notice;
    return notice;
}

bool isXmlCharacter (juce::juce_wchar c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= 0x10ffff);
}

// Whether the file reads as a sound properties document; false when it
// cannot be read at all.
bool readsAsSettings (const juce::File& settings)
{
    if (settings.getSize () > maximumSettingsFileBytes)
        return false;
    juce::FileInputStream in (settings);
    if (!in.openedOk ())
        return false;
    juce::MemoryBlock bytes;
    // One byte more than the limit, so a file that grew after the size test arrives as too long,
    // not as a cut piece of the right size.
    in.readIntoMemoryBlock (bytes, (ssize_t)maximumSettingsFileBytes + 1);
    if (in.getStatus ().failed ())
        return false;
    const auto document =
        parseOutsideXml (bytes.getData (), bytes.getSize (), maximumOutsideXmlDepth, maximumSettingsFileBytes);
    return document != nullptr && document->getTagName () == propertiesRootName;
}
} // namespace

juce::File damagedSettingsFileFor (const juce::File& settings, juce::Time date)
{
    const auto stem = settings.getFileNameWithoutExtension () + ".damaged-" + date.formatted ("%Y-%m-%d");
    auto aside = settings.getSiblingFile (stem + settings.getFileExtension ());
    // A link whose target is gone can count as not existing, yet its name is taken, so links are
    // tested too.
    for (int number = 2; aside.exists () || aside.isSymbolicLink (); ++number)
        aside = settings.getSiblingFile (stem + " " + juce::String (number) + settings.getFileExtension ());
    return aside;
}

SettingsFileCheck checkStandaloneSettingsFile (const juce::File& settings, juce::Time date)
{
    SettingsFileCheck check;
    if (settings.getFullPathName ().isEmpty () || (!settings.exists () && !settings.isSymbolicLink ()))
        return check;
    if (readsAsSettings (settings))
        return check;

    check.damaged = true;
    // The name must be a free one, since on some systems a rename replaces what stands there.
    const auto aside = damagedSettingsFileFor (settings, date);
    // A rename keeps the bytes as they are and needs no read access.
    check.movedAside =
        std::rename (settings.getFullPathName ().toRawUTF8 (), aside.getFullPathName ().toRawUTF8 ()) == 0;
    if (check.movedAside)
    {
        check.aside = aside;
        pendingNotice () = "The settings file could not be read, so the settings were reset. The old file was kept as "
                           "\"" +
                           aside.getFullPathName () + "\".";
    }
    else
    {
        pendingNotice () = "The settings file \"" + settings.getFullPathName () +
                           "\" could not be read, so the settings were reset. It was left as it is, and settings "
                           "are not saved until the program starts again.";
    }
    return check;
}

juce::String takeSettingsResetNotice ()
{
    auto notice = pendingNotice ();
    pendingNotice ().clear ();
    return notice;
}

juce::String withoutForbiddenXmlCharacters (const juce::String& text)
{
    // Looks first and builds a new string only when something has to go; other text comes back as
    // it is.
    bool clean = true;
    for (auto p = text.getCharPointer (); !p.isEmpty () && clean;)
        clean = isXmlCharacter (p.getAndAdvance ());
    if (clean)
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8 ());
    for (auto p = text.getCharPointer (); !p.isEmpty ();)
    {
        const auto c = p.getAndAdvance ();
        if (isXmlCharacter (c))
            result += juce::String::charToString (c);
    }
    return result;
}

namespace
{
// Cleans every name and value of the element and those below it; true when
// anything changed.
bool cleanElementTree (juce::XmlElement& root)
{
    bool changed = false;
    // An explicit stack instead of recursion keeps deep nesting off the call stack.
    std::vector<juce::XmlElement*> pending{&root};
    while (!pending.empty ())
    {
        auto* element = pending.back ();
        pending.pop_back ();
        if (element->isTextElement ())
        {
            const auto text = element->getText ();
            const auto clean = withoutForbiddenXmlCharacters (text);
            if (clean != text)
            {
                element->setText (clean);
                changed = true;
            }
            continue;
        }
        juce::StringArray names, values;
        bool attributesChanged = false;
        for (int i = 0; i < element->getNumAttributes (); ++i)
        {
            const auto name = element->getAttributeName (i);
            const auto value = element->getAttributeValue (i);
            names.add (withoutForbiddenXmlCharacters (name));
            values.add (withoutForbiddenXmlCharacters (value));
            attributesChanged = attributesChanged || names[i] != name || values[i] != value;
        }
        if (attributesChanged)
        {
            // The attributes are all written anew because a name itself may have changed. One left
            // with no name is dropped, and of two names that become equal the later value stays.
            element->removeAllAttributes ();
            for (int i = 0; i < names.size (); ++i)
                if (names[i].isNotEmpty ())
                    element->setAttribute (names[i], values[i]);
            changed = true;
        }
        for (auto* child = element->getFirstChildElement (); child != nullptr; child = child->getNextElement ())
            pending.push_back (child);
    }
    return changed;
}

juce::String cleanPropertyValue (const juce::String& value)
{
    // Two passes are needed: a numeric reference to character 11 is plain text to the first and
    // turns into the forbidden character only when parsed. The document is written out again only
    // if it changed, so other values keep their own layout.
    auto clean = withoutForbiddenXmlCharacters (value);
    // As the framework's writer judges a value to be XML.
    if (auto document = juce::parseXML (clean))
        if (cleanElementTree (*document))
            clean = document->toString (juce::XmlElement::TextFormat ().singleLine ().withoutHeader ());
    return clean;
}
} // namespace

GuardedPropertiesFile::GuardedPropertiesFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (file, options)
{
}

void GuardedPropertiesFile::propertyChanged ()
{
    {
        const juce::ScopedLock lock (getLock ());
        auto& properties = getAllProperties ();
        // Runs backwards so that removing an entry does not shift those still to come; a cleaned
        // key added at the end is already behind. The array is edited directly, as the set's own
        // setters would call this method again.
        for (int i = properties.size (); --i >= 0;)
        {
            const auto key = properties.getAllKeys ()[i];
            const auto value = properties.getAllValues ()[i];
            const auto cleanKey = withoutForbiddenXmlCharacters (key);
            const auto cleanValue = cleanPropertyValue (value);
            if (cleanKey == key && cleanValue == value)
                continue;
            properties.remove (juce::StringRef (key));
            if (cleanKey.isNotEmpty ())
                properties.set (cleanKey, cleanValue);
        }
    }
    // The base class may save right here, so the cleaning has to be finished.
    juce::PropertiesFile::propertyChanged ();
}

std::unique_ptr<GuardedPropertiesFile> openStandaloneSettings (juce::PropertiesFile::Options options)
{
    const auto file = options.getDefaultFile ();
    // After a successful move nothing is left under this name, so the settings start empty and
    // saving follows the options as given.
    const auto check = checkStandaloneSettingsFile (file);
    const bool leftInPlace = check.damaged && !check.movedAside;
    // Has to be set before the options are handed over; otherwise the clear below could write an
    // empty set over the file.
    if (leftInPlace)
        options.doNotSave = true;
    auto settings = std::make_unique<GuardedPropertiesFile> (file, options);
    // The framework's reader has read the damaged file laxly; none of it is kept.
    if (leftInPlace)
        settings->clear ();
    return settings;
}
} // namespace kelvo
