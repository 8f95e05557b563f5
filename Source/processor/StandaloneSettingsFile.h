#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace kelvo
{
// The standalone program's own settings file (sound, audio and MIDI device
// set-up, window) goes through the same guarded reader as every other XML
// from outside. A file that is not well-formed, not readable or not the
// framework's properties document is never read laxly and never overwritten
// in place: it is moved aside once, under a name that says so, and the player
// is told where it is. Message thread only.

// Beside the file: its name, ".damaged-" and the date, its extension
// ("Kelvo Vorrel.damaged-2026-12-28.settings"); " 2", " 3", ... after the date
// while that name is taken.
juce::File damagedSettingsFileFor (const juce::File& settings, juce::Time date);

// What the check found.
struct SettingsFileCheck
{
    bool damaged = false; // the file was there and was refused
    bool movedAside = false;
    juce::File aside; // where the old file is now, when moved
};

// Judges the file before anything reads it: missing or sound, nothing
// happens; damaged, it is moved aside and the notice below is set. The root
// must be the framework's "PROPERTIES".
SettingsFileCheck checkStandaloneSettingsFile (const juce::File& settings,
                                               juce::Time date = juce::Time::getCurrentTime ());

// The message for the player about the last damaged file found, once; empty
// when there is none or it was taken already.
juce::String takeSettingsResetNotice ();

// Text without the characters XML forbids (control characters but tab and
// line ends, surrogates, U+FFFE and U+FFFF). The framework's writer would
// write them as references no reader may accept.
juce::String withoutForbiddenXmlCharacters (const juce::String& text);

// The framework's properties file that never holds, and so never writes, a
// character XML forbids: every key and value is cleaned when it changes. The
// framework writes a value that parses as XML as elements, decoding its
// references, so such a value is cleaned as a document too. With doNotSave
// in the options it never writes at all.
class GuardedPropertiesFile : public juce::PropertiesFile
{
public:
    explicit GuardedPropertiesFile (const juce::File& file, const Options& options);

protected:
    void propertyChanged () override;
};

// The standalone program's settings: checks the file the options name, then
// opens it. A damaged file that could not be moved aside is neither read nor
// ever written: the settings start empty and are not saved.
std::unique_ptr<GuardedPropertiesFile> openStandaloneSettings (juce::PropertiesFile::Options options);
} // namespace kelvo
