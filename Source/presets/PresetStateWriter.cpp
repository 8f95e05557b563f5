/*
 * Turns a parameter state into a preset file: strips the per-user children, converts the tree to
 * XML, rewrites its numbers, sets the identity and descriptive attributes on the root and hands
 * the result to the verified write. The number rewrite pairs tree children with XML elements by
 * position, so it must run after the stripping and before anything adds, removes or reorders
 * children. The caller's tree stays stripped even when a later step fails.
 */
#include "presets/PresetStateWriter.h"

#include "presets/PerUserParameters.h"
#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetNumber.h"

namespace kelvo
{
namespace
{
// The framework prints numeric tree properties through the process-wide C++
// locale, which a host may have set to a decimal comma; write the numbers of
// the parameter children in the classic form instead.
void writeValuesLocaleIndependently (const juce::ValueTree& state, juce::XmlElement& preset)
{
    auto* element = preset.getFirstChildElement ();
    for (int i = 0; i < state.getNumChildren () && element != nullptr; ++i, element = element->getNextElement ())
    {
        const auto& value = state.getChild (i).getProperty ("value");
        // A value held as text keeps its form; only numeric ones are rewritten. A bool passes
        // through double, so true is written as 1.
        if (value.isDouble () || value.isInt () || value.isInt64 () || value.isBool ())
            element->setAttribute ("value", formatExactDouble ((double)value));
    }
}
} // namespace

void removePerUserParametersFromState (juce::ValueTree& state)
{
    removeMidiChannelFromState (state);
    removeExpressionInputFromState (state);

    // Counts down because removing child i shifts only the children after it, which have been
    // visited already.
    for (int i = state.getNumChildren (); --i >= 0;)
    {
        const auto id = state.getChild (i).getProperty ("id").toString ();
        if (id == "volumeDb" || id.startsWith ("volumeMode"))
            state.removeChild (i, nullptr);
    }
}

bool writePresetFromState (const juce::File& target, juce::ValueTree& state, const PresetInstrumentIdentity& identity,
                           const juce::String& name, const juce::String& category, const juce::String& description,
                           float maximumCpuPercent, float maximumOutputDb, const juce::String& author,
                           const juce::String& bankTitle, const juce::String& bankId, const juce::String& presetId)
{
    removePerUserParametersFromState (state);

    auto preset = state.createXml ();
    if (preset == nullptr)
        return false;
    writeValuesLocaleIndependently (state, *preset);

    preset->setAttribute ("name", name);
    // Without an ID from the caller each save draws a new random one, so saving over an existing
    // preset keeps its identity only when its ID is passed in.
    preset->setAttribute ("presetId", presetId.isNotEmpty () ? presetId : juce::Uuid ().toDashedString ());
    preset->setAttribute ("bankId", bankId.isNotEmpty () ? bankId : juce::String (defaultUserBankId));

    if (!ensurePresetIdentity (*preset, false))
        return false;

    preset->setAttribute ("category", category);
    preset->setAttribute ("factory", "0");

    const auto title = bankTitle.trim ();
    preset->setAttribute ("bank", title.isNotEmpty () ? title : juce::String ("User"));
    preset->setAttribute ("featured", "0");

    const auto trimmedDescription = description.trim ();
    preset->setAttribute ("description", trimmedDescription.isNotEmpty ()
                                             ? trimmedDescription
                                             : generatePresetDescription (*preset, category));

    const auto trimmedAuthor = author.trim ();
    // A blank author leaves the attribute alone, so one that came along as a property of the
    // state's root stays.
    if (trimmedAuthor.isNotEmpty ())
        preset->setAttribute ("author", trimmedAuthor);

    // A negative figure is not written, but 0 is; the output level below is likewise skipped at
    // -1000 or less.
    if (maximumCpuPercent >= 0.0f)
        preset->setAttribute ("maximumCpuPercent", formatPresetMeasurement ((double)maximumCpuPercent));
    if (maximumOutputDb > -1000.0f)
        preset->setAttribute ("maximumOutputDb", formatPresetMeasurement ((double)maximumOutputDb));

    preset->setAttribute ("schemaVersion", "1");
    preset->setAttribute ("productId", identity.productId);
    preset->setAttribute ("product", identity.product);
    preset->setAttribute ("soundVersion", juce::String (identity.soundVersion));

    return writePresetFileVerified (target, *preset);
}
} // namespace kelvo
