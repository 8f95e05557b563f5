/*
 * Answers questions about a file system entry through direct system calls and copies regular files
 * by descriptor. The change stamp and the three kind checks share queryEntry, which examines the
 * entry itself rather than a link's target. The copy checks the path first, then repeats the check
 * on the opened descriptor, because the entry behind a path can change between two calls.
 */
#include "platform/FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo
{
namespace
{
// False for an empty path, a missing entry and a failed query alike; info may be read only after
// true.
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
    // Widened to 64 bits before the multiplication, so a 32-bit time type cannot overflow.
    // Nanoseconds are cut, not rounded: 12 s and 345678901 ns give 12345 ms.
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

bool canWriteEntry (const juce::File& file)
{
    const auto path = file.getFullPathName ();
    return path.isNotEmpty () && ::access (path.toRawUTF8 (), W_OK) == 0;
}

RegularFileCopy copyRegularFileWithoutWaiting (const juce::File& source, const juce::File& target)
{
    // Devices are not even opened; what was opened is judged again below.
    if (!isRealFile (source))
        return RegularFileCopy::notARegularFile;
    const int in = ::open (source.getFullPathName ().toRawUTF8 (), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // ELOOP is how O_NOFOLLOW reports a link that took the file's place after the first check.
    if (in < 0)
        return errno == ELOOP ? RegularFileCopy::notARegularFile : RegularFileCopy::failed;

    struct stat info
    {
    };
    const bool known = ::fstat (in, &info) == 0;
    if (!known || !S_ISREG (info.st_mode))
    {
        ::close (in);
        return known ? RegularFileCopy::notARegularFile : RegularFileCopy::failed;
    }

    // O_EXCL makes an existing target fail instead of being overwritten. The new file gets default
    // permissions reduced by the umask, not those of the source.
    const int out = ::open (target.getFullPathName ().toRawUTF8 (), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
    {
        ::close (in);
        return RegularFileCopy::failed;
    }

    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (in, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, a negative count an error.
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        // A write may take fewer bytes than offered: of 65536 bytes it may accept 40000, and the
        // next round offers the other 25536.
        for (ssize_t written = 0; written < got;)
        {
            const auto put = ::write (out, buffer + written, (size_t)(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
            {
                ok = false;
                break;
            }
            written += put;
        }
        if (!ok)
            break;
    }
    ::close (in);
    // close stands first so that it runs even after a failure, and because it can report a late
    // write error. A failed copy may leave part of the target behind.
    ok = ::close (out) == 0 && ok;
    return ok ? RegularFileCopy::copied : RegularFileCopy::failed;
}
} // namespace kelvo
