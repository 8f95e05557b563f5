// Renders a fixed set of scenarios through the real processor and prints a hash
// of every output sample, so that an optimisation of the voice path can be
// checked for bit-identical output.
//
//     golden-render                 print one line per scenario: hash, RMS, name
//     golden-render --save FILE     also write those lines to FILE
//     golden-render --check FILE    compare with a saved FILE; exit 1 on any difference
//     golden-render --write DIR     also write every scenario's output as raw float
//                                   (interleaved left, right) to DIR/NN.f32
//     golden-render --compare A B   for two folders written by --write (A the
//                                   reference), print per scenario the residual RMS
//                                   relative to the scenario's RMS in dB and the
//                                   largest sample difference
//
// The scenarios cover the default sound and seeded random FM sounds with per-note
// and global modulation on many controls, each operator count, custom routings,
// mono and legato play, glide, pitch bend, pressure, slide and wheel, note
// releases and voice reuse. Keep the saved file in the build folder: it records
// what the code renders today, not what it ought to render.

#include "engine/ParameterTrees.h"
#include "processor/FMProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
constexpr int blockSize = 480;
constexpr int blocks = 100;

struct Scenario
{
    std::string name;
    int operatorCountIndex = 1; // 0 two, 1 four, 2 six operators
    bool modulation = false;    // per-note and global sources on a third of the controls
    uint32_t randomSeed = 0;    // non-zero: random values for the FM controls
    bool customRouting = false;
    int playMode = 0; // 0 poly, 1 mono, 2 legato
    bool glide = false;
    int voices = 16;
    double sampleRate = 48000.0;
    void (*adjust) (FMProcessor&) = nullptr; // settings on top of the ones above
};

struct Lcg
{
    uint32_t state;
    uint32_t next () noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    float unit () noexcept { return (float)(next () >> 8) / 16777216.0f; }
};

void setPlain (FMProcessor& p, const juce::String& id, float value)
{
    if (auto* parameter = p.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    else
        std::fprintf (stderr, "golden-render: no parameter %s\n", id.toRawUTF8 ());
}

juce::String idOf (juce::AudioProcessorParameter* parameter)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        return withId->paramID;
    return {};
}

bool isFmControl (const juce::String& id)
{
    if (id.startsWith ("op") || id.startsWith ("twoOperator") || id.startsWith ("sixOperator"))
        return true;
    for (const char* name : {"tone", "mod", "detuneSpread", "pwm", "harmonicSolo", "panSpread", "stereoWidth"})
        if (id.startsWith (name))
            return true;
    return false;
}

void configure (FMProcessor& p, const Scenario& s)
{
    setPlain (p, "operatorCount", (float)s.operatorCountIndex);
    setPlain (p, "playMode", (float)s.playMode);
    if (s.glide)
    {
        setPlain (p, "glideMs", 120.0f);
        setPlain (p, "glideModeOn", 1.0f);
    }

    auto& parameters = p.getParameters ();
    if (s.randomSeed != 0)
    {
        Lcg random{s.randomSeed};
        for (auto* parameter : parameters)
        {
            const auto id = idOf (parameter);
            if (!isFmControl (id) || id == "operatorCount" || id.contains ("Mode"))
                continue;
            if (id.endsWith ("Custom") && !s.customRouting)
                continue;
            parameter->setValueNotifyingHost (random.unit ());
        }
    }
    if (s.customRouting)
    {
        setPlain (p, "twoOperatorRoutingCustom", 1.0f);
        setPlain (p, "sixOperatorRoutingCustom", 1.0f);
    }
}

// Set after the first block: switching a custom routing on copies the
// algorithm's routing into the matrix.
void setCustomRouting (FMProcessor& p)
{
    {
        // A four-operator ring with feedback edges and two carriers.
        setPlain (p, "op2ModOp1", 60.0f);
        setPlain (p, "op3ModOp2", 45.0f);
        setPlain (p, "op1ModOp3", 30.0f);
        setPlain (p, "op4ModOp4", 25.0f);
        setPlain (p, "op3Output", 1.0f);
        setPlain (p, "twoOperatorOp1ModOp2", 40.0f);
        setPlain (p, "twoOperatorOp2ModOp1", 70.0f);
        setPlain (p, "sixOperatorOp2ModOp1", 50.0f);
        setPlain (p, "sixOperatorOp6ModOp5", 40.0f);
        setPlain (p, "sixOperatorOp1ModOp6", 20.0f);
        setPlain (p, "sixOperatorOp4ModOp4", 30.0f);
    }
}

void configureModulation (FMProcessor& p, const Scenario& s)
{
    if (s.modulation)
    {
        // The Mode flags are not host parameters: they live in the internal tree.
        juce::StringArray modeIds;
        for (const auto& tree : {p.getMainTree ().state, p.getInternalTree ().state})
            for (int c = 0; c < tree.getNumChildren (); ++c)
                modeIds.add (tree.getChild (c).getProperty ("id").toString ());
        int index = 0;
        for (const auto& id : modeIds)
        {
            if (!id.endsWith ("ModeOn") || id.startsWith ("effectSlot"))
                continue;
            const int i = index++;
            if (i % 3 != 0)
                continue;
            const auto base = id.dropLastCharacters (2);
            const int k = i / 3;
            setPlain (p, id, 1.0f);
            setPlain (p, base + "At", (k % 2) == 0 ? 1.0f : 0.0f);
            setPlain (p, base + "Slide", (k % 3) == 1 ? 1.0f : 0.0f);
            setPlain (p, base + "Velocity", (k % 4) == 2 ? 1.0f : 0.0f);
            setPlain (p, base + "Wheel", (k % 5) == 3 ? 1.0f : 0.0f);
            setPlain (p, base + "Invert", (k % 7) == 4 ? 1.0f : 0.0f);
            setPlain (p, base + "Min", (float)(k % 4) * 0.2f);
        }
    }
}

// The shortest envelope times with every operator at full level, and the
// six-operator feedback at its highest step. The four- and two-operator self
// feedback stays at 30 %: above about 32 % (1 / pi) an operator feeding itself
// through tanh is chaotic, so that a change of one unit in the last place of a
// phase increment grows into a different noise within a second, and a sample by
// sample residual says nothing about fidelity there.
void highestFeedbackFastestEnvelopes (FMProcessor& p)
{
    for (int k = 1; k <= 4; ++k)
    {
        const juce::String op = "op" + juce::String (k);
        setPlain (p, op + "ModOp" + juce::String (k), 30.0f);
        setPlain (p, op + "Level", 100.0f);
        setPlain (p, op + "AttackMs", 0.5f);
        setPlain (p, op + "DecayMs", 5.0f);
        setPlain (p, op + "Sustain", 60.0f);
        setPlain (p, op + "ReleaseSec", 0.01f);
    }
    setPlain (p, "sixOperatorAlgorithm", 1.0f);
    setPlain (p, "sixOperatorFeedback", 7.0f);
    for (int k = 1; k <= 6; ++k)
    {
        const juce::String op = "sixOperatorOp" + juce::String (k);
        setPlain (p, op + "OutputLevel", 99.0f);
        for (int stage = 1; stage <= 4; ++stage)
            setPlain (p, op + "Rate" + juce::String (stage), 99.0f);
        for (int stage = 1; stage <= 3; ++stage)
            setPlain (p, op + "Level" + juce::String (stage), stage == 3 ? 80.0f : 99.0f);
    }
    setPlain (p, "mod", 100.0f);
}

uint64_t render (const Scenario& s, double& rms, std::vector<float>* samples)
{
    const double sampleRate = s.sampleRate;
    auto p = std::make_unique<FMProcessor> ();
    configure (*p, s);
    configureModulation (*p, s);
    if (s.adjust != nullptr)
        s.adjust (*p);
    p->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    uint64_t hash = 1469598103934665603ull;
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear ();
        if (b == 0 || b == 55)
            for (int v = 0; v < s.voices; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v * 3 + (b == 55 ? 1 : 0),
                                                          (juce::uint8)(40 + (v * 37) % 87)),
                               (v * 29) % blockSize);
        if (b == 40)
            for (int v = 0; v < s.voices; v += 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + v * 3), (v * 13) % blockSize);
        if (b == 80)
            for (int v = 1; v < s.voices; v += 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + v * 3 + 1), 7);
        // Expression moves every few blocks, at different offsets in the block.
        if (b % 3 == 1)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (int)(6000.0 * std::sin (b * 0.21))), 100);
        if (b % 4 == 2)
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, (b * 11) % 128), 250);
        if (b % 5 == 3)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (b * 7) % 128), 33);
        if (b % 6 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (b * 5) % 128), 400);

        if (b == 1 && s.customRouting)
            setCustomRouting (*p);
        buffer.clear ();
        p->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
        {
            const float* data = buffer.getReadPointer (c);
            if (samples != nullptr && c == 0)
                for (int i = 0; i < blockSize; ++i)
                {
                    samples->push_back (buffer.getSample (0, i));
                    samples->push_back (buffer.getSample (1, i));
                }
            for (int i = 0; i < blockSize; ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, &data[i], sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xFFu;
                    hash *= 1099511628211ull;
                }
                sum += (double)data[i] * data[i];
            }
        }
    }
    p->releaseResources ();
    rms = std::sqrt (sum / (2.0 * blocks * blockSize));
    return hash;
}

std::vector<Scenario> scenarios ()
{
    std::vector<Scenario> list;
    const char* counts[] = {"two", "four", "six"};
    for (int c = 0; c < 3; ++c)
    {
        const std::string n = std::string (counts[c]) + " operators";
        list.push_back ({n + ", default sound", c});
        list.push_back ({n + ", default sound, modulated", c, true});
        list.push_back ({n + ", random sound A, modulated", c, true, 0x1234567u});
        list.push_back ({n + ", random sound B", c, false, 0x9abcdefu});
        list.push_back ({n + ", random sound C, custom routing, modulated", c, true, 0x2468aceu, true});
        list.push_back ({n + ", custom routing", c, false, 0, true});
        list.push_back ({n + ", mono, glide, modulated", c, true, 0, false, 1, true, 4});
        list.push_back ({n + ", legato, glide, random D", c, true, 0x13579bdu, false, 2, true, 4});
        list.push_back ({n + ", random sound A, modulated, 44.1 kHz", c, true, 0x1234567u, false, 0, false, 16, 44100.0});
        list.push_back ({n + ", default sound, modulated, 96 kHz", c, true, 0, false, 0, false, 16, 96000.0});
        list.push_back ({n + ", random sound C, custom routing, 96 kHz", c, false, 0x2468aceu, true, 0, false, 16,
                         96000.0});
        list.push_back ({n + ", highest stable feedback, fastest envelopes", c, false, 0, false, 0, false, 16, 48000.0,
                         highestFeedbackFastestEnvelopes});
    }
    return list;
}

bool readFloats (const std::string& path, std::vector<float>& out)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    in.seekg (0, std::ios::end);
    const auto bytes = (size_t)in.tellg ();
    in.seekg (0);
    out.resize (bytes / sizeof (float));
    in.read (reinterpret_cast<char*> (out.data ()), (std::streamsize)(out.size () * sizeof (float)));
    return (bool)in;
}

std::string fileOf (const std::string& folder, size_t index)
{
    char name[32];
    std::snprintf (name, sizeof name, "/%02zu.f32", index);
    return folder + name;
}

// Residual of B against the reference A, per scenario; exit 1 when a file is
// missing or has another length.
int compare (const std::string& a, const std::string& b)
{
    const auto list = scenarios ();
    int status = 0;
    std::printf ("%-62s %12s %14s\n", "scenario", "residual dB", "max |diff|");
    for (size_t i = 0; i < list.size (); ++i)
    {
        std::vector<float> x, y;
        if (!readFloats (fileOf (a, i), x) || !readFloats (fileOf (b, i), y) || x.size () != y.size ())
        {
            std::printf ("%-62s %12s\n", list[i].name.c_str (), "missing");
            status = 1;
            continue;
        }
        double signal = 0.0, residual = 0.0, largest = 0.0;
        for (size_t n = 0; n < x.size (); ++n)
        {
            const double d = (double)y[n] - (double)x[n];
            signal += (double)x[n] * x[n];
            residual += d * d;
            largest = std::max (largest, std::abs (d));
        }
        const double decibels =
            residual == 0.0 ? -INFINITY : 10.0 * std::log10 (residual / std::max (signal, 1.0e-300));
        std::printf ("%-62s %12.1f %14.3g\n", list[i].name.c_str (), decibels, largest);
    }
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    std::string saveFile, checkFile, writeFolder;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp (argv[i], "--save") == 0)
            saveFile = argv[i + 1];
        if (std::strcmp (argv[i], "--check") == 0)
            checkFile = argv[i + 1];
        if (std::strcmp (argv[i], "--write") == 0)
            writeFolder = argv[i + 1];
        if (std::strcmp (argv[i], "--compare") == 0)
        {
            if (i + 2 >= argc)
            {
                std::fputs ("golden-render: --compare needs two folders\n", stderr);
                return 2;
            }
            return compare (argv[i + 1], argv[i + 2]);
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::ostringstream lines;
    const auto list = scenarios ();
    for (size_t index = 0; index < list.size (); ++index)
    {
        const auto& s = list[index];
        double rms = 0.0;
        std::vector<float> samples;
        const uint64_t hash = render (s, rms, writeFolder.empty () ? nullptr : &samples);
        if (!writeFolder.empty ())
        {
            std::ofstream out (fileOf (writeFolder, index), std::ios::binary);
            out.write (reinterpret_cast<const char*> (samples.data ()),
                       (std::streamsize)(samples.size () * sizeof (float)));
            if (!out)
            {
                std::fprintf (stderr, "golden-render: cannot write %s\n", fileOf (writeFolder, index).c_str ());
                return 2;
            }
        }
        char line[256];
        std::snprintf (line, sizeof line, "%016llx %.6f %s\n", (unsigned long long)hash, rms, s.name.c_str ());
        std::fputs (line, stdout);
        lines << line;
    }

    if (!saveFile.empty ())
        std::ofstream (saveFile) << lines.str ();
    if (!checkFile.empty ())
    {
        std::ifstream in (checkFile);
        std::stringstream expected;
        expected << in.rdbuf ();
        if (expected.str () != lines.str ())
        {
            std::puts ("golden-render: output differs from the saved render");
            return 1;
        }
        std::puts ("golden-render: identical");
    }
    return 0;
}
