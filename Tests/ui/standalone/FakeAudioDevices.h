#pragma once

// A device type with made-up devices, so that the device panel can be driven
// without any sound hardware: every open is recorded.

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace kelvo::testing
{
struct FakeDeviceSpec
{
    juce::String name;
    juce::Array<double> rates;
    juce::Array<int> buffers;
    int defaultBuffer = 512;
    int outputs = 4;
};

struct OpenRecord
{
    juce::String device;
    juce::BigInteger inputs, outputs;
    double rate = 0;
    int buffer = 0;
};

struct FakeDeviceLog
{
    std::vector<OpenRecord> opens;
    // Added to every rate that a device reports as its current one.
    double reportedRateOffset = 0.0;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const FakeDeviceSpec& s, FakeDeviceLog& l)
        : juce::AudioIODevice (s.name, "Fake"), spec (s), log (l)
    {
    }
    ~FakeAudioDevice () override { close (); }

    juce::StringArray getOutputChannelNames () override
    {
        juce::StringArray names;
        for (int i = 0; i < spec.outputs; ++i)
            names.add ("Out " + juce::String (i + 1));
        return names;
    }
    juce::StringArray getInputChannelNames () override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates () override { return spec.rates; }
    juce::Array<int> getAvailableBufferSizes () override { return spec.buffers; }
    int getDefaultBufferSize () override { return spec.defaultBuffer; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int buffer) override
    {
        inputs = ins;
        inputs.setRange (2, 254, false);
        outputs = outs;
        outputs.setRange (spec.outputs, 256 - spec.outputs, false);
        sampleRate = rate;
        bufferSize = buffer;
        opened = true;
        log.opens.push_back ({getName (), ins, outs, rate, buffer});
        return {};
    }
    void close () override
    {
        stop ();
        opened = false;
    }
    bool isOpen () override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        callback = cb;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop () override
    {
        if (callback != nullptr)
            callback->audioDeviceStopped ();
        callback = nullptr;
    }
    bool isPlaying () override { return callback != nullptr; }
    juce::String getLastError () override { return {}; }
    int getCurrentBufferSizeSamples () override { return bufferSize; }
    double getCurrentSampleRate () override { return sampleRate + log.reportedRateOffset; }
    int getCurrentBitDepth () override { return 24; }
    juce::BigInteger getActiveOutputChannels () const override { return outputs; }
    juce::BigInteger getActiveInputChannels () const override { return inputs; }
    int getOutputLatencyInSamples () override { return 0; }
    int getInputLatencyInSamples () override { return 0; }

private:
    FakeDeviceSpec spec;
    FakeDeviceLog& log;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger inputs, outputs;
    double sampleRate = 0;
    int bufferSize = 0;
    bool opened = false;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (std::vector<FakeDeviceSpec> s, FakeDeviceLog& l)
        : juce::AudioIODeviceType ("Fake"), specs (std::move (s)), log (l)
    {
    }
    void scanForDevices () override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        juce::StringArray names;
        for (const auto& s : specs)
            names.add (s.name);
        return names;
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName ());
    }
    bool hasSeparateInputsAndOutputs () const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto& name = outputName.isNotEmpty () ? outputName : inputName;
        for (const auto& s : specs)
            if (s.name == name)
                return new FakeAudioDevice (s, log);
        return nullptr;
    }

private:
    std::vector<FakeDeviceSpec> specs;
    FakeDeviceLog& log;
};

// A device manager that knows only the fake type.
class FakeDeviceManager : public juce::AudioDeviceManager
{
public:
    FakeDeviceManager (std::vector<FakeDeviceSpec> s, FakeDeviceLog& l) : specs (std::move (s)), log (l) {}

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new FakeAudioDeviceType (specs, log));
    }

private:
    std::vector<FakeDeviceSpec> specs;
    FakeDeviceLog& log;
};
} // namespace kelvo::testing
