#include "platform/FileAttributes.h"

#include <sys/stat.h>

namespace kelvo
{
namespace
{
bool queryEntry (const juce::File& file, struct stat& info)
{
    const auto path = file.getFullPathName ();
    if (path.isEmpty ())
        return false;
    return ::lstat (path.toRawUTF8 (), &info) == 0;
}
} // namespace

FileChangeStamp readFileChangeStamp (const juce::File& file)
{
    FileChangeStamp stamp;
    struct stat info
    {
    };
    if (!queryEntry (file, info))
        return stamp;
    stamp.readable = true;
    stamp.sizeInBytes = (juce::int64)info.st_size;
    stamp.lastWriteMilliseconds =
        (juce::int64)info.st_mtim.tv_sec * 1000 + (juce::int64) (info.st_mtim.tv_nsec / 1000000);
    stamp.fileIdentity = (juce::uint64)info.st_ino;
    return stamp;
}

bool isLinkOrReparsePoint (const juce::File& file)
{
    struct stat info
    {
    };
    return queryEntry (file, info) && S_ISLNK (info.st_mode);
}

bool isRealFolder (const juce::File& file)
{
    struct stat info
    {
    };
    return queryEntry (file, info) && S_ISDIR (info.st_mode);
}

bool isRealFile (const juce::File& file)
{
    struct stat info
    {
    };
    return queryEntry (file, info) && S_ISREG (info.st_mode);
}
} // namespace kelvo
