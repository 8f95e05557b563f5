/*
 * Carries preset XML between memory and disk. On the way out the document is normalised in place
 * first, so that the tree in memory can be compared with what is read back, and the target is
 * replaced last. On the way in, a loaded document gets its missing identity in memory, is checked,
 * and is then copied into a library record. Both ways use the same loader, so a file it refuses
 * never replaces the target.
 */
#include "presets/PresetFile.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetNumber.h"
#include "presets/PresetValidation.h"

#include <cmath>

namespace kelvo
{
namespace
{
struct ParamIdOrder
{
    // Digits sort before letters and upper case before lower, so "op10Ratio" comes before
    // "op1Ratio": they first differ at the fourth character, where "0" is less than "R".
    static int compareElements (const juce::XmlElement* a, const juce::XmlElement* b) noexcept
    {
        // juce::String comparison walks Unicode code points.
        return a->getStringAttribute ("id").compare (b->getStringAttribute ("id"));
    }
};

// Same names, the same attributes with the same values in any order, and the
// same children in the same order, text included.
bool sameDocument (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getTagName () != b.getTagName () || a.isTextElement () != b.isTextElement ())
        return false;
    if (a.isTextElement ())
        return a.getText () == b.getText ();

    // The loop below looks for a's attributes in b, so without this count an extra attribute in b
    // would go unnoticed.
    if (a.getNumAttributes () != b.getNumAttributes ())
        return false;
    for (int i = 0; i < a.getNumAttributes (); ++i)
    {
        const auto name = a.getAttributeName (i);
        // A missing attribute reads as an empty string, so hasAttribute is needed to tell it from
        // one that is present but empty.
        if (!b.hasAttribute (name) || b.getStringAttribute (name) != a.getAttributeValue (i))
            return false;
    }

    auto* childA = a.getFirstChildElement ();
    auto* childB = b.getFirstChildElement ();
    for (; childA != nullptr && childB != nullptr;
         childA = childA->getNextElement (), childB = childB->getNextElement ())
        if (!sameDocument (*childA, *childB))
            return false;
    // The walk stops at the end of the shorter list; a child left over on either side means the
    // documents differ.
    return childA == nullptr && childB == nullptr;
}

juce::XmlElement::TextFormat presetTextFormat ()
{
    juce::XmlElement::TextFormat format;
    // JUCE ends lines with CR LF by default; a fixed line end gives the same text on every
    // platform.
    format.newLineChars = "\n";
    // Long enough that an element's attributes always stay on one line.
    format.lineWrapLength = 1000000;
    return format;
}

// Either marker PARAM is enough for a label; without one the result is empty even when an
// operatorCount is present. If operatorCount occurs twice, the last one counts.
const char* engineLabelFor (const juce::XmlElement& preset)
{
    bool ours = false;
    int operatorIndex = -1;
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        if (!child->getTagName ().equalsIgnoreCase ("PARAM"))
            continue;
        const auto id = child->getStringAttribute ("id");
        if (id == "op1Ratio" || id == "sixOperatorAlgorithm")
            ours = true;
        else if (id == "operatorCount")
        {
            const double value = presetNumberOr (child->getStringAttribute ("value"), 0.0);
            // The range is tested before the cast because converting NaN or a huge double to int
            // is undefined. 1.6 rounds to 2 and gives "OP 6"; 3.0 becomes -1 and ends at "OP 4",
            // as do 1 and a missing operatorCount.
            operatorIndex = (value >= 0.0 && value <= 2.0) ? (int)std::nearbyint (value) : -1;
        }
    }

    if (!ours)
        return "";
    if (operatorIndex == 0)
        return "OP 2 - UNISON 7";
    if (operatorIndex == 2)
        return "OP 6";
    return "OP 4";
}
} // namespace

void sortParamChildrenById (juce::XmlElement& preset)
{
    if (preset.getNumChildElements () < 2)
        return;
    // sortChildElements takes its comparator by non-const reference, so it has to be a named
    // object.
    ParamIdOrder order;
    preset.sortChildElements (order, true);
}

// Works on the caller's document directly: when a later PARAM is refused, the earlier ones have
// already been rewritten.
bool normalizePresetValues (juce::XmlElement& preset)
{
    if (!isValidPresetXml (preset))
        return false;

    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        if (!child->getTagName ().equalsIgnoreCase ("PARAM"))
            continue;
        if (child->getStringAttribute ("id").isEmpty () || !child->hasAttribute ("value"))
            return false;

        double value = 0.0;
        if (!parsePresetNumber (child->getStringAttribute ("value"), value))
            return false;
        // A number can be finite as a double and still too large for a float: 1e39 exceeds the
        // float limit of about 3.4e38 and is refused by the check below.
        const auto narrowed = (float)value;
        if (!std::isfinite (narrowed))
            return false;

        child->setAttribute ("value", formatPresetValue (narrowed));
    }

    // Sorting relinks the children, so it waits until the walk over them has ended.
    sortParamChildrenById (preset);
    return true;
}

bool writePresetFileVerified (const juce::File& target, juce::XmlElement& preset)
{
    if (!normalizePresetValues (preset))
        return false;

    const auto folder = target.getParentDirectory ();
    if (!folder.isDirectory () && !folder.createDirectory ().wasOk ())
        return false;

    // Deletes the temporary file on every path out of here.
    juce::TemporaryFile temporary (target);

    {
        // The inner scope closes the stream before the file is read back and moved; Windows may
        // refuse to replace or rename a file that is still open.
        juce::FileOutputStream out (temporary.getFile ());
        if (!out.openedOk ())
            return false;
        preset.writeTo (out, presetTextFormat ());
        // Writes are buffered, so a full disk may show up only at the flush; the status is read
        // after it.
        out.flush ();
        if (out.getStatus ().failed ())
            return false;
    }

    auto readBack = loadPresetXmlFile (temporary.getFile ());
    if (readBack == nullptr || !sameDocument (*readBack, preset))
        return false;

    return temporary.overwriteTargetFileWithTemporary ();
}

bool readPresetInfo (const juce::File& file, PresetInfo& info, bool factory)
{
    auto preset = loadPresetXmlFile (file);
    if (preset == nullptr || !preset->getTagName ().equalsIgnoreCase ("PARAMETERS"))
        return false;

    // The IDs are added to the loaded tree alone, so a file without a preset ID has it worked out
    // again on each read.
    if (!ensurePresetIdentity (*preset, factory))
        return false;

    // A preset the loader would refuse for its sound version is not listed.
    if (checkPresetSoundVersion (*preset, runningPresetSoundVersion).isNotEmpty ())
        return false;

    info.presetId = preset->getStringAttribute ("presetId");
    info.bankId = preset->getStringAttribute ("bankId");

    // One PARAM with both attributes is enough and ends the search; their contents are not
    // examined here.
    bool hasUsableParam = false;
    for (auto* child = preset->getFirstChildElement (); child != nullptr && !hasUsableParam;
         child = child->getNextElement ())
        hasUsableParam = child->getTagName ().equalsIgnoreCase ("PARAM") && child->hasAttribute ("id") &&
                         child->hasAttribute ("value");
    if (!hasUsableParam)
        return false;

    // The file name stands in only for an absent name; a name that is present but empty stays
    // empty.
    info.name =
        preset->hasAttribute ("name") ? preset->getStringAttribute ("name") : file.getFileNameWithoutExtension ();
    info.category = preset->getStringAttribute ("category");
    info.description = preset->getStringAttribute ("description").trim ();
    info.author = preset->getStringAttribute ("author").trim ();
    info.bank = preset->getStringAttribute ("bank").trim ();

    // The text is already trimmed, so a description of nothing but spaces is replaced as well.
    if (info.description.isEmpty ())
        info.description = generatePresetDescription (*preset, info.category);

    info.engineLabel = engineLabelFor (*preset);

    // Taken from the document's own attribute; the factory argument only steers the identity
    // defaults above.
    info.factory = preset->getBoolAttribute ("factory");
    info.maximumCpuPercent = (float)presetNumberOr (preset->getStringAttribute ("maximumCpuPercent"), -1.0);
    info.maximumOutputDb = (float)presetNumberOr (preset->getStringAttribute ("maximumOutputDb"), -1000.0);
    info.featured = preset->getBoolAttribute ("featured");
    info.markedForDeletion = preset->getBoolAttribute ("markedForDeletion");
    info.file = file.getFullPathName ();
    return true;
}
} // namespace kelvo
