#pragma once

#include "presets/PresetInstrumentIdentity.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace kelvo
{
// Limits of what the loader accepts at all.
constexpr juce::int64 maximumPresetFileBytes = 2097152;
constexpr int maximumPresetElements = 32768;
constexpr int maximumPresetDepth = 2;

// Every preset document passes these layers before anything reads it; each
// refuses the whole input at its first failure.
//
// Bytes, markup, structure, for a file on disk: size, zero bytes, UTF-8, the
// text pre-scan and the structure check. None when any of them refuses.
std::unique_ptr<juce::XmlElement> loadPresetXmlFile (const juce::File& file);

// Called with every file that loadPresetXmlFile reads; empty to stop. Lets a
// test see which files a library operation parses. Message thread.
void setPresetFileParseObserver (std::function<void (const juce::File&)> observer);

// The same for a stream (archive entries, imported files).
std::unique_ptr<juce::XmlElement> readPresetXmlFromStream (juce::InputStream& stream);

// Markup pre-scan (allowed constructs, nesting depth, element count) before the
// XML parser runs, then the parse and the structure check.
std::unique_ptr<juce::XmlElement> parsePresetXmlText (const juce::String& text);

// The layout of a preset document and the numbers in it.
bool isValidPresetXml (const juce::XmlElement& preset);

// Whose preset it is and which sound version it needs. On success the element
// is migrated when needed and stamped with the running instrument's identity;
// a refused element is left as it was. Empty string = passed.
juce::String checkPresetInstrumentIdentity (juce::XmlElement& preset, const PresetInstrumentIdentity& identity,
                                            bool trusted);

// A file without product attributes that still has the FM operator ratios.
bool isLegacyFmPreset (const juce::XmlElement& preset);

// Files from before the operator count existed played four operators.
void migrateLegacyFmPreset (juce::XmlElement& preset);
} // namespace kelvo
