#include "processor/PluginState.h"

#include "presets/PresetNumber.h"
#include "presets/PresetValidation.h"

#include <cmath>
#include <unordered_map>

namespace kelvo
{
namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// A plain decimal number: optional sign, digits with an optional point (at
// least one digit), optional exponent. Anything else, "nan" and "inf"
// included, is not a number here.
bool isDecimalNumberText (const juce::String& text)
{
    auto p = text.getCharPointer ();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9')
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
        {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int exponentDigits = 0;
        while (*p >= '0' && *p <= '9')
        {
            ++p;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return *p == 0;
}
// "VC2!" read as a little-endian 32-bit number.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

} // namespace

juce::String presetAttributeKey ()
{
    return juce::String ("KelvoVorrel").toLowerCase () + "PresetName";
}

juce::ValueTree copyCombinedState (juce::AudioProcessorValueTreeState& mainTree,
                                   juce::AudioProcessorValueTreeState& internalTree)
{
    auto result = mainTree.copyState ();
    // copyState flushes and copies under the internal tree's own lock.
    const auto internalState = internalTree.copyState ();
    for (const auto& child : internalState)
        result.appendChild (child.createCopy (), nullptr);
    return result;
}

bool isFiniteNumberValue (const juce::var& value)
{
    // Parameters hold floats, so the value must also stay finite when narrowed.
    auto finiteAsFloat = [] (double v) { return std::isfinite (v) && std::isfinite ((float)v); };
    if (value.isInt () || value.isInt64 () || value.isBool ())
        return true;
    if (value.isDouble ())
        return finiteAsFloat ((double)value);
    if (value.isString ())
    {
        // Read by the C library's rule, which reports an exponent beyond the
        // double range; the framework's reader lets such an exponent wrap
        // round and hands back an ordinary number.
        const auto text = value.toString ().trim ();
        double number = 0.0;
        return isDecimalNumberText (text) && parsePresetNumber (text, number) && finiteAsFloat (number);
    }
    return false;
}

juce::ValueTree mergeLoadedState (const juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& tree)
{
    auto result = tree.copyState ();

    std::unordered_map<juce::String, juce::ValueTree> resultById;
    resultById.reserve ((size_t)result.getNumChildren ());
    for (auto child : result)
        resultById.emplace (child.getProperty (idProperty).toString (), child);

    std::unordered_map<juce::String, int> loadedIds;
    loadedIds.reserve ((size_t)loaded.getNumChildren ());
    for (const auto& child : loaded)
        loadedIds.emplace (child.getProperty (idProperty).toString (), 0);

    // Parameters the loaded state does not mention return to their defaults;
    // sequencer lanes are kept, so an older state does not clear them.
    for (auto child : result)
    {
        const auto id = child.getProperty (idProperty).toString ();
        if (id.startsWith ("seqLane") || loadedIds.count (id) != 0)
            continue;
        if (auto* parameter = tree.getParameter (id))
            child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue ()), nullptr);
    }

    for (const auto& child : loaded)
    {
        if (!child.hasProperty (valueProperty))
            continue;
        const auto id = child.getProperty (idProperty).toString ();
        if (tree.getParameter (id) == nullptr)
            continue;
        const auto& value = child.getProperty (valueProperty);
        // A value that is not a finite number would reach the parameter as NaN
        // or infinity; it counts as absent and the parameter keeps its value.
        if (!isFiniteNumberValue (value))
            continue;
        const auto target = resultById.find (id);
        if (target != resultById.end ())
            target->second.setProperty (valueProperty, value, nullptr);
    }
    return result;
}

void restoreCombinedState (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& mainTree,
                           juce::AudioProcessorValueTreeState& internalTree)
{
    mainTree.replaceState (mergeLoadedState (state, mainTree));
    internalTree.replaceState (mergeLoadedState (state, internalTree));
}

void writeStateBlob (const juce::ValueTree& combinedState, const CurrentPresetRecord& preset,
                     juce::MemoryBlock& destData)
{
    if (!combinedState.isValid ())
        return;
    auto xml = combinedState.createXml ();
    if (xml == nullptr)
        return;

    const auto key = presetAttributeKey ();
    xml->setAttribute (key, preset.name);
    xml->setAttribute (key + "Category", preset.category);
    xml->setAttribute (key + "IsFactory", preset.isFactory ? 1 : 0);
    xml->setAttribute (key + "Author", preset.author);
    xml->setAttribute ("currentPresetId", preset.presetId);
    xml->setAttribute ("currentBankId", preset.bankId);

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

bool readStateBlob (const void* data, int sizeInBytes, const juce::Identifier& stateType, CurrentPresetRecord& preset,
                    juce::ValueTree& state)
{
    // The framework's binary XML form: magic, stored length L > 0, then the text,
    // of which the min (L, bytes present) bytes are read.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return false;
    const auto storedLength = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return false;
    const auto* text = static_cast<const char*> (data) + 8;
    auto textBytes = (size_t)juce::jmin (sizeInBytes - 8, storedLength);
    // A writer that counted the closing zero into the length still wrote text.
    while (textBytes > 0 && text[textBytes - 1] == 0)
        --textBytes;

    // The framework's parser takes "</" as the end of an element without reading
    // the rest of the tag, so text cut inside the root's end tag would still
    // parse; a state that does not end with its root's complete end is refused.
    // The test reads the bytes, before anything decodes them.
    const auto rootTag = stateType.toString ();
    if (!endsWithCompleteEndTag (text, textBytes, rootTag.toRawUTF8 ()))
        return false;

    // A host hands back whatever the project file holds: the same checks as a
    // preset from outside, with room for the state's nesting.
    const auto xml = parseOutsideXml (text, textBytes);
    // The root must be exactly the state type (hasTagName would ignore case).
    if (xml == nullptr || xml->getTagName () != rootTag)
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (!tree.isValid ())
        return false;

    const auto key = presetAttributeKey ();
    if (xml->hasAttribute (key))
        preset.name = xml->getStringAttribute (key);
    if (xml->hasAttribute (key + "Category"))
        preset.category = xml->getStringAttribute (key + "Category");
    if (xml->hasAttribute (key + "IsFactory"))
        preset.isFactory = xml->getBoolAttribute (key + "IsFactory");
    if (xml->hasAttribute (key + "Author"))
        preset.author = xml->getStringAttribute (key + "Author");
    preset.presetId = xml->getStringAttribute ("currentPresetId");
    preset.bankId = xml->getStringAttribute ("currentBankId");

    state = tree;
    return true;
}
} // namespace kelvo
