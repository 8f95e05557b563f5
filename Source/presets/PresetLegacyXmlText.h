#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kelvo
{
// The text that legacy preset IDs are computed from: an element written in the
// framework's default text layout as it stood when those IDs were first given
// out (declaration with UTF-8, "\r\n" line ends, attributes wrapped once a line
// holds more than 60 characters of them, two-space indentation, every character
// outside a small safe set written as a numeric entity). Kept here, byte for
// byte, so that a framework upgrade can never change a stored preset's ID.
juce::String legacyPresetXmlText (const juce::XmlElement& element);

// 64-bit string hash over the Unicode characters of a text:
// h = h * 101 + c, starting at 0, wrapping modulo 2^64.
std::uint64_t legacyPresetTextHash (const juce::String& text);
} // namespace kelvo
