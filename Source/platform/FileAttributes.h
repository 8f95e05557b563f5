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

// Whether this process may change the entry, by the system's own answer
// (which also knows a read-only file system). The framework's check answers
// yes for the administrator whatever the file system says.
bool canWriteEntry (const juce::File& file);

enum class RegularFileCopy
{
    copied,
    notARegularFile, // a FIFO, device, socket, link or folder: nothing was opened for long or written
    failed
};

// Copies a regular file's bytes to a new file (which must not exist yet).
// The source is opened without following a link and without waiting, and
// is judged by what was opened, so that a FIFO put in its place is never
// read: opening one for reading would otherwise wait for a writer for ever.
RegularFileCopy copyRegularFileWithoutWaiting (const juce::File& source, const juce::File& target);
} // namespace kelvo
