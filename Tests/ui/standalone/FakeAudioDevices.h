#pragma once

// Device types with made-up devices, so that the device panel can be driven
// without any sound hardware: every open is recorded, and a device can be made
// to refuse to open.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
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
    // Not empty: every open fails with this text.
    juce::String openError = {};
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
    int refusedOpens = 0;
    // How often a device type looked for its devices.
    int scans = 0;
    // Added to every rate that a device reports as its current one.
    double reportedRateOffset = 0.0;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const FakeDeviceSpec& s, FakeDeviceLog& l, const juce::String& typeName = "Fake")
        : juce::AudioIODevice (s.name, typeName), spec (s), log (l)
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
        if (spec.openError.isNotEmpty ())
        {
            ++log.refusedOpens;
            return spec.openError;
        }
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
    FakeAudioDeviceType (std::vector<FakeDeviceSpec> s, FakeDeviceLog& l, const juce::String& typeName = "Fake")
        : juce::AudioIODeviceType (typeName), specs (std::move (s)), log (l)
    {
    }
    void scanForDevices () override
    {
        ++log.scans;
        if (live != nullptr)
            specs = *live;
    }
    // Each look for devices then finds what this list holds at the time, as
    // a sound server that starts or stops.
    void readDevicesFrom (std::shared_ptr<std::vector<FakeDeviceSpec>> list) { live = std::move (list); }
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
                return new FakeAudioDevice (s, log, getTypeName ());
        return nullptr;
    }

private:
    std::vector<FakeDeviceSpec> specs;
    FakeDeviceLog& log;
    std::shared_ptr<std::vector<FakeDeviceSpec>> live;
};

struct FakeTypeSpec
{
    juce::String name;
    std::vector<FakeDeviceSpec> devices;
    // Set: the devices come from this list whenever the type looks for them.
    std::shared_ptr<std::vector<FakeDeviceSpec>> live = {};
};

// A device manager that knows only fake types: one called "Fake", or the
// given ones in their order.
class FakeDeviceManager : public juce::AudioDeviceManager
{
public:
    FakeDeviceManager (std::vector<FakeDeviceSpec> s, FakeDeviceLog& l) : types ({{"Fake", std::move (s)}}), log (l) {}
    FakeDeviceManager (std::vector<FakeTypeSpec> t, FakeDeviceLog& l) : types (std::move (t)), log (l) {}

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& list) override
    {
        for (const auto& type : types)
        {
            auto* fake = new FakeAudioDeviceType (type.devices, log, type.name);
            if (type.live != nullptr)
                fake->readDevicesFrom (type.live);
            list.add (fake);
        }
    }

private:
    std::vector<FakeTypeSpec> types;
    FakeDeviceLog& log;
};
} // namespace kelvo::testing
