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
// Outside XML that is not a preset (the plug-in state, the per-user files)
// may nest; never as deep as this.
constexpr int maximumOutsideXmlDepth = 64;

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

// Markup pre-scan (well-formed markup as for parseOutsideXml, allowed
// constructs, nesting depth, element count) before the XML parser runs, then
// the parse and the structure check.
std::unique_ptr<juce::XmlElement> parsePresetXmlText (const juce::String& text);

// Every other XML from outside (a host's state blob, the per-user files) takes
// the same byte and markup checks with the preset's size (or the one given)
// and element limits
// and a nesting limit: no more than maximumPresetFileBytes, no zero byte,
// strict UTF-8, then the pre-scan (well-formed by the standard's rules: only
// its characters, quoted attributes apart from each other and never twice on
// an element, end tags that match, one root; allowed constructs, references,
// at most maximumDepth levels, maximumPresetElements elements), and only then
// the parser. These documents are elements and attributes only: one that holds
// text between its elements is refused too. None when any of them refuses;
// the rest of the layout is the caller's to check.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes,
                                                   int maximumDepth = maximumOutsideXmlDepth,
                                                   juce::int64 maximumBytes = maximumPresetFileBytes);

// Whether the bytes end, white space aside, with the complete end tag of a
// root named tag ("</tag>", white space allowed before the '>') or with an
// empty element's "/>". Reads only the bytes given.
bool endsWithCompleteEndTag (const void* data, size_t numBytes, const char* tag);

// The layout of a preset document and the numbers in it.
bool isValidPresetXml (const juce::XmlElement& preset);

// Whose preset it is and which sound version it needs. On success the element
// is migrated when needed and stamped with the running instrument's identity;
// a refused element is left as it was. Empty string = passed.
juce::String checkPresetInstrumentIdentity (juce::XmlElement& preset, const PresetInstrumentIdentity& identity,
                                            bool trusted);

// The sound version check of the loader alone: a whole number of at least 1
// and no newer than the running one. Empty string = passed; the version is
// stored in version when given.
juce::String checkPresetSoundVersion (const juce::XmlElement& preset, int runningSoundVersion,
                                      double* version = nullptr);

// A file without product attributes that still has the FM operator ratios.
bool isLegacyFmPreset (const juce::XmlElement& preset);

// Files from before the operator count existed played four operators.
void migrateLegacyFmPreset (juce::XmlElement& preset);
} // namespace kelvo
