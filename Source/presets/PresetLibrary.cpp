#include "presets/PresetLibrary.h"

#include "platform/FileAttributes.h"
#include "platform/FolderEntries.h"
#include "platform/UserFolders.h"
#include "presets/PresetFile.h"
#include "presets/PresetHost.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"

#include <algorithm>
#include <functional>
#include <map>

namespace kelvo
{
namespace
{
// Deeper than any library a person builds by hand; a walk stops there, so a
// bind mount that loops cannot keep it going.
constexpr int maximumLibraryDepth = 32;

void collectPresetFiles (const juce::File& folder, int depth, juce::Array<juce::File>& found)
{
    if (depth > maximumLibraryDepth)
        return;

    // Names are judged on their bytes: one the framework's text could not
    // hold exactly is skipped before anything decodes it. Hidden entries
    // (a leading '.') are left out.
    for (const auto& name : readFolderEntryNames (folder))
    {
        if (name[0] == '.' || !frameworkTextHoldsBytes (name))
            continue;
        const auto child = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (name.c_str ())));
        // A link could lead out of the library or back into it; neither is followed.
        if (isLinkOrReparsePoint (child))
            continue;
        if (isRealFolder (child))
            collectPresetFiles (child, depth + 1, found);
        else if (isRealFile (child) && nameHasExtension (name, ".xml"))
            found.add (child);
    }
}

// Letter case ignored first, then counted, so that the order is the same on
// every machine and for every directory walk.
struct PresetPathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b) noexcept
    {
        const auto& pathA = a.getFullPathName ();
        const auto& pathB = b.getFullPathName ();
        const int ignoringCase = pathA.compareIgnoreCase (pathB);
        return ignoringCase != 0 ? ignoringCase : pathA.compare (pathB);
    }
};

// A newly typed bank title keeps to the strict rule; the title of a bank the
// user library already holds only has to be non-empty and free of control
// characters, since an import may have brought one that the rule would refuse
// (a separate copy's " (Copy)") and the user must still be able to save into it.
std::vector<PresetInfo> scanWithOptionalCache (PresetLibraryCache* cache, const juce::File& folder, bool factory)
{
    return cache != nullptr ? scanPresetFolder (*cache, folder, factory) : scanPresetFolder (folder, factory);
}

int bankTitleLimit (const juce::File& userFolder, const juce::String& bankId, const juce::String& bankTitle,
                    PresetLibraryCache* cache)
{
    // Only a title the strict rule refuses needs the library scan.
    if (validatePresetName (bankTitle, maximumBankTitleLength).isEmpty ())
        return maximumBankTitleLength;
    for (const auto& preset : scanWithOptionalCache (cache, userFolder, false))
        if (preset.bankId == bankId && preset.bank == bankTitle.trim ())
            return 0;
    return maximumBankTitleLength;
}

bool sameNameForConflicts (const juce::String& a, const juce::String& b)
{
    return a.trim ().equalsIgnoreCase (b.trim ());
}
} // namespace

juce::File factoryPresetFolderForModule (const juce::File& moduleFile)
{
    auto folder = moduleFile.getParentDirectory ();
    for (int i = 0; i < 4; ++i)
    {
        if (folder == juce::File () || folder.getFullPathName ().isEmpty ())
            break;
        if (folder.getFileExtension ().equalsIgnoreCase (".vst3"))
            return folder.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("Presets");
        const auto parent = folder.getParentDirectory ();
        if (parent == folder)
            break;
        folder = parent;
    }
    return moduleFile.getParentDirectory ().getChildFile ("Presets");
}

juce::File factoryPresetFolder ()
{
    // JUCE finds the module from an address inside it: the plug-in's shared
    // library inside its bundle, or the standalone program.
    return factoryPresetFolderForModule (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::File userPresetFolder ()
{
    const auto productFolder = productDataFolder ();
    if (productFolder == juce::File ())
        return {};
    auto folder = productFolder.getChildFile ("Presets");
    // A failure shows up when something is written there.
    if (!folder.isDirectory ())
        folder.createDirectory ();
    return folder;
}

juce::Array<juce::File> findPresetFilesBelow (const juce::File& folder)
{
    juce::Array<juce::File> found;
    if (folder.getFullPathName ().isEmpty () || !folder.isDirectory ())
        return found;
    collectPresetFiles (folder, 0, found);
    PresetPathOrder order;
    found.sort (order, true);
    return found;
}

std::vector<PresetInfo> scanPresetFolder (const juce::File& folder, bool factory)
{
    std::vector<PresetInfo> presets;
    for (const auto& file : findPresetFilesBelow (folder))
    {
        PresetInfo info;
        if (!readPresetInfo (file, info, factory))
            continue;
        if (!factory && info.factory)
            continue;
        info.factory = factory;
        if (info.bank.isEmpty ())
            info.bank = factory ? "Factory" : "User";
        presets.push_back (std::move (info));
    }
    return presets;
}

namespace
{
// Why a user library file that does not read as a preset is left out, in the
// player's words. Only files that failed are judged, so the second read costs
// nothing on a sound library.
juce::String presetFileRefusal (const juce::File& file, const FileChangeStamp& stamp, const PresetInfo& info, bool read)
{
    if (read && info.factory)
        return "marked as a factory preset";
    if (!stamp.readable)
        return "cannot be read";
    if (stamp.sizeInBytes == 0)
        return "empty";
    if (stamp.sizeInBytes > maximumPresetFileBytes)
        return "too large";
    {
        juce::FileInputStream in (file);
        if (!in.openedOk ())
            return "cannot be read";
    }
    const auto preset = loadPresetXmlFile (file);
    if (preset == nullptr)
    {
        // Sound XML that the preset checks refuse is some other document.
        juce::MemoryBlock bytes;
        const bool sound = file.loadFileAsData (bytes) && parseOutsideXml (bytes.getData (), bytes.getSize ()) != nullptr;
        return sound ? "not a preset" : "not well-formed";
    }
    if (!preset->getTagName ().equalsIgnoreCase ("PARAMETERS"))
        return "not a preset";
    if (checkPresetSoundVersion (*preset, runningPresetSoundVersion).isNotEmpty ())
        return "made by a newer version";
    return "not a preset of this instrument";
}

PresetLibraryCache::FileEntry readFileEntry (const juce::File& file, const FileChangeStamp& stamp, bool factory)
{
    PresetLibraryCache::FileEntry entry;
    entry.sizeInBytes = stamp.sizeInBytes;
    entry.lastWriteMilliseconds = stamp.lastWriteMilliseconds;
    entry.fileIdentity = stamp.fileIdentity;
    PresetInfo info;
    const bool read = readPresetInfo (file, info, factory);
    entry.isPreset = read && (factory || !info.factory);
    if (entry.isPreset)
    {
        info.factory = factory;
        if (info.bank.isEmpty ())
            info.bank = factory ? "Factory" : "User";
        entry.info = std::move (info);
    }
    else if (!factory)
        entry.refusal = presetFileRefusal (file, stamp, info, read);
    // An unreadable stamp is never trusted: the file is read again next time.
    if (!stamp.readable)
        entry.fileIdentity = 0, entry.sizeInBytes = -1;
    return entry;
}

// Reads the entries of the files at the given indices. A caller on a thread
// that is asked to stop ends early; the flag tells it.
void readFileEntries (const juce::Array<juce::File>& files, const std::vector<FileChangeStamp>& stamps,
                      const std::vector<int>& indices, bool factory,
                      std::vector<PresetLibraryCache::FileEntry>& entries, bool& stopped)
{
    for (const int i : indices)
    {
        if (juce::Thread::currentThreadShouldExit ())
        {
            stopped = true;
            return;
        }
        entries[(size_t)i] = readFileEntry (files.getReference (i), stamps[(size_t)i], factory);
    }
}

// Walks the folder, reads each file's stamp and parses only what is new or
// changed; the map is replaced by the files of this walk. Appends each file's
// signature line to the key. The caller holds the cache's lock. A walk on a
// thread that is asked to stop ends early, sets the flag and leaves the map
// as it was.
// Before any file is parsed, the presets whose entries still hold can be
// handed to the function given.
using TrustedPresets = std::function<void (const std::vector<PresetInfo>&)>;

std::vector<PresetInfo> scanThroughEntries (std::map<juce::String, PresetLibraryCache::FileEntry>& entries,
                                            const juce::File& folder, bool factory, juce::String& key,
                                            bool& stopped, std::vector<UnreadablePresetFile>* unreadable = nullptr,
                                            const TrustedPresets& trusted = {})
{
    std::vector<PresetInfo> presets;
    if (stopped)
        return presets;
    const auto files = findPresetFilesBelow (folder);
    std::vector<FileChangeStamp> stamps ((size_t)files.size ());
    std::vector<PresetLibraryCache::FileEntry> read ((size_t)files.size ());
    std::vector<int> changed;
    for (int i = 0; i < files.size (); ++i)
    {
        const auto& file = files.getReference (i);
        const auto path = file.getFullPathName ();
        const auto stamp = readFileChangeStamp (file);
        stamps[(size_t)i] = stamp;
        key << path << "|" << (stamp.readable ? stamp.sizeInBytes : 0) << "|"
            << (stamp.readable ? stamp.lastWriteMilliseconds : 0) << "|"
            << juce::String ((juce::int64) (stamp.readable ? stamp.fileIdentity : 0)) << "\n";

        const auto known = entries.find (path);
        if (stamp.readable && known != entries.end () && known->second.sizeInBytes == stamp.sizeInBytes &&
            known->second.lastWriteMilliseconds == stamp.lastWriteMilliseconds &&
            known->second.fileIdentity == stamp.fileIdentity)
            read[(size_t)i] = known->second;
        else
            changed.push_back (i);
    }
    if (trusted && !changed.empty () && changed.size () < (size_t)files.size ())
    {
        std::vector<PresetInfo> unchanged;
        size_t next = 0;
        for (int i = 0; i < files.size (); ++i)
        {
            if (next < changed.size () && changed[next] == i)
                ++next;
            else if (read[(size_t)i].isPreset)
                unchanged.push_back (read[(size_t)i].info);
        }
        trusted (unchanged);
    }
    readFileEntries (files, stamps, changed, factory, read, stopped);
    if (stopped)
        return {};

    std::map<juce::String, PresetLibraryCache::FileEntry> walked;
    for (int i = 0; i < files.size (); ++i)
    {
        auto& entry = read[(size_t)i];
        const auto path = files.getReference (i).getFullPathName ();
        if (entry.isPreset)
            presets.push_back (entry.info);
        else if (unreadable != nullptr && !factory)
            unreadable->push_back ({path, entry.refusal});
        walked[path] = std::move (entry);
    }
    entries = std::move (walked);
    return presets;
}

// A preset is chosen by its preset ID and bank ID, so the library lists each
// pair once: a later file with the IDs of an earlier one (a copied file, or
// one brought in by hand) is left out, and choosing the listed preset always
// loads the listed file. The file itself stays where it is; a user file left
// out so is reported with the name of the preset that keeps the IDs.
std::vector<PresetInfo> withoutRepeatedIds (std::vector<PresetInfo> presets,
                                            std::vector<UnreadablePresetFile>* unreadable = nullptr)
{
    std::map<std::pair<juce::String, juce::String>, juce::String> seen;
    std::vector<PresetInfo> kept;
    kept.reserve (presets.size ());
    for (auto& preset : presets)
    {
        if (preset.presetId.isEmpty ())
        {
            kept.push_back (std::move (preset));
            continue;
        }
        const auto [at, added] = seen.emplace (std::make_pair (preset.presetId, preset.bankId), preset.name);
        if (added)
            kept.push_back (std::move (preset));
        else if (unreadable != nullptr && !preset.factory)
            unreadable->push_back ({preset.file, "same ID as \"" + at->second + "\""});
    }
    return kept;
}

// The listing kept between runs: the file entries of both libraries with each
// file's path relative to its library and its stamp. It is derived data: one
// that is missing, damaged, too large or of another version is ignored and
// written anew by the next listing.
constexpr const char* listingRootName = "LIBRARY_LISTING";
constexpr const char* listingVersion = "1";
constexpr juce::int64 maximumListingBytes = 8 * 1024 * 1024;
// Root, one element per library, one per file.
constexpr int listingDepth = 3;

bool isWholeNumberText (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    return digits.isNotEmpty () && digits.length () <= 20 && digits.containsOnly ("0123456789");
}

// The file the relative path names inside the folder, or none for a path
// that is absolute, empty, has empty, "." or ".." parts, or leads elsewhere.
juce::File listedFileInside (const juce::File& folder, const juce::String& relative)
{
    if (relative.isEmpty () || juce::File::isAbsolutePath (relative) || relative.startsWithChar ('/') ||
        relative.containsChar ('\\') || relative.containsChar ('\0'))
        return {};
    for (const auto& part : juce::StringArray::fromTokens (relative, "/", {}))
        if (part.isEmpty () || part == "." || part == "..")
            return {};
    const auto file = folder.getChildFile (relative);
    if (!file.isAChildOf (folder) || file.getRelativePathFrom (folder) != relative)
        return {};
    return file;
}

std::unique_ptr<juce::XmlElement> listingElement (const juce::String& relative,
                                                  const PresetLibraryCache::FileEntry& entry)
{
    auto element = std::make_unique<juce::XmlElement> ("FILE");
    element->setAttribute ("path", relative);
    element->setAttribute ("size", juce::String (entry.sizeInBytes));
    element->setAttribute ("time", juce::String (entry.lastWriteMilliseconds));
    element->setAttribute ("identity", juce::String ((juce::int64)entry.fileIdentity));
    element->setAttribute ("preset", entry.isPreset ? "1" : "0");
    if (entry.isPreset)
    {
        const auto& info = entry.info;
        element->setAttribute ("name", info.name);
        element->setAttribute ("category", info.category);
        element->setAttribute ("description", info.description);
        element->setAttribute ("engine", info.engineLabel);
        element->setAttribute ("author", info.author);
        element->setAttribute ("bank", info.bank);
        element->setAttribute ("presetId", info.presetId);
        element->setAttribute ("bankId", info.bankId);
        element->setAttribute ("cpu", juce::String ((double)info.maximumCpuPercent));
        element->setAttribute ("outputDb", juce::String ((double)info.maximumOutputDb));
        element->setAttribute ("featured", info.featured ? "1" : "0");
        element->setAttribute ("marked", info.markedForDeletion ? "1" : "0");
    }
    else
        element->setAttribute ("refusal", entry.refusal);
    return element;
}

bool readListingElement (const juce::XmlElement& element, const juce::File& folder, bool factory,
                         juce::String& path, PresetLibraryCache::FileEntry& entry)
{
    if (!element.hasTagName ("FILE"))
        return false;
    const auto file = listedFileInside (folder, element.getStringAttribute ("path"));
    const auto size = element.getStringAttribute ("size");
    const auto time = element.getStringAttribute ("time");
    const auto identity = element.getStringAttribute ("identity");
    const auto preset = element.getStringAttribute ("preset");
    if (file == juce::File () || !isWholeNumberText (size) || !isWholeNumberText (time) ||
        !isWholeNumberText (identity) || (preset != "0" && preset != "1"))
        return false;
    entry.sizeInBytes = size.getLargeIntValue ();
    entry.lastWriteMilliseconds = time.getLargeIntValue ();
    entry.fileIdentity = (juce::uint64)identity.getLargeIntValue ();
    // A stamp no readable file has would never be trusted anyway.
    if (entry.sizeInBytes < 0 || entry.fileIdentity == 0)
        return false;
    entry.isPreset = preset == "1";
    path = file.getFullPathName ();
    if (!entry.isPreset)
    {
        entry.refusal = element.getStringAttribute ("refusal");
        return true;
    }
    auto& info = entry.info;
    info.name = element.getStringAttribute ("name");
    info.category = element.getStringAttribute ("category");
    info.description = element.getStringAttribute ("description");
    info.engineLabel = element.getStringAttribute ("engine");
    info.author = element.getStringAttribute ("author");
    info.bank = element.getStringAttribute ("bank");
    info.presetId = element.getStringAttribute ("presetId");
    info.bankId = element.getStringAttribute ("bankId");
    info.maximumCpuPercent = (float)element.getDoubleAttribute ("cpu", -1.0);
    info.maximumOutputDb = (float)element.getDoubleAttribute ("outputDb", -1000.0);
    info.featured = element.getStringAttribute ("featured") == "1";
    info.markedForDeletion = element.getStringAttribute ("marked") == "1";
    info.factory = factory;
    info.file = path;
    return true;
}

// Both libraries' entries as the listing file holds them; a library whose
// folder is unknown is left out.
juce::String listingText (const PresetLibraryCache& cache, const juce::File& factoryFolder,
                          const juce::File& userFolder)
{
    juce::XmlElement root (listingRootName);
    root.setAttribute ("version", listingVersion);
    for (const bool factory : {true, false})
    {
        const auto& folder = factory ? factoryFolder : userFolder;
        if (folder.getFullPathName ().isEmpty ())
            continue;
        auto* library = root.createNewChildElement ("LIBRARY");
        library->setAttribute ("factory", factory ? "1" : "0");
        library->setAttribute ("folder", folder.getFullPathName ());
        for (const auto& [path, entry] : factory ? cache.factoryFiles : cache.userFiles)
        {
            const juce::File file (path);
            // Entries whose stamp could not be read are read again anyway.
            if (entry.sizeInBytes < 0 || entry.fileIdentity == 0 || !file.isAChildOf (folder))
                continue;
            library->addChildElement (listingElement (file.getRelativePathFrom (folder), entry).release ());
        }
    }
    return root.toString (juce::XmlElement::TextFormat ().withoutHeader ().singleLine ()) + "\n";
}

// Fills the cache's file entries from the listing file, for the libraries
// in the folders given. Changes nothing when the file is refused.
bool readListingFile (PresetLibraryCache& cache, const juce::File& factoryFolder, const juce::File& userFolder)
{
    const auto& file = cache.listingFile;
    if (file.getFullPathName ().isEmpty () || !isRealFile (file) || file.getSize () > maximumListingBytes)
        return false;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return false;
    const auto root = parseOutsideXml (bytes.getData (), bytes.getSize (), listingDepth, maximumListingBytes);
    if (root == nullptr || !root->hasTagName (listingRootName) ||
        root->getStringAttribute ("version") != listingVersion)
        return false;

    std::map<juce::String, PresetLibraryCache::FileEntry> factoryFiles, userFiles;
    for (const auto* library : root->getChildIterator ())
    {
        const auto kind = library->getStringAttribute ("factory");
        if (!library->hasTagName ("LIBRARY") || (kind != "0" && kind != "1"))
            return false;
        const bool factory = kind == "1";
        const auto& folder = factory ? factoryFolder : userFolder;
        // A library that has moved is listed afresh.
        if (folder.getFullPathName ().isEmpty () || library->getStringAttribute ("folder") != folder.getFullPathName ())
            continue;
        auto& files = factory ? factoryFiles : userFiles;
        for (const auto* element : library->getChildIterator ())
        {
            juce::String path;
            PresetLibraryCache::FileEntry entry;
            if (!readListingElement (*element, folder, factory, path, entry) || files.count (path) != 0)
                return false;
            files[path] = std::move (entry);
        }
    }
    cache.factoryFiles = std::move (factoryFiles);
    cache.userFiles = std::move (userFiles);
    return true;
}

// Temporary file and rename: a reader sees the old listing or the new one.
bool writeListingFile (const juce::File& file, const juce::String& text)
{
    const auto folder = file.getParentDirectory ();
    if (!folder.isDirectory () && !folder.createDirectory ().wasOk ())
        return false;
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile ());
        if (!out.openedOk () || !out.writeText (text, false, false, nullptr))
            return false;
        out.flush ();
        if (out.getStatus ().failed ())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary ();
}
} // namespace

std::vector<PresetInfo> scanPresetFolder (PresetLibraryCache& cache, const juce::File& folder, bool factory)
{
    const juce::ScopedLock hold (cache.lock);
    juce::String unusedKey;
    bool stopped = false;
    return scanThroughEntries (factory ? cache.factoryFiles : cache.userFiles, folder, factory, unusedKey, stopped);
}

juce::String presetFolderSignature (const juce::File& folder)
{
    juce::String signature;
    for (const auto& file : findPresetFilesBelow (folder))
    {
        const auto stamp = readFileChangeStamp (file);
        signature << file.getFullPathName () << "|" << (stamp.readable ? stamp.sizeInBytes : 0) << "|"
                  << (stamp.readable ? stamp.lastWriteMilliseconds : 0) << "|"
                  << juce::String ((juce::int64) (stamp.readable ? stamp.fileIdentity : 0)) << "\n";
    }
    return signature;
}

std::vector<PresetInfo> loadPresetLibrary (PresetLibraryCache& cache, const juce::File& factoryFolder,
                                           const juce::File& userFolder)
{
    // Every file's stamp is read on each listing; only changed files are parsed.
    const juce::ScopedLock hold (cache.lock);
    // The first listing starts from the one kept by the last run, so that
    // only the files changed since are parsed.
    if (!cache.listingFileRead && cache.listingFile.getFullPathName ().isNotEmpty ())
    {
        cache.listingFileRead = true;
        if (cache.factoryFiles.empty () && cache.userFiles.empty () &&
            readListingFile (cache, factoryFolder, userFolder))
            cache.listingFileText = listingText (cache, factoryFolder, userFolder);
    }
    juce::String key;
    bool stopped = false;
    std::vector<UnreadablePresetFile> unreadable;
    auto presets = scanThroughEntries (cache.factoryFiles, factoryFolder, true, key, stopped);
    {
        // Before the first listing ends, the factory presets are shown
        // while the user library is read.
        const juce::ScopedLock listing (cache.listingLock);
        if (!cache.loaded && !stopped && !presets.empty ())
        {
            cache.presets = withoutRepeatedIds (presets);
            ++cache.serial;
        }
    }
    // A first listing that starts from the kept one shows the user presets
    // whose files are unchanged while the others are read.
    const auto showUnchanged = [&cache, &presets] (const std::vector<PresetInfo>& unchanged) {
        const juce::ScopedLock listing (cache.listingLock);
        if (cache.loaded)
            return;
        auto shown = presets;
        shown.insert (shown.end (), unchanged.begin (), unchanged.end ());
        cache.presets = withoutRepeatedIds (std::move (shown));
        ++cache.serial;
    };
    auto userPresets = scanThroughEntries (cache.userFiles, userFolder, false, key, stopped, &unreadable,
                                           cache.listingFileText.isNotEmpty () ? TrustedPresets (showUnchanged)
                                                                               : TrustedPresets ());
    {
        const juce::ScopedLock listing (cache.listingLock);
        if (stopped || (cache.loaded && cache.key == key))
            return cache.presets;
    }
    presets.insert (presets.end (), std::make_move_iterator (userPresets.begin ()),
                    std::make_move_iterator (userPresets.end ()));
    auto listed = withoutRepeatedIds (std::move (presets), &unreadable);

    std::vector<PresetInfo> result;
    {
        const juce::ScopedLock listing (cache.listingLock);
        cache.presets = std::move (listed);
        cache.unreadable = std::move (unreadable);
        cache.key = key;
        cache.loaded = true;
        ++cache.serial;
        result = cache.presets;
    }
    // Kept for the next run once the listing is published; a failed write
    // only means that run reads the files again.
    if (cache.listingFile.getFullPathName ().isNotEmpty ())
    {
        auto text = listingText (cache, factoryFolder, userFolder);
        if (text != cache.listingFileText && writeListingFile (cache.listingFile, text))
            cache.listingFileText = std::move (text);
    }
    return result;
}

PresetLibraryListing readyPresetLibrary (PresetLibraryCache& cache)
{
    const juce::ScopedLock listing (cache.listingLock);
    return {cache.presets, cache.unreadable, cache.loaded, cache.serial};
}

juce::uint64 presetLibrarySerial (PresetLibraryCache& cache)
{
    const juce::ScopedLock listing (cache.listingLock);
    return cache.serial;
}

// Lists both libraries whenever asked, one listing at a time; a request
// while a listing runs makes it list once more afterwards, for the changes
// made meanwhile.
class PresetLibraryScanThread : public juce::Thread
{
public:
    explicit PresetLibraryScanThread (PresetLibraryCache& owner) : juce::Thread ("Preset library"), cache (owner) {}

    ~PresetLibraryScanThread () override
    {
        signalThreadShouldExit ();
        wake.signal ();
        // The walk stops at its next file.
        stopThread (-1);
    }

    void request (const juce::File& factory, const juce::File& user)
    {
        {
            const juce::ScopedLock hold (requestLock);
            factoryFolder = factory;
            userFolder = user;
            pending = true;
            busy = true;
        }
        if (!isThreadRunning ())
            startThread ();
        wake.signal ();
    }

    bool isBusy () const
    {
        const juce::ScopedLock hold (requestLock);
        return busy;
    }

    void run () override
    {
        while (!threadShouldExit ())
        {
            juce::File factory, user;
            bool work = false;
            {
                const juce::ScopedLock hold (requestLock);
                work = pending;
                busy = pending;
                pending = false;
                factory = factoryFolder;
                user = userFolder;
            }
            if (work)
                loadPresetLibrary (cache, factory, user);
            else
                wake.wait (-1);
        }
        const juce::ScopedLock hold (requestLock);
        busy = false;
    }

private:
    PresetLibraryCache& cache;
    juce::CriticalSection requestLock;
    juce::WaitableEvent wake;
    juce::File factoryFolder, userFolder;
    bool pending = false, busy = false;
};

void startPresetLibraryScan (PresetLibraryCache& cache, const juce::File& factoryFolder,
                             const juce::File& userFolder)
{
    if (cache.scanThread == nullptr)
        cache.scanThread = std::make_unique<PresetLibraryScanThread> (cache);
    cache.scanThread->request (factoryFolder, userFolder);
}

bool isPresetLibraryScanRunning (const PresetLibraryCache& cache)
{
    return cache.scanThread != nullptr && cache.scanThread->isBusy ();
}

PresetLibraryCache::PresetLibraryCache () = default;

PresetLibraryCache::~PresetLibraryCache ()
{
    // The thread lists into the cache: it ends before anything else goes.
    scanThread.reset ();
}

std::vector<PresetInfo> loadPresetLibrary (PresetHost& processor)
{
    return loadPresetLibrary (processor.getPresetLibraryCache (), factoryPresetFolder (), userPresetFolder ());
}

bool isSafePresetPath (const juce::File& root, const juce::File& target)
{
    if (root.getFullPathName ().isEmpty () || target.getFullPathName ().isEmpty ())
        return false;
    if (!target.isAChildOf (root))
        return false;
    if (isLinkOrReparsePoint (root) || isLinkOrReparsePoint (target))
        return false;

    for (auto folder = target.getParentDirectory (); folder != root; folder = folder.getParentDirectory ())
    {
        if (isLinkOrReparsePoint (folder))
            return false;
        if (folder.getParentDirectory () == folder)
            return false;
    }
    return true;
}

PresetInfo findUserPreset (const juce::File& userFolder, const juce::String& presetId, const juce::String& bankId,
                           PresetLibraryCache* cache)
{
    for (auto& preset : scanWithOptionalCache (cache, userFolder, false))
        if (preset.presetId == presetId && preset.bankId == bankId)
            return preset;
    return {};
}

PresetSaveResult saveUserPresetToLibrary (const juce::File& userFolder, const juce::File& factoryFolder,
                                          juce::ValueTree& state, const PresetInstrumentIdentity& identity,
                                          const juce::String& name, const juce::String& category,
                                          const juce::String& description, const juce::String& bankTitle,
                                          const juce::String& bankId, const juce::String& presetId, bool confirmed,
                                          PresetInfo& saved, PresetLibraryCache* cache)
{
    // Without an application-data folder there is no user library to write to.
    if (userFolder.getFullPathName ().isEmpty ())
        return PresetSaveResult::saveFailed;
    if (!state.isValid () || validatePresetName (name, maximumPresetNameLength).isNotEmpty () ||
        !isValidPresetCategory (category) ||
        validatePresetName (bankTitle, bankTitleLimit (userFolder, bankId, bankTitle, cache)).isNotEmpty () ||
        !isValidPresetUuid (bankId) || (presetId.isNotEmpty () && !isValidPresetUuid (presetId)))
        return PresetSaveResult::saveFailed;

    if (bankId == factoryBankId)
        return PresetSaveResult::factoryConflict;

    for (const auto& factoryPreset : scanWithOptionalCache (cache, factoryFolder, true))
        if (factoryPreset.bankId == bankId || factoryPreset.presetId == presetId ||
            sameNameForConflicts (factoryPreset.name, name))
            return PresetSaveResult::factoryConflict;

    const auto existing = findUserPreset (userFolder, presetId, bankId, cache);
    const bool found = presetId.isNotEmpty () && existing.presetId.isNotEmpty ();
    if (presetId.isNotEmpty ())
    {
        // Only a preset of this bank can be replaced; saving never moves one to another bank.
        if (!found)
            return PresetSaveResult::saveFailed;
        if (!confirmed)
            return PresetSaveResult::alreadyExists;
    }
    else if (!confirmed)
    {
        for (const auto& userPreset : scanWithOptionalCache (cache, userFolder, false))
            if (sameNameForConflicts (userPreset.name, name))
                return PresetSaveResult::nameTaken;
    }

    const auto newPresetId = presetId.isNotEmpty () ? presetId : juce::Uuid ().toDashedString ();
    const auto target =
        found ? juce::File (existing.file) : userFolder.getChildFile (presetRelativePath (bankId, newPresetId));

    if (!isSafePresetPath (userFolder, target))
        return PresetSaveResult::saveFailed;

    if (!writePresetFromState (target, state, identity, name.trim (), category, description, -1.0f, -1000.0f, {},
                               bankTitle.trim (), bankId, newPresetId))
        return PresetSaveResult::saveFailed;

    return readPresetInfo (target, saved, false) ? PresetSaveResult::presetSaved : PresetSaveResult::saveFailed;
}

PresetSaveResult saveUserPreset (PresetHost& processor, const juce::String& name,
                                 const juce::String& category, bool confirmed, const juce::String& description,
                                 const juce::String& bankTitle, const juce::String& bankId,
                                 const juce::String& presetId)
{
    auto state = processor.copyCombinedState ().createCopy ();
    const auto identity = makePresetInstrumentIdentity (processor.getPresetProcessor ());

    PresetInfo saved;
    const auto result = saveUserPresetToLibrary (userPresetFolder (), factoryPresetFolder (), state, identity, name,
                                                 category, description, bankTitle, bankId, presetId, confirmed, saved,
                                                 &processor.getPresetLibraryCache ());
    if (result == PresetSaveResult::presetSaved)
        processor.setCurrentPreset (saved);
    return result;
}

bool updateUserPreset (const juce::File& userFolder, const PresetInstrumentIdentity& identity,
                       const juce::String& presetId, const juce::String& bankId, const juce::String& newName,
                       const juce::String& newCategory, PresetInfo& updated, PresetLibraryCache* cache)
{
    if (validatePresetName (newName, maximumPresetNameLength).isNotEmpty () || !isValidPresetCategory (newCategory))
        return false;

    const auto existing = findUserPreset (userFolder, presetId, bankId, cache);
    if (existing.presetId.isEmpty ())
        return false;

    const juce::File file (existing.file);
    if (!isSafePresetPath (userFolder, file))
        return false;

    auto preset = loadPresetXmlFile (file);
    if (preset == nullptr)
        return false;
    if (checkPresetInstrumentIdentity (*preset, identity, true).isNotEmpty ())
        return false;

    preset->setAttribute ("presetId", presetId);
    preset->setAttribute ("bankId", bankId);
    preset->setAttribute ("bank", existing.bank);
    preset->setAttribute ("name", newName.trim ());
    preset->setAttribute ("category", newCategory);

    if (!writePresetFileVerified (file, *preset))
        return false;
    return readPresetInfo (file, updated, false);
}

bool isCurrentPreset (PresetHost& processor, const PresetInfo& preset)
{
    const auto& current = processor.getCurrentPreset ();
    return preset.presetId == current.presetId.get () && preset.bankId == current.bankId.get () &&
           preset.factory == current.isFactory.load ();
}
} // namespace kelvo
