#include "platform/UserFolders.h"

namespace kelvo
{
namespace
{
juce::File specialFolder (juce::File::SpecialLocationType type)
{
    const auto folder = juce::File::getSpecialLocation (type);
    // JUCE hands back a relative or empty path when it cannot resolve the folder
    // (for example without a home directory); treat that as unknown.
    if (folder.getFullPathName ().isEmpty () || !juce::File::isAbsolutePath (folder.getFullPathName ()))
        return {};
    return folder;
}

juce::File childOf (const juce::File& parent, const char* name)
{
    if (parent == juce::File ())
        return {};
    return parent.getChildFile (name);
}
} // namespace

juce::File userApplicationDataFolder ()
{
    return specialFolder (juce::File::userApplicationDataDirectory);
}

juce::File userHomeFolder ()
{
    return specialFolder (juce::File::userHomeDirectory);
}

juce::File userMusicFolder ()
{
    return specialFolder (juce::File::userMusicDirectory);
}

juce::File userDocumentsFolder ()
{
    return specialFolder (juce::File::userDocumentsDirectory);
}

juce::File makerDataFolder ()
{
    return childOf (userApplicationDataFolder (), makerFolderName);
}

juce::File productDataFolder ()
{
    return childOf (userApplicationDataFolder (), productFolderName);
}
} // namespace kelvo
