#include "platform/FolderExchange.h"

#include "platform/FileAttributes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvo
{
namespace
{
bool renamePath (const juce::File& from, const juce::File& to)
{
    return ::rename (from.getFullPathName ().toRawUTF8 (), to.getFullPathName ().toRawUTF8 ()) == 0;
}

// Both must be real folders in the same parent: a link would let the swap
// reach somewhere else, and different parents could mean different file systems.
bool canSwap (const juce::File& live, const juce::File& replacement)
{
    return live.getFullPathName ().isNotEmpty () && replacement.getFullPathName ().isNotEmpty () &&
           live != replacement && isRealFolder (live) && isRealFolder (replacement) &&
           live.getParentDirectory () == replacement.getParentDirectory ();
}
} // namespace

bool exchangeFolders (const juce::File& live, const juce::File& replacement)
{
    if (!canSwap (live, replacement))
        return false;
#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
    // Called through the system call number so that it also works with a C
    // library that predates the wrapper.
    return ::syscall (SYS_renameat2, AT_FDCWD, live.getFullPathName ().toRawUTF8 (), AT_FDCWD,
                      replacement.getFullPathName ().toRawUTF8 (), RENAME_EXCHANGE) == 0;
#else
    return false;
#endif
}

bool replaceFolderByRenames (const juce::File& live, const juce::File& replacement)
{
    if (!canSwap (live, replacement))
        return false;

    const auto aside =
        live.getParentDirectory ().getNonexistentChildFile ("." + live.getFileName () + "-previous", {}, false);
    if (!renamePath (live, aside))
        return false;

    if (!renamePath (replacement, live))
    {
        renamePath (aside, live);
        return false;
    }

    // The old folder goes where the caller expects to find it; when even that
    // fails it is removed here, since the new library is already in place.
    if (!renamePath (aside, replacement))
        aside.deleteRecursively ();
    return true;
}

bool replaceFolderWithReplacement (const juce::File& live, const juce::File& replacement)
{
    if (exchangeFolders (live, replacement))
        return true;
    return replaceFolderByRenames (live, replacement);
}
} // namespace kelvo
