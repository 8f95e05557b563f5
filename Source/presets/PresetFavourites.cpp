#include "presets/PresetFavourites.h"

#include "platform/UserFolders.h"
#include "presets/PresetValidation.h"

namespace kelvo
{
namespace
{
// Far above any list a person marks by hand; anything larger is not ours.
constexpr juce::int64 maximumFavouritesFileBytes = 2 * 1024 * 1024;

// The root the instrument writes (read in any letter case). A list under any
// other root, however well-formed, is another program's or a damaged one, and
// is treated as damaged.
constexpr const char* favouritesRootName = "PRESET_FAVOURITES";

bool writeFavourites (const juce::File& file, const juce::XmlElement& document)
{
    if (file.getFullPathName ().isEmpty ())
        return false;
    const auto folder = file.getParentDirectory ();
    if (!folder.isDirectory () && !folder.createDirectory ().wasOk ())
        return false;

    // Deletes the temporary file on every path out of here.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile ());
        if (!out.openedOk ())
            return false;
        document.writeTo (out, {});
        out.flush ();
        if (out.getStatus ().failed ())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary ();
}
// A favourites file that exists but is refused by the reader is never written
// over: the user may still mend it, and its entries are the user's. Until it
// changes on disk (or the program starts again) the list is held here,
// starting empty, and marks made meanwhile last as long as the program runs.
struct DamagedFavourites
{
    juce::String path;
    juce::int64 size = -1;
    juce::Time modified;
    juce::XmlElement held{favouritesRootName};
    bool reported = false;

    bool isFor (const juce::File& file) const
    {
        return path.isNotEmpty () && file.getFullPathName () == path && file.getSize () == size &&
               file.getLastModificationTime () == modified;
    }
};

std::unique_ptr<DamagedFavourites>& damagedFavourites ()
{
    static std::unique_ptr<DamagedFavourites> damaged;
    return damaged;
}

// The document to work on: the file's, the list held for a damaged file, or
// a new empty list when there is no file. The flag tells a held list.
std::unique_ptr<juce::XmlElement> currentFavourites (const juce::File& file, bool& held)
{
    held = false;
    auto& damaged = damagedFavourites ();
    if (damaged != nullptr && damaged->isFor (file))
    {
        held = true;
        return std::make_unique<juce::XmlElement> (damaged->held);
    }

    auto document = readFavouritesDocument (file);
    if (document != nullptr)
    {
        damaged.reset ();
        return document;
    }
    if (!file.existsAsFile ())
    {
        damaged.reset ();
        return std::make_unique<juce::XmlElement> (favouritesRootName);
    }

    damaged = std::make_unique<DamagedFavourites> ();
    damaged->path = file.getFullPathName ();
    damaged->size = file.getSize ();
    damaged->modified = file.getLastModificationTime ();
    held = true;
    return std::make_unique<juce::XmlElement> (damaged->held);
}
} // namespace

juce::File favouritesFile ()
{
    const auto maker = makerDataFolder ();
    if (maker == juce::File ())
        return {};
    return maker.getChildFile ("Preset Favourites").getChildFile (juce::String (productFolderName) + ".xml");
}

std::unique_ptr<juce::XmlElement> readFavouritesDocument (const juce::File& file)
{
    if (file.getFullPathName ().isEmpty () || !file.existsAsFile () || file.getSize () > maximumFavouritesFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || (juce::int64)bytes.getSize () > maximumFavouritesFileBytes)
        return {};
    // The same checks as any other outside XML: no document type, strict
    // UTF-8, the pre-scan's references, nesting and element limits.
    auto document = parseOutsideXml (bytes.getData (), bytes.getSize ());
    if (document == nullptr || !document->getTagName ().equalsIgnoreCase (favouritesRootName))
        return {};
    return document;
}

bool isPresetFavourite (const juce::String& presetId, const juce::String& bankId)
{
    bool held = false;
    const auto document = currentFavourites (favouritesFile (), held);
    for (auto* child = document->getFirstChildElement (); child != nullptr; child = child->getNextElement ())
        if (child->getStringAttribute ("presetId") == presetId && child->getStringAttribute ("bankId") == bankId)
            return true;
    return false;
}

bool setPresetFavourite (const juce::String& presetId, const juce::String& bankId, bool favourite)
{
    if (presetId.isEmpty () || bankId.isEmpty ())
        return false;
    const auto file = favouritesFile ();
    if (file.getFullPathName ().isEmpty ())
        return false;

    bool held = false;
    auto document = currentFavourites (file, held);

    for (int i = document->getNumChildElements (); --i >= 0;)
    {
        auto* child = document->getChildElement (i);
        if (child->getStringAttribute ("presetId") == presetId && child->getStringAttribute ("bankId") == bankId)
            document->removeChildElement (child, true);
    }

    if (favourite)
    {
        auto* entry = document->createNewChildElement ("FAVOURITE");
        entry->setAttribute ("presetId", presetId);
        entry->setAttribute ("bankId", bankId);
    }

    if (held)
    {
        damagedFavourites ()->held = *document;
        return true;
    }
    return writeFavourites (file, *document);
}

bool takeDamagedFavouritesNotice ()
{
    bool held = false;
    currentFavourites (favouritesFile (), held);
    auto& damaged = damagedFavourites ();
    if (!held || damaged == nullptr || damaged->reported)
        return false;
    damaged->reported = true;
    return true;
}

void migrateLegacyFavourites (const std::vector<PresetInfo>& library)
{
    const auto file = favouritesFile ();
    bool held = false;
    auto document = currentFavourites (file, held);
    if (held || document->getNumChildElements () == 0)
        return;

    bool changed = false;
    for (auto* child = document->getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        if (child->hasAttribute ("presetId"))
            continue;

        const auto name = child->getStringAttribute ("name");
        const auto category = child->getStringAttribute ("category");
        const bool factory = child->getBoolAttribute ("factory", false);

        const PresetInfo* match = nullptr;
        int matches = 0;
        for (const auto& preset : library)
            if (preset.name == name && preset.category == category && preset.factory == factory)
            {
                match = &preset;
                ++matches;
            }
        if (matches != 1)
            continue;

        child->setAttribute ("presetId", match->presetId);
        child->setAttribute ("bankId", match->bankId);
        child->removeAttribute ("name");
        child->removeAttribute ("category");
        child->removeAttribute ("factory");
        changed = true;
    }

    // A failed write is tried again the next time the library is listed.
    if (changed)
        writeFavourites (file, *document);
}
} // namespace kelvo
