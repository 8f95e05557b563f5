/*
 * Gives presets a stable identity and puts their contents into words. ensurePresetIdentity fills
 * what a document lacks, deriving a missing preset ID from two hashes of its text, and then
 * accepts the result only if both IDs pass isValidPresetUuid. The description path reads a few
 * PARAM values, picks words by threshold, and names up to three modulation targets through
 * readableParameterName. Nothing here touches a file or keeps state between calls.
 */
#include "presets/PresetIdentity.h"

#include "presets/PresetLegacyXmlText.h"
#include "presets/PresetNumber.h"

#include <algorithm>
#include <cstring>

namespace kelvo
{
namespace
{
const char* hexDigits = "0123456789abcdef";

// The dashes fall before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits. The
// high half of each byte comes first, so 0xa5 is written "a5".
juce::String dashedUuidText (const juce::uint8 (&bytes)[16])
{
    juce::String text;
    text.preallocateBytes (40);
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text << "-";
        text << juce::String::charToString ((juce::juce_wchar)hexDigits[bytes[i] >> 4])
             << juce::String::charToString ((juce::juce_wchar)hexDigits[bytes[i] & 0x0f]);
    }
    return text;
}

// The tag matches in any letter case but the ID must match exactly; of several with the same ID
// the first is taken.
const juce::XmlElement* findParamChild (const juce::XmlElement& preset, const juce::String& id)
{
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
        if (child->getTagName ().equalsIgnoreCase ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;
    return nullptr;
}

double paramValueOr (const juce::XmlElement& preset, const juce::String& id, double fallback)
{
    if (auto* child = findParamChild (preset, id))
        if (child->hasAttribute ("value"))
            return presetNumberOr (child->getStringAttribute ("value"), fallback);
    return fallback;
}
} // namespace

bool isValidPresetUuid (const juce::String& text)
{
    if (text.length () != 36)
        return false;

    const juce::Uuid uuid (text);
    if (uuid.isNull ())
        return false;

    // The parser accepts more spellings than the one allowed here, such as upper-case digits.
    // Writing the UUID out again and comparing refuses all but the lower-case dashed form.
    return uuid.toDashedString () == text;
}

// Favourites are stored by preset ID, so a change to the hashed text, the prefix or the byte order
// would detach the marks on presets identified this way.
juce::String legacyPresetId (const juce::XmlElement& preset)
{
    const auto text = legacyPresetXmlText (preset);
    const auto h1 = legacyPresetTextHash (text);
    const auto h2 = legacyPresetTextHash ("legacy-preset:" + text);

    juce::uint8 bytes[16];
    for (int i = 0; i < 8; ++i)
    {
        // The lowest byte goes first: a hash of 0x1122334455667788 puts 0x88 in byte 0 and 0x11 in
        // byte 7.
        bytes[i] = (juce::uint8) ((h1 >> (8 * i)) & 0xff);
        bytes[8 + i] = (juce::uint8) ((h2 >> (8 * i)) & 0xff);
    }

    // Mark it as a name-based (version 5) UUID of the standard variant.
    bytes[6] = (juce::uint8) (0x50 + (bytes[6] & 0x0f));
    // Keeps the low six bits and sets the top two to binary 10, so 0xf3 becomes 0xb3.
    bytes[8] = (juce::uint8) (0x80 + (bytes[8] & 0x3f));
    return dashedUuidText (bytes);
}

bool ensurePresetIdentity (juce::XmlElement& preset, bool factory)
{
    // This comes before the bank attributes are filled in, so the hash covers the document as it
    // was passed in. An ID that is present but malformed is kept and fails the check at the end.
    if (!preset.hasAttribute ("presetId"))
        preset.setAttribute ("presetId", legacyPresetId (preset));

    if (!preset.hasAttribute ("bankId"))
        preset.setAttribute ("bankId", factory ? factoryBankId : defaultUserBankId);

    // Unlike the IDs, a title that is present but blank counts as missing.
    if (preset.getStringAttribute ("bank").trim ().isEmpty ())
        preset.setAttribute ("bank", factory ? "Factory" : "User");

    return isValidPresetUuid (preset.getStringAttribute ("presetId")) &&
           isValidPresetUuid (preset.getStringAttribute ("bankId"));
}

juce::String presetRelativePath (const juce::String& bankId, const juce::String& presetId)
{
    return bankId + "/" + presetId + ".xml";
}

std::vector<PresetBankInfo> collectPresetBanks (const std::vector<PresetInfo>& presets)
{
    std::vector<PresetBankInfo> banks;
    for (const auto& preset : presets)
    {
        // A bank keeps the title of its first preset; later presets can only turn its factory flag
        // on.
        auto found = std::find_if (banks.begin (), banks.end (),
                                   [&] (const PresetBankInfo& b) { return b.bankId == preset.bankId; });
        if (found != banks.end ())
            found->factory = found->factory || preset.factory;
        else
            banks.push_back ({preset.bankId, preset.bank, preset.factory});
    }
    return banks;
}

juce::String readableParameterName (const juce::String& parameterId)
{
    auto text = parameterId;
    // The prefix match is case-sensitive: "granularFilterCutoff" becomes "FilterCutoff" here and
    // "filter cutoff" at the end.
    for (auto* engine : {"subtractive", "additive", "spectral", "granular"})
        if (text.startsWith (engine))
            text = text.substring ((int)std::strlen (engine));

    juce::String spaced;
    for (auto p = text.getCharPointer (); !p.isEmpty ();)
    {
        const auto c = p.getAndAdvance ();
        // Each capital after the first character starts a new word, so a run of capitals is split
        // into single letters.
        if (juce::CharacterFunctions::isUpperCase (c) && spaced.isNotEmpty ())
            spaced << " ";
        spaced += c;
    }

    // Lower-casing has to come first, because the replacements look for lower-case "pwm" and
    // "lfo".
    return spaced.trim ().toLowerCase ().replace ("pwm", "PWM").replace ("lfo", "LFO");
}

juce::String generatePresetDescription (const juce::XmlElement& preset, const juce::String& category)
{
    const auto lowerCategory = category.toLowerCase ();
    juce::String noun = lowerCategory;
    if (lowerCategory == "pads")
        noun = "pad";
    else if (lowerCategory == "keys")
        noun = "keyboard sound";
    else if (lowerCategory == "strings")
        noun = "string sound";
    else if (lowerCategory == "brass")
        noun = "brass sound";
    else if (lowerCategory == "fx")
        noun = "effect";

    // The fallbacks fall in the middle ranges, so a preset with none of these three reads
    // "Rounded, balanced, warm".
    const double attack = paramValueOr (preset, "attackMs", 40.0);
    const double cutoff = paramValueOr (preset, "filterCutoff", 50.0);
    const double drive = paramValueOr (preset, "drive", 25.0);

    // The limits themselves belong to the middle word: an attack of exactly 20 or 800 is
    // "Rounded".
    const char* attackWord = attack > 800.0 ? "Slow" : (attack < 20.0 ? "Immediate" : "Rounded");
    const char* toneWord = cutoff < 35.0 ? "dark" : (cutoff > 68.0 ? "bright" : "balanced");
    const char* driveWord = drive > 60.0 ? "driven" : (drive < 20.0 ? "clean" : "warm");

    juce::String description;
    description << attackWord << ", " << toneWord << ", " << driveWord << " " << noun << ".";

    static const char* const sources[][2] = {
        {"ModeAt", "Pressure"},       {"ModeSlide", "Slide"}, {"ModeWheel", "Wheel"}, {"ModeExpression", "Expression"},
        {"ModeVelocity", "Velocity"}, {"ModeSwell", "Swell"}, {"ModeLfo", "LFO"}};

    // Phrases follow the order of the children, so the first three distinct ones found are used.
    juce::StringArray phrases;
    for (auto* child = preset.getFirstChildElement (); child != nullptr && phrases.size () < 3;
         child = child->getNextElement ())
    {
        if (!child->getTagName ().equalsIgnoreCase ("PARAM") || !child->hasAttribute ("value"))
            continue;
        if (presetNumberOr (child->getStringAttribute ("value"), 0.0) < 0.5)
            continue;

        const auto id = child->getStringAttribute ("id");
        for (const auto& source : sources)
        {
            if (!id.endsWith (source[0]))
                continue;

            // "filterCutoffModeLfo" loses "ModeLfo" and gives "LFO shapes filter cutoff".
            const auto target = id.dropLastCharacters ((int)std::strlen (source[0]));
            const auto phrase = juce::String (source[1]) + " shapes " + readableParameterName (target);
            // IDs that differ only in an engine prefix can give the same phrase; a repeat is
            // dropped and does not count towards the three.
            phrases.addIfNotAlreadyThere (phrase);
            break;
        }
    }

    if (phrases.isEmpty ())
        description << " Stored controls define the motion.";
    else
        description << " " << phrases.joinIntoString (". ") << ".";
    return description;
}
} // namespace kelvo
