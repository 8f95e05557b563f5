/*
 * Picks a JACK client to play into while no device set-up is saved, and afterwards turns the
 * opened device into an output only. The caller runs the first step before a device manager opens
 * anything, and the second after it.
 */
#include "standalone/FirstStartAudioDevice.h"

namespace kelvo
{
juce::String firstStartJackOutput (const juce::PropertySet* settings, juce::AudioIODeviceType* jackType)
{
    if (jackType == nullptr)
        return {};
    if (settings != nullptr)
        if (const auto saved = settings->getXmlValue ("audioSetup"); saved != nullptr)
            return {};
    jackType->scanForDevices ();
    const auto outputs = jackType->getDeviceNames (false);
    if (outputs.contains ("system"))
        return "system";
    return outputs.isEmpty () ? juce::String () : outputs[0];
}

void settleFirstStartOnJack (juce::AudioDeviceManager& manager)
{
    auto setup = manager.getAudioDeviceSetup ();
    if (manager.getCurrentAudioDevice () != nullptr && setup.inputDeviceName.isNotEmpty ())
    {
        setup.inputDeviceName = {};
        setup.inputChannels.clear ();
        // Left on, this flag would make the manager choose input channels itself and ignore the
        // emptied set.
        setup.useDefaultInputChannels = false;
        manager.setAudioDeviceSetup (setup, false);
    }
    // Asked anew, since the reopening above can fail and leave no device.
    if (manager.getCurrentAudioDevice () != nullptr)
        return;
    for (auto* type : manager.getAvailableDeviceTypes ())
        if (type->getTypeName () != manager.getCurrentAudioDeviceType ())
        {
            // No device is open, so the framework switches without its pause.
            manager.setCurrentAudioDeviceType (type->getTypeName (), false);
            return;
        }
}
} // namespace kelvo
