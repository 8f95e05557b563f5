#pragma once

// Which audio device the standalone program opens when no device set-up has
// been saved yet: a running JACK server is a player's explicit choice of sound
// system, so it wins over ALSA's default; without one the framework's own
// default (ALSA, or no device) stays.

#include <juce_audio_devices/juce_audio_devices.h>

namespace kelvo
{
// The JACK client whose playback ports the program's outputs go to on a first
// start: "system" when the server has it, else the first client that takes
// audio. Empty when a device set-up is saved in the settings, or when the
// given device type (the framework's JACK type; scanned here) finds no server.
juce::String firstStartJackOutput (const juce::PropertySet* settings, juce::AudioIODeviceType* jackType);

// After the framework has opened the first start's JACK client: the framework
// opens a device it was given by name for input and output, and the
// instrument takes no audio in, so the client is opened again as an output
// only, without input ports for other programs to see. Should the server have
// gone in the meantime, the first other device type (ALSA) opens its default
// device instead, so that a first start never ends without sound because of
// JACK. Neither is saved as the player's choice.
void settleFirstStartOnJack (juce::AudioDeviceManager& manager);
} // namespace kelvo
