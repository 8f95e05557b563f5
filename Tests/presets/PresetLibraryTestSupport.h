/*
 * Builds preset documents for tests: a PresetFileSpec carries the attribute values, presetText
 * turns it into XML and writePresetText puts that text on disk, while testIdentity gives a
 * matching instrument identity.
 */
#pragma once

#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetValidation.h"
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

namespace kelvo::testing
{
inline PresetInstrumentIdentity testIdentity ()
{
    PresetInstrumentIdentity identity;
    // These two strings and the sound version repeat literals in presetText, so change both
    // together.
    identity.productId = "com.kelvoaudio.fm";
    identity.product = "Kelvo Vorrel";
    identity.soundVersion = 1;
    identity.isCompatible = &isLegacyFmPreset;
    identity.migrate = &migrateLegacyFmPreset;
    return identity;
}

struct PresetFileSpec
{
    // The bank's ID comes third but its title last: {"Claims", id, bank, "Pads", "1"} sets factory
    // to "1" and leaves the title empty.
    PresetFileSpec (juce::String n, juce::String p, juce::String b, juce::String c = "Pads", juce::String f = "0",
                    juce::String title = {})
        : name (n), presetId (p), bankId (b), category (c), factory (f), bank (title)
    {
    }
    juce::String name;
    juce::String presetId;
    juce::String bankId;
    juce::String category;
    juce::String factory;
    juce::String bank;
};

// A small preset document written as text, as another program might have.
inline juce::String presetText (const PresetFileSpec& spec)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS";
    // Values go in unescaped, so a quote or ampersand in one would make the document malformed.
    text << " name=\"" << spec.name << "\"";
    // An empty ID leaves its attribute out altogether, whereas an empty name or category is still
    // written as "".
    if (spec.presetId.isNotEmpty ())
        text << " presetId=\"" << spec.presetId << "\"";
    if (spec.bankId.isNotEmpty ())
        text << " bankId=\"" << spec.bankId << "\"";
    text << " category=\"" << spec.category << "\" factory=\"" << spec.factory << "\"";
    if (spec.bank.isNotEmpty ())
        text << " bank=\"" << spec.bank << "\"";
    // Tests replace soundVersion="1" by exact text, so another spelling here would leave their
    // documents unaltered.
    text << " product=\"Kelvo Vorrel\" productId=\"com.kelvoaudio.fm\" soundVersion=\"1\" schemaVersion=\"1\">\n"
         << "  <PARAM id=\"drive\" value=\"10\"/>\n  <PARAM id=\"op1Ratio\" value=\"1\"/>\n</PARAMETERS>\n";
    return text;
}

inline juce::File writePresetText (const juce::File& file, const PresetFileSpec& spec)
{
    file.getParentDirectory ().createDirectory ();
    file.replaceWithText (presetText (spec));
    return file;
}

} // namespace kelvo::testing
