// libFuzzer target over the preset loader: any byte stream goes through the
// byte, markup and structure layers, and what passes goes on through the
// identity, normalising and legacy-ID code that every loaded file meets.
// Beyond crashes and leaks it checks two properties that must always hold.
#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLegacyXmlText.h"
#include "presets/PresetNumber.h"
#include "presets/PresetValidation.h"

#include <cmath>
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

void checkNumberRoundTrip (const juce::String& text)
{
    double value = 0.0;
    if (!kelvo::parsePresetNumber (text, value))
        return;
    if (!std::isfinite (value))
        std::abort (); // the parser must never hand out a non-finite number

    const auto narrowed = (float)value;
    if (!std::isfinite (narrowed))
        return;

    double back = 0.0;
    if (!kelvo::parsePresetNumber (kelvo::formatPresetValue (narrowed), back) || (float)back != narrowed)
        std::abort (); // nine digits must read back to the same float
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    auto preset = kelvo::readPresetXmlFromStream (stream);

    if (size < 64 && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int)size))
        checkNumberRoundTrip (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int)size));

    if (preset == nullptr)
        return 0;

    // The private serializer must agree with the framework's default text.
    if (kelvo::legacyPresetXmlText (*preset) != preset->toString ())
        std::abort ();

    auto copy = std::make_unique<juce::XmlElement> (*preset);
    kelvo::ensurePresetIdentity (*copy, size % 2 == 0);
    kelvo::generatePresetDescription (*copy, copy->getStringAttribute ("category"));
    kelvo::checkPresetInstrumentIdentity (*copy, fuzzIdentity (), size % 3 == 0);

    // A document the loader accepted must normalise, and its normal form must load again.
    if (!kelvo::normalizePresetValues (*preset))
        std::abort ();
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    format.lineWrapLength = 1000000;
    if (kelvo::parsePresetXmlText (preset->toString (format)) == nullptr)
        std::abort ();
    return 0;
}
