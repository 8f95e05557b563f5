// The built VST3 bundle loaded through JUCE's VST3 hosting, as a host loads it,
// with the VST3 component behind it for the questions JUCE's host does not ask.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>

namespace kelvo::test
{
inline juce::File bundleDirectory ()
{
    // The binary sits in <bundle>.vst3/Contents/<arch>/.
    return juce::File (KELVO_VST3_BINARY).getParentDirectory ().getParentDirectory ().getParentDirectory ();
}

// The hosted parameter of that name, in that group when one is given.
inline juce::AudioProcessorParameter* hostedParameterNamed (juce::AudioPluginInstance& p, const juce::String& name,
                                                            const juce::String& groupName = {})
{
    for (auto* parameter : p.getParameters ())
    {
        if (parameter->getName (128) != name)
            continue;
        if (groupName.isEmpty ())
            return parameter;
        for (auto* group : p.getParameterTree ().getGroupsForParameter (parameter))
            if (group->getName () == groupName)
                return parameter;
    }
    return nullptr;
}

struct HostedPlugin
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    HostedPlugin ()
    {
        format.findAllTypesForFile (types, bundleDirectory ().getFullPathName ());
        if (!types.isEmpty ())
        {
            juce::String error;
            instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        }
    }

    // The plug-in's own component (not counted as a reference of ours).
    Steinberg::Vst::IComponent* component () const
    {
        struct ComponentFinder : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr (); }
        } finder;
        if (instance != nullptr)
            instance->getExtensions (finder);
        return finder.component;
    }
};
} // namespace kelvo::test
