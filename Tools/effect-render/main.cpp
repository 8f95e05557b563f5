// Renders one effect slot offline: builds an EffectSlotEngine, prepares it,
// fills its settings the way block processing does, feeds a test signal and
// writes a 32-bit float WAV plus a JSON summary.
//
//     effect-render --type 1 [--device 0] [--mix 100] [--knob A=70 --knob E=100 ...]
//                   [--rate 48000] [--samples N | --seconds S] [--bpm 120]
//                   [--note 69 | --note-hz 440]
//                   [--input impulse|sine|noise|dc|silence|FILE.wav] [--sine-hz 440] [--level 0.5]
//                   [--out render.wav] [--summary render.json]
//                   [--move-knob LETTER [--block 512]]
//
// Knobs not given start from the type's default values. The summary holds the
// settings as the slot saw them, peak, RMS, the number of non-finite samples,
// the sample at which the slot went to sleep (-1 if it never did), the
// position of the loudest sample after the first one ("echoPeakSample", where
// a delay puts the echo of an impulse) and the worst time one processSample
// call took. With --move-knob the knob sweeps 0..100 and back, a new value at
// the start of every block, as automation would move it; the summary then also
// gives the length of one block, to compare the worst call with.

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/slot/EffectSlotEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
// The command line after parsing. slotSettings turns the slot's part of it into engine settings,
// and main calls that again whenever the moving knob changes, so the knob map stays in use during
// the render.
struct Options
{
    // Kept as typed; slotSettings rounds and clamps them.
    double type = 0.0, device = 0.0;
    float mix = 100.0f;
    // Holds only the letters given, or moved by --move-knob; all others keep the type's defaults.
    std::map<char, float> knobs;
    double rate = 48000.0;
    // Negative means not given. parse then uses seconds times rate, 2.0 * 48000 = 96000 samples
    // with the defaults.
    long samples = -1;
    double seconds = 2.0;
    float bpm = 120.0f;
    // --note 57 gives 440 * 2^(-12/12) = 220 Hz. --note-hz writes the same field, so the later of
    // the two wins.
    float noteHz = 440.0f;
    std::string input = "impulse";
    double sineHz = 440.0;
    float level = 0.5f;
    std::string out = "render.wav";
    std::string summary = "render.json";
    // 0 means that no knob moves.
    char movedKnob = 0;
    long block = 512;
};

// Never returns. The checks in parse and main rely on that: the code after them goes on as if the
// test had passed.
[[noreturn]] void usage (const char* message)
{
    std::fprintf (stderr, "effect-render: %s\n(see the comment at the top of Tools/effect-render/main.cpp)\n", message);
    std::exit (2);
}

// The whole text must be a number: an empty text leaves end at the start, and 12x leaves it on the
// x. The last test turns down nan, inf and overflowing input such as 1e999. value is written even
// when the result is false.
bool parseNumber (const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.c_str (), &end);
    return end != text.c_str () && *end == '\0' && std::isfinite (value);
}

// Reads the arguments as pairs of option and value, and a repeated option overwrites the earlier
// one. Range checks wait until after the loop, because --samples, --seconds and --rate may come in
// any order.
Options parse (int argc, char** argv)
{
    Options o;
    bool haveType = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string key = argv[i];
        if (i + 1 >= argc)
            usage (("missing value after " + key).c_str ());
        const std::string value = argv[++i];
        double number = 0.0;
        const bool isNumber = parseNumber (value, number);
        // Each value is parsed up front, but a failure only counts when an option asks for a
        // number, so --out render.wav passes.
        auto needNumber = [&]
        {
            if (!isNumber)
                usage (("not a number: " + key + " " + value).c_str ());
            return number;
        };
        if (key == "--type")
            o.type = needNumber (), haveType = true;
        else if (key == "--device")
            o.device = needNumber ();
        else if (key == "--mix")
            o.mix = (float)needNumber ();
        else if (key == "--knob")
        {
            // The length is tested first, so that value[0] and value[1] exist; A=7 is the shortest
            // form accepted.
            double v = 0.0;
            if (value.size () < 3 || value[1] != '=' || value[0] < 'A' || value[0] > 'P' ||
                !parseNumber (value.substr (2), v))
                usage ("--knob takes LETTER=VALUE with a letter A..P");
            o.knobs[value[0]] = (float)v;
        }
        else if (key == "--rate")
            o.rate = needNumber ();
        else if (key == "--samples")
            o.samples = (long)needNumber ();
        else if (key == "--seconds")
            o.seconds = needNumber ();
        else if (key == "--bpm")
            o.bpm = (float)needNumber ();
        else if (key == "--note")
            o.noteHz = (float)(440.0 * std::pow (2.0, (needNumber () - 69.0) / 12.0));
        else if (key == "--note-hz")
            o.noteHz = (float)needNumber ();
        else if (key == "--input")
            o.input = value;
        else if (key == "--sine-hz")
            o.sineHz = needNumber ();
        else if (key == "--level")
            o.level = (float)needNumber ();
        else if (key == "--out")
            o.out = value;
        else if (key == "--summary")
            o.summary = value;
        else if (key == "--move-knob")
        {
            if (value.size () != 1 || value[0] < 'A' || value[0] > 'P')
                usage ("--move-knob takes a letter A..P");
            o.movedKnob = value[0];
        }
        else if (key == "--block")
            o.block = (long)needNumber ();
        else
            usage (("unknown option " + key).c_str ());
    }
    if (!haveType)
        usage ("--type is required");
    if (o.rate < 1.0 || o.rate > 768000.0)
        usage ("--rate must be 1..768000");
    // A negative --samples also ends up here. A negative --seconds gives a negative count, which
    // the next check stops.
    if (o.samples < 0)
        o.samples = (long)(o.seconds * o.rate);
    // The upper limit also keeps the count within int, which the audio buffers in main use for
    // their length.
    if (o.samples < 0 || o.samples > 100000000L)
        usage ("sample count out of range");
    // main divides by the block length, so it must not be 0.
    if (o.block < 1 || o.block > 65536)
        usage ("--block must be 1..65536");
    return o;
}

// The settings as block processing builds them for a slot that is on.
EffectSlotSettings slotSettings (const Options& o)
{
    EffectSlotSettings s;
    const double typeCount = (double)instrumentEffectTypeNames ().size ();
    // Rounds, then clamps to a valid index: --type 1.6 gives 2, and a number past the end gives
    // the last type.
    s.type = (uint32_t)std::clamp (std::nearbyint (o.type), 0.0, typeCount - 1.0);
    s.device = (int32_t)std::clamp (std::nearbyint (o.device), 0.0, 10.0);
    s.mix = o.mix;
    // Needs s.type, and must come before the loop, which writes the given knobs over the defaults.
    s.macros = defaultEffectMacroValues ((int)s.type);
    for (const auto& [letter, value] : o.knobs)
        s.macro (letter) = value;
    // Derived from knob E, so it has to follow the loop. With --move-knob E it is on from step 8
    // (50 %) to step 24 of each 32.
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return normalizeEffectSlotSettings (s);
}

// The test signal, one stereo sample per call. main calls next once for each n in rising order;
// noise depends on that, as it carries its state from call to call.
struct Source
{
    std::string kind;
    double sineHz = 440.0, rate = 48000.0;
    float level = 0.5f;
    // A fixed start makes each run produce the same noise. It must not be 0, since shifting and
    // xoring 0 gives 0 forever.
    uint32_t noise = 0x9E3779B9u;
    juce::AudioBuffer<float> file;

    void next (long n, float& left, float& right)
    {
        // Covers silence, and a file that is shorter than the render.
        left = right = 0.0f;
        if (kind == "impulse")
            left = right = n == 0 ? level : 0.0f;
        else if (kind == "sine")
            left = right = level * (float)std::sin (2.0 * 3.141592653589793 * sineHz * (double)n / rate);
        else if (kind == "noise")
        {
            // One xorshift step per channel, so left and right differ. The 32-bit state is scaled
            // to 0..1, then to -1..1, then by level.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            left = level * (2.0f * (float)((double)noise / 4294967295.0) - 1.0f);
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            right = level * (2.0f * (float)((double)noise / 4294967295.0) - 1.0f);
        }
        else if (kind == "dc")
            left = right = level;
        else if (kind == "file" && n < file.getNumSamples ())
        {
            left = file.getSample (0, (int)n);
            // A mono file has min (1, 0) = 0, so both sides read channel 0. Channels past the
            // second are not used, and level does not apply to files.
            right = file.getSample (std::min (1, file.getNumChannels () - 1), (int)n);
        }
    }
};

std::string number (double v)
{
    char buf[40];
    // Nine significant digits are enough to read a float back exactly.
    std::snprintf (buf, sizeof (buf), "%.9g", v);
    return buf;
}
} // namespace

int main (int argc, char** argv)
{
    Options o = parse (argc, argv);
    EffectSlotSettings settings = slotSettings (o);

    Source source;
    source.rate = o.rate;
    source.sineHz = o.sineHz;
    source.level = o.level;
    const char* kinds[] = {"impulse", "sine", "noise", "dc", "silence"};
    // The built-in names come first; anything else is taken as a file path.
    if (std::find (std::begin (kinds), std::end (kinds), o.input) != std::end (kinds))
        source.kind = o.input;
    else
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats ();
        const juce::File file = juce::File::getCurrentWorkingDirectory ().getChildFile (o.input);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || reader->numChannels < 1)
            usage (("cannot read input " + o.input).c_str ());
        // Compared as 64-bit values before the cast, so a very long file is cut to the render
        // length instead of overflowing int.
        const auto length = (int)std::min<juce::int64> (reader->lengthInSamples, o.samples);
        source.file.setSize ((int)reader->numChannels, std::max (length, 0));
        reader->read (&source.file, 0, length, 0, true, true);
        source.kind = "file";
    }

    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (o.rate);

    // Holds the whole render in memory until it is written: eight bytes per sample, 800 MB at the
    // largest count.
    juce::AudioBuffer<float> output (2, (int)o.samples);
    double sumSquares = 0.0, worstNanoseconds = 0.0;
    float peak = 0.0f;
    long nonFinite = 0, sleptAt = -1, echoPeakSample = -1;
    // Below any loudness, so even a silent render records its sample 1.
    float echoPeak = -1.0f;
    for (long n = 0; n < o.samples; ++n)
    {
        if (o.movedKnob != 0 && n % o.block == 0)
        {
            // A triangle over 32 blocks in steps of 6.25 %.
            const long step = (n / o.block) % 32;
            // Steps 0, 1, 15, 16 and 31 give 0, 6.25, 93.75, 100 and 6.25. This replaces a --knob
            // value for the same letter.
            o.knobs[o.movedKnob] = (float)(step < 16 ? step : 32 - step) * 6.25f;
            // Rebuilt in full, so that what depends on a knob, such as tempoSync, follows it. The
            // summary therefore shows the settings of the last block.
            settings = slotSettings (o);
        }
        float left = 0.0f, right = 0.0f;
        source.next (n, left, right);
        const bool wasAsleep = slot->isAsleep ();
        // Only processSample runs between the two clock reads; making the input and storing the
        // output stay outside.
        const auto start = std::chrono::steady_clock::now ();
        slot->processSample (settings, left, right, o.rate, o.bpm, o.noteHz, nullptr);
        const auto stop = std::chrono::steady_clock::now ();
        worstNanoseconds = std::max (
            worstNanoseconds, (double)std::chrono::duration_cast<std::chrono::nanoseconds> (stop - start).count ());
        // Catches the change from awake to asleep, and only the first one.
        if (!wasAsleep && slot->isAsleep () && sleptAt < 0)
            sleptAt = n;
        for (float v : {left, right})
        {
            // Counted per channel, so one bad stereo sample can add 2. Such values stay out of
            // peak and sum, which they would spoil for good, but still go into the WAV.
            if (!std::isfinite (v))
            {
                ++nonFinite;
                continue;
            }
            peak = std::max (peak, std::abs (v));
            sumSquares += (double)v * v;
        }
        const float loudness = std::max (std::abs (left), std::abs (right));
        // Skips sample 0, where the impulse sits. The strict comparison keeps the earliest of
        // equally loud samples.
        if (n > 0 && loudness > echoPeak)
        {
            echoPeak = loudness;
            echoPeakSample = n;
        }
        output.setSample (0, (int)n, left);
        output.setSample (1, (int)n, right);
    }
    // Two channels per sample; the test avoids 0 / 0 for an empty render.
    const double rms = o.samples > 0 ? std::sqrt (sumSquares / (2.0 * (double)o.samples)) : 0.0;

    const juce::File outFile = juce::File::getCurrentWorkingDirectory ().getChildFile (o.out);
    // JUCE opens an existing file for appending, so an old render would otherwise stay in front of
    // the new one.
    outFile.deleteFile ();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::FileOutputStream> stream (outFile.createOutputStream ());
    if (stream == nullptr)
        usage (("cannot write " + o.out).c_str ());
    // The writer takes over the stream only on success, so the unique_ptr keeps it until the null
    // check has passed.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get (), o.rate, 2, 32, {}, 0));
    if (writer == nullptr)
        usage ("cannot create the WAV writer");
    stream.release (); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples ());
    // Destroying the writer completes the WAV header and closes the file.
    writer.reset ();

    std::string macros;
    for (int i = 0; i < effectMacroCount; ++i)
        macros += (i > 0 ? "," : "") + number (settings.macros[(size_t)i]);
    // A file input appears as "file", without its path. The block fields exist only with
    // --move-knob: 512 samples at 48000 Hz last about 10666667 ns.
    const std::string json =
        "{\"type\":" + std::to_string (settings.type) + ",\"typeName\":\"" +
        instrumentEffectTypeNames ()[(int)settings.type].toStdString () +
        "\",\"device\":" + std::to_string (settings.device) + ",\"mix\":" + number (settings.mix) + ",\"macros\":[" +
        macros + "],\"tempoSync\":" + std::to_string (settings.tempoSync) + ",\"sampleRate\":" + number (o.rate) +
        ",\"bpm\":" + number (o.bpm) + ",\"lastNoteOnHz\":" + number (o.noteHz) + ",\"input\":\"" + source.kind +
        "\",\"samples\":" + std::to_string (o.samples) + ",\"peak\":" + number (peak) + ",\"rms\":" + number (rms) +
        ",\"nonFinite\":" + std::to_string (nonFinite) + ",\"sleptAtSample\":" + std::to_string (sleptAt) +
        ",\"echoPeakSample\":" + std::to_string (echoPeakSample) +
        ",\"worstSampleNanoseconds\":" + number (worstNanoseconds) +
        (o.movedKnob != 0
             ? ",\"movedKnob\":\"" + std::string (1, o.movedKnob) + "\",\"blockSamples\":" + std::to_string (o.block) +
                   ",\"blockNanoseconds\":" + number ((double)o.block / o.rate * 1e9)
             : std::string ()) +
        "}\n";
    const juce::File summaryFile = juce::File::getCurrentWorkingDirectory ().getChildFile (o.summary);
    if (!summaryFile.replaceWithText (json))
        usage (("cannot write " + o.summary).c_str ());
    // Reached only after the summary file was written.
    std::fputs (json.c_str (), stdout);
    return 0;
}
