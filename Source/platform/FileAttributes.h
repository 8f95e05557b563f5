#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The file attributes the preset library needs beyond what juce::File tells:
// a change stamp fine enough to see a rewrite within the same second, and
// whether a path is a link (a symbolic link here, a junction or other
// reparse point where the system has them). None of these follow links.

struct FileChangeStamp
{
    bool readable = false;
    juce::int64 sizeInBytes = 0;
    // Milliseconds since 1970-01-01 UTC; JUCE itself reports whole seconds here.
    juce::int64 lastWriteMilliseconds = 0;
    // Changes whenever a file is replaced by another one (the inode); an
    // atomic rewrite through a temporary file always gives a new one.
    juce::uint64 fileIdentity = 0;
};

// The stamp of the entry itself (a link is not followed); not readable when
// the entry does not exist or cannot be queried.
FileChangeStamp readFileChangeStamp (const juce::File& file);

// The entry exists and is a link of any kind.
bool isLinkOrReparsePoint (const juce::File& file);

// The entry is a real folder, or a real file, not a link to one.
bool isRealFolder (const juce::File& file);
bool isRealFile (const juce::File& file);
} // namespace kelvo
