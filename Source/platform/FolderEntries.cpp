#include "platform/FolderEntries.h"

#include <cstring>
#include <dirent.h>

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
        names.emplace_back (name);
    }
    closedir (listing);
    return names;
}

bool frameworkTextHoldsBytes (const std::string& name)
{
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
        if (juce::CharPointer_UTF8::getBytesRequiredFor (character) != consumed)
            return false;
    }
    return p.getAddress () == end;
}

bool nameHasExtension (const std::string& name, const char* extension)
{
    const auto length = std::strlen (extension);
    if (name.size () <= length)
        return false;
    const auto* tail = name.c_str () + (name.size () - length);
    for (size_t i = 0; i < length; ++i)
    {
        auto a = tail[i];
        auto b = extension[i];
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
