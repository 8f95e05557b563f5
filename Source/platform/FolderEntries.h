#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kelvo
{
// A folder's entries read by the system's own listing, their names as raw
// bytes. The framework's listing turns every name into its text type at once,
// and a name of invalid UTF-8 (which a file system allows) can make that
// conversion read or write past the name; here nothing decodes a name until
// the caller has judged its bytes.

// The names of the folder's entries, "." and ".." left out; empty when the
// folder cannot be read. The order is the system's.
std::vector<std::string> readFolderEntryNames (const juce::File& folder);

// Whether the framework's text type holds these bytes exactly: every
// character it decodes takes as many bytes as it needs when encoded again, none
// decodes to zero, and the name does not start inside a character. Only
// then can a juce::File name the entry. Valid UTF-8 always passes.
bool frameworkTextHoldsBytes (const std::string& name);

// Removes the folder and everything in it by raw names, never following a
// link (a link is removed, not what it names). Unlike the framework's removal
// it also removes FIFOs, sockets and devices, which the framework's listing
// does not show. True when nothing is left; a missing folder counts as removed.
bool removeFolderTree (const juce::File& folder);

// The name ends with the extension (".xml"), compared byte by byte with ASCII
// letter case ignored, and has something before it.
bool nameHasExtension (const std::string& name, const char* extension);
} // namespace kelvo
