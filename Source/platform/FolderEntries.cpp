/*
 * Lists and removes folder entries through the C library and tests raw names byte by byte. A
 * caller can pass a listed name to the two checks before turning it into framework text. Removal
 * works depth first, since a folder can only be removed once it is empty.
 */
#include "platform/FolderEntries.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo
{
std::vector<std::string> readFolderEntryNames (const juce::File& folder)
{
    std::vector<std::string> names;
    const auto path = folder.getFullPathName ();
    if (path.isEmpty ())
        return names;

    DIR* listing = opendir (path.toRawUTF8 ());
    if (listing == nullptr)
        return names;

    while (const auto* entry = readdir (listing))
    {
        const char* name = entry->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;
        // Copied at once, because the next readdir may overwrite the entry and closedir releases
        // it.
        names.emplace_back (name);
    }
    closedir (listing);
    return names;
}

namespace
{
bool removeTree (const std::string& path)
{
    struct stat info
    {
    };
    // An entry that vanished in the meantime counts as removed, here and in the calls below.
    if (::lstat (path.c_str (), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR (info.st_mode))
        return ::unlink (path.c_str ()) == 0 || errno == ENOENT;

    bool removed = true;
    // A folder that cannot be listed may still be empty, so the rmdir below is tried in any case.
    if (DIR* listing = opendir (path.c_str ()))
    {
        // The children are collected and the listing closed before the recursion. That keeps one
        // folder handle open at most, however deep the tree, and changes no folder while it is
        // being read.
        std::vector<std::string> children;
        while (const auto* entry = readdir (listing))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                children.push_back (path + "/" + entry->d_name);
        closedir (listing);
        // The call stands before && so that one failure does not spare the remaining children.
        for (const auto& child : children)
            removed = removeTree (child) && removed;
    }
    return (::rmdir (path.c_str ()) == 0 || errno == ENOENT) && removed;
}
} // namespace

bool removeFolderTree (const juce::File& folder)
{
    const auto path = folder.getFullPathName ();
    return path.isNotEmpty () && removeTree (path.toStdString ());
}

bool frameworkTextHoldsBytes (const std::string& name)
{
    // Continuation bytes have the top bits 10: 0xa9 & 0xc0 is 0x80 and is rejected as a first
    // byte, while the lead byte 0xc3 passes.
    if (name.empty () || (static_cast<unsigned char> (name[0]) & 0xc0) == 0x80)
        return false;

    // The decoder reads a lead byte and the continuation bytes after it; it
    // stops at the terminating zero, which is no continuation byte.
    juce::CharPointer_UTF8 p (name.c_str ());
    const char* const end = name.c_str () + name.size ();
    while (p.getAddress () < end)
    {
        const char* const start = p.getAddress ();
        const auto character = p.getAndAdvance ();
        if (character == 0)
            return false;
        const auto consumed = (size_t)(p.getAddress () - start);
        // Catches overlong forms: the bytes C0 AF decode to a slash, which needs one byte, but two
        // were consumed.
        if (juce::CharPointer_UTF8::getBytesRequiredFor (character) != consumed)
            return false;
    }
    return p.getAddress () == end;
}

bool nameHasExtension (const std::string& name, const char* extension)
{
    const auto length = std::strlen (extension);
    // A name equal to the extension fails: ".xml" is rejected, "a.xml" passes.
    if (name.size () <= length)
        return false;
    const auto* tail = name.c_str () + (name.size () - length);
    for (size_t i = 0; i < length; ++i)
    {
        auto a = tail[i];
        auto b = extension[i];
        // Folded by hand so that the result does not depend on the locale and bytes above ASCII
        // stay as they are.
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = (char)(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}
} // namespace kelvo
