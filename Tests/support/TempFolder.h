#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::testing
{
// A folder of its own for one test, removed with everything in it.
struct TempFolder
{
    TempFolder () : folder (juce::File::createTempFile ("library")) { folder.createDirectory (); }
    ~TempFolder () { folder.deleteRecursively (); }
    juce::File operator/ (const char* relative) const { return folder.getChildFile (relative); }
    juce::File folder;
};

inline bool makeSymbolicLink (const juce::File& target, const juce::File& link)
{
    return ::symlink (target.getFullPathName ().toRawUTF8 (), link.getFullPathName ().toRawUTF8 ()) == 0;
}

inline juce::String fileText (const juce::File& file)
{
    return file.loadFileAsString ();
}
} // namespace kelvo::testing
