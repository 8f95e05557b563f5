// libFuzzer target over the bank archive reader: any byte stream goes through
// the end-record checks, the framework's ZIP reader, the entry-name rules and
// the per-document checks. Beyond crashes and leaks it checks what an
// accepted archive must always be: one bank of valid, distinct presets.
#include "presets/PresetBackup.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetValidation.h"

#include <cstdint>
#include <cstdlib>

namespace
{
kelvo::PresetInstrumentIdentity fuzzIdentity ()
{
    kelvo::PresetInstrumentIdentity identity;
    identity.productId = "com.kelvoaudio.fm";
    identity.product = "Kelvo Vorrel";
    identity.soundVersion = 1;
    identity.isCompatible = &kelvo::isLegacyFmPreset;
    identity.migrate = &kelvo::migrateLegacyFmPreset;
    return identity;
}

void checkAccepted (const std::vector<kelvo::ImportedPreset>& presets, bool archive)
{
    if (presets.empty () || presets.size () > (size_t)kelvo::maximumPresetBackupEntries ||
        (!archive && presets.size () != 1))
        std::abort ();

    const auto bankId = presets.front ().xml->getStringAttribute ("bankId");
    const auto bank = presets.front ().xml->getStringAttribute ("bank");
    juce::StringArray paths;
    for (const auto& preset : presets)
    {
        const auto& xml = *preset.xml;
        if (!kelvo::isValidPresetXml (xml) || !kelvo::isValidPresetUuid (xml.getStringAttribute ("presetId")) ||
            xml.getStringAttribute ("bankId") != bankId || xml.getStringAttribute ("bank") != bank ||
            xml.hasAttribute ("factory") || preset.category.isEmpty ())
            std::abort ();
        const auto path = kelvo::presetRelativePath (bankId, xml.getStringAttribute ("presetId"));
        if (paths.contains (path, true))
            std::abort (); // one source never brings the same preset twice
        paths.add (path);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto recognises = [] (const juce::String& id) { return id.isNotEmpty (); };
    const auto choices = [] (const juce::XmlElement& preset)
    { return preset.getNumChildElements () % 7 == 6 ? juce::Result::fail ("refused") : juce::Result::ok (); };

    for (const bool archive : {true, false})
    {
        juce::MemoryInputStream stream (data, size, false);
        std::vector<kelvo::ImportedPreset> presets;
        const auto error =
            kelvo::readPresetBackup (stream, archive, "PARAMETERS", fuzzIdentity (), recognises, presets, choices);
        if (error.isEmpty ())
            checkAccepted (presets, archive);
        else if (!presets.empty ())
            std::abort (); // a refused source leaves the output alone
    }
    return 0;
}
