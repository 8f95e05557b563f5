// Plays preset files through the real processor and measures what a listener
// would judge first, so that a factory sound is shaped by its render:
//
//     sound-check [--out FOLDER] [--sheet FILE] [--table FILE] [--chord N,N,.. | --note N]
//                 [--velocity V] [--wav FOLDER] [--no-pictures] PRESET-OR-FOLDER...
//
// Every preset (a folder stands for all preset files below it) plays the C-E-G
// chord (notes 60, 64, 67 at velocity 100; --chord plays other notes, --note
// one note, --velocity another velocity) at 48 kHz, held 2 s and then 3 s of
// release; a sound that runs the arpeggiator or the sequencer plays its
// pattern at 120 BPM. One line per sound gives the peak, the RMS of the held
// part, the DC against that RMS, how far the last 100 ms lie below it, the
// integrated loudness (BS.1770-4, gated, LUFS), the side signal against the
// mid over the held part, the output limiter's deepest gain reduction, the
// spectral centroid, four band levels, the nearest other sound by average
// log-spectrum and, after the verdict, for each effect the sound uses (an
// insert slot that is on, a built-in effect that is on) how far the render
// with that effect switched off lies from the render: the RMS of their
// difference against the render's, in dB. With --wav, every render is
// written to FOLDER as a 48 kHz 32-bit float stereo WAV file named after the
// preset file (Glass-Pad.xml gives Glass-Pad.wav). A spectrogram picture per sound goes to the out folder
// (default "sound-check"), and a contact sheet of all of them, labelled with
// the names, to the sheet file (default FOLDER/contact-sheet.png). Sounds are
// listed and drawn in the browser's order: by category, then by name. With
// --table, a Markdown table of the sounds (name, category, engine, effects and
// patterns, which expression source moves which control, the integrated
// loudness, and C2 and C6 played alone against the limits: finite, peak, DC,
// energy below 20 Hz) goes to FILE.
//
// The exit status is 1 when any sound fails one of the limits the factory bank
// keeps (printed in the verdict column), 2 for bad arguments or unreadable files.
#include "../../Tests/processor/FactoryBankRender.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "presets/PresetFile.h"
#include "presets/PresetValidation.h"
#include "processor/FMProcessor.h"
#include "ui/presets/PresetCategoryLists.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int heldSamples = test::auditionHeldSamples;
constexpr int totalSamples = test::auditionHeldSamples + test::auditionReleaseSamples;
constexpr int tailSamples = 4800; // the last 100 ms
// The chord that plays; --chord or --note replaces it, to hear a sound in another register.
std::vector<int> chord{60, 64, 67};
int velocity = test::auditionVelocity;

// Analysis frames: 4096 points with a Hann window, one every 10 ms.
constexpr int fftOrder = 12;
constexpr int fftSize = 1 << fftOrder;
constexpr int hop = 480;

// The average log-spectrum is taken in sixth-octave bands from 40 Hz to 16 kHz,
// so that two renders compare by their tone rather than by single partials.
constexpr double lowestBandHz = 40.0;
constexpr double highestBandHz = 16000.0;
constexpr double bandsPerOctave = 6.0;
constexpr double spectrumRangeDb = 90.0;

// The limits every factory render keeps.
constexpr double peakCeilingDb = -1.0;
constexpr double quietestHeldDb = -36.0;
constexpr double largestDcRatio = 0.01;
constexpr double shortestTailDropDb = 40.0;
constexpr double ringingTailDropDb = 20.0; // sounds of the categories that may ring longer
constexpr double nearestAllowedDb = 4.0;   // average log-spectra closer than this sound alike
constexpr double lowestSubAudioDb = 20.0;  // energy below 20 Hz lies at least this far below the whole

double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

bool mayRingLonger (const juce::String& category)
{
    return category == "Pads" || category == "FX" || category == "Experimental";
}

struct Sound
{
    juce::File file;
    PresetInfo info;
    std::vector<float> left, right;

    double peakDb = 0.0, heldRmsDb = 0.0, dcRatio = 0.0, tailDropDb = 0.0, centroidHz = 0.0;
    double bandDb[4] = {};                       // below 250 Hz, 250 Hz to 2 kHz, 2 to 8 kHz, above 8 kHz
    std::vector<double> logBands;                // average log-spectrum of the held part, dB per band
    std::vector<std::vector<float>> spectrogram; // frames of dB per display row
    juce::String effects, expression;            // what the bank's table says about the sound
    double loudnessLufs = 0.0, sideToMidDb = 0.0, limiterReductionDb = 0.0;
    std::vector<std::pair<juce::String, double>> effectDifferenceDb; // each effect used, switched off
    juce::String lowCheck, highCheck; // C2 and C6 alone against the limits, for the table
    bool finite = true;
    int nearest = -1;
    double nearestDb = 0.0;
};

float plainValue (FMProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue ()) : 0.0f;
}

// Operator controls as a player reads them: "Op 3 Level", "Op 3 > Op 2".
juce::String readableControl (const juce::String& name)
{
    auto text =
        std::regex_replace (name.toStdString (), std::regex ("(sixOperatorOp|twoOperatorOp|op)([1-6])"), "Op $2");
    text = std::regex_replace (text, std::regex ("Op ([1-6]) ?Mod ?Op ?([1-6])"), "Op $1 > Op $2");
    return juce::String (text);
}

// The insert effects and built-in effects in use, the pattern that plays, and
// every modulation badge with the sources that move it, for the bank's table.
void describe (FMProcessor& p, Sound& sound)
{
    juce::StringArray effects;
    for (int slot = 0; slot < p.getNumEffectSlots (); ++slot)
    {
        const auto type = p.getEffectSlotType (slot);
        if (type != InstrumentEffectType::None)
            effects.add (instrumentEffectTypeNames ()[toInt (type)]);
    }
    const std::pair<const char*, const char*> builtIns[] = {
        {"echoOn", "built-in echo"},     {"phaserOn", "built-in phaser"}, {"flangerOn", "built-in flanger"},
        {"reverbOn", "built-in reverb"}, {"arpOn", "arpeggiator"},        {"seqOn", "sequencer"}};
    for (const auto& [id, text] : builtIns)
        if (plainValue (p, id) >= 0.5f)
            effects.add (text);
    sound.effects = effects.isEmpty () ? "-" : effects.joinIntoString (", ");

    const std::pair<const char*, const char*> sources[] = {
        {"At", "pressure"},           {"Slide", "slide"}, {"Wheel", "mod wheel"}, {"Velocity", "velocity"},
        {"Expression", "expression"}, {"Swell", "swell"}, {"Lfo", "LFO"}};
    juce::StringArray badges;
    // The Mode flags are not host parameters: their IDs are read from both trees.
    juce::StringArray modeIds;
    for (const auto& tree : {p.getMainTree ().state, p.getInternalTree ().state})
        for (int c = 0; c < tree.getNumChildren (); ++c)
        {
            const auto modeId = tree.getChild (c).getProperty ("id").toString ();
            if (modeId.endsWith ("ModeOn") && !modeId.startsWith ("effectSlot") && plainValue (p, modeId) >= 0.5f)
                modeIds.add (modeId);
        }
    for (const auto& modeId : modeIds)
    {
        const auto mode = modeId.dropLastCharacters (2);
        juce::StringArray from;
        for (const auto& [suffix, text] : sources)
            if (plainValue (p, mode + suffix) >= 0.5f)
                from.add (text);
        if (from.isEmpty ())
            continue;
        // The control the badge sits on: its ID without "Mode" (a few IDs drop a unit suffix).
        auto control = mode.dropLastCharacters (4);
        for (const char* unit : {"Ms", "Db"})
            if (p.getParameter (control) == nullptr && p.getParameter (control + unit) != nullptr)
                control += unit;
        auto* target = p.getParameter (control);
        badges.add (from.joinIntoString (" + ") + ": " +
                    readableControl (target != nullptr ? target->getName (64) : control));
    }
    sound.expression = badges.isEmpty () ? "-" : badges.joinIntoString ("; ");
}

bool render (Sound& sound, juce::String& error)
{
    const auto document = loadPresetXmlFile (sound.file);
    if (document == nullptr)
    {
        error = "the file does not read as a preset";
        return false;
    }
    {
        // The table's description of the sound, from the loaded state.
        FMProcessor p;
        p.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
        error = p.applyPresetXmlWithReason (*document);
        if (error.isNotEmpty ())
            return false;
        describe (p, sound);
        p.releaseResources ();
    }
    test::AuditionRequest request;
    request.notes = chord;
    request.velocity = velocity;
    auto audition = test::renderAudition (*document, request);
    if (audition.refusal.isNotEmpty ())
    {
        error = audition.refusal;
        return false;
    }
    sound.limiterReductionDb = audition.limiterReductionDb;
    for (const auto& effect : audition.effects)
    {
        auto without = request;
        without.changes.push_back ({effect.switchId, 0.0f});
        const auto other = test::renderAudition (*document, without);
        sound.effectDifferenceDb.push_back (
            {effect.name, measure::differenceDb (audition.left, audition.right, other.left, other.right)});
    }
    sound.left = std::move (audition.left);
    sound.right = std::move (audition.right);
    return true;
}

// One note alone (C2 or C6 for the table) against the limits every render
// keeps: finite, the peak, DC below 1 % of the held RMS, and energy below
// 20 Hz at least 20 dB below the whole. "ok", or what fails and by how much.
juce::String registerCheck (const juce::File& file, int note)
{
    const auto document = loadPresetXmlFile (file);
    if (document == nullptr)
        return "unreadable";
    test::AuditionRequest request;
    request.notes = {note};
    request.velocity = velocity;
    const auto audition = test::renderAudition (*document, request);
    if (audition.refusal.isNotEmpty ())
        return "refused";
    const auto m = test::measureAudition (audition);
    const double subAudioDb = test::subAudioShareDb (audition, heldSamples);
    juce::StringArray fails;
    if (!m.finite)
        fails.add ("not finite");
    if (m.peakDb > peakCeilingDb + 1.0e-5)
        fails.add ("peak " + juce::String (m.peakDb, 1) + " dB");
    if (m.dcRatio >= largestDcRatio)
        fails.add ("DC " + juce::String (100.0 * m.dcRatio, 1) + " %");
    if (subAudioDb > -lowestSubAudioDb)
        fails.add ("below 20 Hz " + juce::String (subAudioDb, 1) + " dB");
    return fails.isEmpty () ? "ok" : fails.joinIntoString (", ");
}

double rms (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double)a[i] * a[i] + (double)b[i] * b[i];
    return std::sqrt (sum / (2.0 * (double)std::max<size_t> (to - from, 1)));
}

// Rows of the spectrogram picture, lowest frequency last, on a log axis.
constexpr int pictureRows = 160;
constexpr double pictureLowHz = 30.0;
constexpr double pictureHighHz = 20000.0;

void analyse (Sound& s)
{
    const size_t n = s.left.size ();
    double peak = 0.0, sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!std::isfinite (s.left[i]) || !std::isfinite (s.right[i]))
        {
            s.finite = false;
            s.left[i] = s.right[i] = 0.0f;
        }
        peak = std::max (peak, (double)std::max (std::abs (s.left[i]), std::abs (s.right[i])));
    }
    for (size_t i = 0; i < (size_t)heldSamples; ++i)
    {
        sumL += s.left[i];
        sumR += s.right[i];
    }
    const double held = rms (s.left, s.right, 0, heldSamples);
    const double dc = std::max (std::abs (sumL), std::abs (sumR)) / heldSamples;
    s.peakDb = toDb (peak);
    s.heldRmsDb = toDb (held);
    s.dcRatio = held > 0.0 ? dc / held : 1.0;
    s.tailDropDb = s.heldRmsDb - toDb (rms (s.left, s.right, n - tailSamples, n));
    s.loudnessLufs = measure::integratedLoudness (s.left, s.right, sampleRate);
    s.sideToMidDb = measure::sideToMidDb (s.left, s.right, 0, heldSamples);

    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t)fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<float> frame (2 * fftSize);
    const double binHz = sampleRate / fftSize;
    // The window's power gain, so that a full-scale sine reads about 0 dB.
    const double windowScale = 2.0 / (0.5 * fftSize);

    const int bands = (int)std::floor (std::log2 (highestBandHz / lowestBandHz) * bandsPerOctave);
    s.logBands.assign ((size_t)bands, 0.0);
    int heldFrames = 0;
    double centroidWeighted = 0.0, centroidTotal = 0.0;
    double bandPower[4] = {};
    std::vector<double> power (fftSize / 2);

    for (size_t start = 0; start + fftSize <= n; start += hop)
    {
        for (int i = 0; i < fftSize; ++i)
            frame[(size_t)i] = 0.5f * (s.left[start + (size_t)i] + s.right[start + (size_t)i]);
        std::fill (frame.begin () + fftSize, frame.end (), 0.0f);
        window.multiplyWithWindowingTable (frame.data (), (size_t)fftSize);
        fft.performFrequencyOnlyForwardTransform (frame.data (), true);
        for (int k = 0; k < fftSize / 2; ++k)
        {
            const double magnitude = frame[(size_t)k] * windowScale;
            power[(size_t)k] = magnitude * magnitude;
        }

        std::vector<float> column (pictureRows);
        for (int row = 0; row < pictureRows; ++row)
        {
            const double lo = pictureLowHz * std::pow (pictureHighHz / pictureLowHz, (double)row / pictureRows);
            const double hi = pictureLowHz * std::pow (pictureHighHz / pictureLowHz, (double)(row + 1) / pictureRows);
            const int k0 = std::clamp ((int)(lo / binHz), 1, fftSize / 2 - 1);
            const int k1 = std::clamp ((int)(hi / binHz), k0, fftSize / 2 - 1);
            double strongest = 0.0;
            for (int k = k0; k <= k1; ++k)
                strongest = std::max (strongest, power[(size_t)k]);
            column[(size_t)(pictureRows - 1 - row)] = (float)(10.0 * std::log10 (strongest + 1.0e-14));
        }
        s.spectrogram.push_back (std::move (column));

        if (start + fftSize > (size_t)heldSamples)
            continue;
        ++heldFrames;
        for (int b = 0; b < bands; ++b)
        {
            const double lo = lowestBandHz * std::pow (2.0, b / bandsPerOctave);
            const double hi = lowestBandHz * std::pow (2.0, (b + 1) / bandsPerOctave);
            double sum = 0.0;
            for (int k = (int)std::ceil (lo / binHz); k < (int)std::ceil (hi / binHz); ++k)
                sum += power[(size_t)k];
            s.logBands[(size_t)b] += 10.0 * std::log10 (sum + 1.0e-14);
        }
        for (int k = 1; k < fftSize / 2; ++k)
        {
            const double hz = k * binHz;
            centroidWeighted += hz * power[(size_t)k];
            centroidTotal += power[(size_t)k];
            bandPower[hz < 250.0 ? 0 : hz < 2000.0 ? 1 : hz < 8000.0 ? 2 : 3] += power[(size_t)k];
        }
    }
    for (auto& b : s.logBands)
        b /= std::max (heldFrames, 1);
    // Bands far below the strongest are all just "silent": they share one floor.
    if (!s.logBands.empty ())
    {
        const double floorDb = *std::max_element (s.logBands.begin (), s.logBands.end ()) - spectrumRangeDb;
        for (auto& b : s.logBands)
            b = std::max (b, floorDb);
    }
    s.centroidHz = centroidTotal > 0.0 ? centroidWeighted / centroidTotal : 0.0;
    for (int b = 0; b < 4; ++b)
        s.bandDb[b] = 10.0 * std::log10 (bandPower[b] / std::max (heldFrames, 1) + 1.0e-14);
}

// RMS difference of two average log-spectra in dB, each first shifted to a
// mean of 0 dB, so that two sounds that differ only in level count as alike.
double spectralDistance (const Sound& a, const Sound& b)
{
    const size_t n = std::min (a.logBands.size (), b.logBands.size ());
    if (n == 0)
        return 0.0;
    double meanA = 0.0, meanB = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        meanA += a.logBands[i];
        meanB += b.logBands[i];
    }
    meanA /= (double)n;
    meanB /= (double)n;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (a.logBands[i] - meanA) - (b.logBands[i] - meanB);
        sum += d * d;
    }
    return std::sqrt (sum / (double)n);
}

juce::StringArray failures (const Sound& s)
{
    juce::StringArray out;
    if (!s.finite)
        out.add ("not finite");
    if (s.peakDb > peakCeilingDb)
        out.add ("peak");
    if (s.heldRmsDb < quietestHeldDb)
        out.add ("quiet");
    if (s.dcRatio >= largestDcRatio)
        out.add ("DC");
    if (s.tailDropDb < (mayRingLonger (s.info.category) ? ringingTailDropDb : shortestTailDropDb))
        out.add ("tail");
    if (s.nearest >= 0 && s.nearestDb < nearestAllowedDb)
        out.add ("alike");
    return out;
}

// dB (0 at the top, -110 at the bottom) to a dark-blue, violet, orange, pale-yellow scale.
juce::Colour heat (float db)
{
    const float t = juce::jlimit (0.0f, 1.0f, (db + 110.0f) / 110.0f);
    const juce::Colour stops[] = {juce::Colour (0xff05060f), juce::Colour (0xff2a1a6e), juce::Colour (0xff9b2f8f),
                                  juce::Colour (0xfff0703a), juce::Colour (0xfffff4b0)};
    const float x = t * 4.0f;
    const int i = std::min ((int)x, 3);
    return stops[i].interpolatedWith (stops[i + 1], x - (float)i);
}

juce::Image spectrogramImage (const Sound& s, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    const int frames = (int)s.spectrogram.size ();
    for (int x = 0; x < width; ++x)
    {
        const auto& column = s.spectrogram[(size_t)std::min (frames - 1, x * frames / width)];
        for (int y = 0; y < height; ++y)
            image.setPixelAt (x, y, heat (column[(size_t)std::min (pictureRows - 1, y * pictureRows / height)]));
    }
    juce::Graphics g (image);
    // The release of the keys, and the 1 kHz line for orientation.
    const int release = (int)((double)heldSamples / totalSamples * width);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawVerticalLine (release, 0.0f, (float)height);
    const float kHzRow =
        (float)(height * (1.0 - std::log (1000.0 / pictureLowHz) / std::log (pictureHighHz / pictureLowHz)));
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawHorizontalLine ((int)kHzRow, 0.0f, (float)width);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile ();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk () && png.writeImageToStream (image, out);
}

juce::String fileSafe (const juce::String& name)
{
    return name.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_")
        .replaceCharacter (' ', '-');
}

juce::Image contactSheet (const std::vector<Sound>& sounds)
{
    constexpr int columns = 6, cellWidth = 300, pictureHeight = 110, labelHeight = 30, gap = 8;
    const int rows = ((int)sounds.size () + columns - 1) / columns;
    const int width = gap + columns * (cellWidth + gap);
    const int height = gap + rows * (pictureHeight + labelHeight + gap);
    juce::Image sheet (juce::Image::RGB, width, std::max (height, 1), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff16171c));
    for (size_t i = 0; i < sounds.size (); ++i)
    {
        const int x = gap + (int)(i % columns) * (cellWidth + gap);
        const int y = gap + (int)(i / columns) * (pictureHeight + labelHeight + gap);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawText (sounds[i].info.name, x, y, cellWidth, 16, juce::Justification::left, true);
        g.setColour (juce::Colour (0xffa0a4b0));
        g.setFont (juce::Font (11.0f));
        g.drawText (sounds[i].info.category + "  " + sounds[i].info.engineLabel, x, y + 16, cellWidth, 13,
                    juce::Justification::left, true);
        g.drawImageAt (spectrogramImage (sounds[i], cellWidth, pictureHeight), x, y + labelHeight);
    }
    return sheet;
}
// The render as a 48 kHz, 32-bit float, stereo WAV file.
bool writeWav (const Sound& s, const juce::File& file)
{
    file.deleteFile ();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk ())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get (), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release (); // the writer owns it now
    const float* channels[] = {s.left.data (), s.right.data ()};
    return writer->writeFromFloatArrays (channels, 2, (int)s.left.size ());
}

juce::String effectDifferences (const Sound& s)
{
    juce::StringArray parts;
    for (const auto& [name, db] : s.effectDifferenceDb)
        parts.add (name + " " + juce::String (db, 1));
    return parts.joinIntoString ("; ");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory ();
    juce::File outFolder = here.getChildFile ("sound-check"), sheetFile, tableFile, wavFolder;
    bool pictures = true;
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if ((arg == "--out" || arg == "--sheet" || arg == "--table" || arg == "--wav") && i + 1 < argc)
            (arg == "--out"     ? outFolder
             : arg == "--sheet" ? sheetFile
             : arg == "--table" ? tableFile
                                : wavFolder) = here.getChildFile (argv[++i]);
        else if ((arg == "--note" || arg == "--velocity") && i + 1 < argc)
        {
            const juce::String number (argv[++i]);
            const int value = number.getIntValue ();
            const bool isNote = arg == "--note";
            if (number.isEmpty () || !number.containsOnly ("0123456789") || value > 127 || (!isNote && value < 1))
            {
                std::fputs (isNote ? "sound-check: --note wants a MIDI note number from 0 to 127\n"
                                   : "sound-check: --velocity wants a velocity from 1 to 127\n",
                            stderr);
                return 2;
            }
            if (isNote)
                chord = {value};
            else
                velocity = value;
        }
        else if (arg == "--chord" && i + 1 < argc)
        {
            chord.clear ();
            for (const auto& note : juce::StringArray::fromTokens (argv[++i], ",", ""))
                if (note.containsOnly ("0123456789") && note.isNotEmpty () && note.getIntValue () <= 127)
                    chord.push_back (note.getIntValue ());
            if (chord.empty ())
            {
                std::fputs ("sound-check: --chord wants MIDI note numbers such as 36,40,43\n", stderr);
                return 2;
            }
        }
        else if (arg == "--no-pictures")
            pictures = false;
        else if (arg.startsWith ("--"))
        {
            std::fprintf (stderr, "sound-check: unknown option %s\n", argv[i]);
            return 2;
        }
        else
        {
            const auto f = here.getChildFile (arg);
            if (f.isDirectory ())
            {
                auto found = f.findChildFiles (juce::File::findFiles, true, "*.xml");
                found.sort ();
                files.addArray (found);
            }
            else if (f.existsAsFile ())
                files.add (f);
            else
            {
                std::fprintf (stderr, "sound-check: no file or folder %s\n", argv[i]);
                return 2;
            }
        }
    }
    if (files.isEmpty ())
    {
        std::fputs ("usage: sound-check [--out FOLDER] [--sheet FILE] [--table FILE] [--chord N,N,.. | --note N] "
                    "[--velocity V] [--wav FOLDER] [--no-pictures] PRESET-OR-FOLDER...\n",
                    stderr);
        return 2;
    }
    if (sheetFile == juce::File ())
        sheetFile = outFolder.getChildFile ("contact-sheet.png");

    std::vector<Sound> sounds;
    for (const auto& file : files)
    {
        Sound s;
        s.file = file;
        juce::String error;
        if (!readPresetInfo (file, s.info, true))
            error = "the file does not read as a preset";
        if (error.isEmpty ())
            render (s, error);
        if (error.isNotEmpty ())
        {
            std::fprintf (stderr, "sound-check: %s: %s\n", file.getFullPathName ().toRawUTF8 (), error.toRawUTF8 ());
            return 2;
        }
        analyse (s);
        if (tableFile != juce::File ())
        {
            s.lowCheck = registerCheck (file, 36);
            s.highCheck = registerCheck (file, 84);
        }
        sounds.push_back (std::move (s));
    }

    // In the browser's order: by category, then by name.
    std::stable_sort (sounds.begin (), sounds.end (),
                      [] (const Sound& a, const Sound& b)
                      {
                          const int ca = presetCategoryNames ().indexOf (a.info.category);
                          const int cb = presetCategoryNames ().indexOf (b.info.category);
                          return ca != cb ? ca < cb : a.info.name.compareNatural (b.info.name) < 0;
                      });

    for (size_t i = 0; i < sounds.size (); ++i)
        for (size_t j = 0; j < sounds.size (); ++j)
            if (i != j)
            {
                const double d = spectralDistance (sounds[i], sounds[j]);
                if (sounds[i].nearest < 0 || d < sounds[i].nearestDb)
                {
                    sounds[i].nearest = (int)j;
                    sounds[i].nearestDb = d;
                }
            }

    std::printf ("%-22s %-12s %-16s %6s %7s %6s %6s %6s %6s %5s %7s  %5s %5s %5s %5s  %-22s %6s  %-10s %s\n", "name",
                 "category", "engine", "peak", "heldRMS", "DC%", "tail", "LUFS", "S/M", "GR", "centroid", "<250", "<2k",
                 "<8k", ">8k", "nearest", "dist", "verdict", "effect off: difference dB");
    int failed = 0;
    for (const auto& s : sounds)
    {
        const auto fails = failures (s);
        failed += fails.isEmpty () ? 0 : 1;
        std::printf (
            "%-22s %-12s %-16s %6.1f %7.1f %6.2f %6.1f %6.1f %6.1f %5.2f %7.0f  %5.0f %5.0f %5.0f %5.0f  %-22s %6.2f  "
            "%-10s %s\n",
            s.info.name.toRawUTF8 (), s.info.category.toRawUTF8 (), s.info.engineLabel.toRawUTF8 (), s.peakDb,
            s.heldRmsDb, 100.0 * s.dcRatio, s.tailDropDb, std::max (s.loudnessLufs, -99.9),
            std::clamp (s.sideToMidDb, -99.9, 99.9), s.limiterReductionDb, s.centroidHz, s.bandDb[0], s.bandDb[1],
            s.bandDb[2], s.bandDb[3], s.nearest >= 0 ? sounds[(size_t)s.nearest].info.name.toRawUTF8 () : "-",
            s.nearestDb, fails.isEmpty () ? "ok" : fails.joinIntoString (",").toRawUTF8 (),
            effectDifferences (s).toRawUTF8 ());
    }

    if (pictures)
    {
        if (!outFolder.createDirectory ())
        {
            std::fprintf (stderr, "sound-check: cannot make %s\n", outFolder.getFullPathName ().toRawUTF8 ());
            return 2;
        }
        for (const auto& s : sounds)
            if (!writePng (spectrogramImage (s, 600, 240), outFolder.getChildFile (fileSafe (s.info.name) + ".png")))
            {
                std::fprintf (stderr, "sound-check: cannot write the picture of %s\n", s.info.name.toRawUTF8 ());
                return 2;
            }
        if (!writePng (contactSheet (sounds), sheetFile))
        {
            std::fprintf (stderr, "sound-check: cannot write %s\n", sheetFile.getFullPathName ().toRawUTF8 ());
            return 2;
        }
    }
    if (wavFolder != juce::File ())
    {
        if (!wavFolder.createDirectory ())
        {
            std::fprintf (stderr, "sound-check: cannot make %s\n", wavFolder.getFullPathName ().toRawUTF8 ());
            return 2;
        }
        // One file per preset file: two presets of one stem would write over each other.
        juce::StringArray stems;
        for (const auto& s : sounds)
        {
            const auto stem = s.file.getFileNameWithoutExtension ();
            if (stems.contains (stem))
            {
                std::fprintf (stderr, "sound-check: two preset files are named %s: their WAV files would be one\n",
                              stem.toRawUTF8 ());
                return 2;
            }
            stems.add (stem);
        }
        for (const auto& s : sounds)
        {
            const auto stem = s.file.getFileNameWithoutExtension ();
            const auto file = wavFolder.getChildFile (stem + ".wav");
            if (!writeWav (s, file))
            {
                std::fprintf (stderr, "sound-check: cannot write %s\n", file.getFullPathName ().toRawUTF8 ());
                return 2;
            }
        }
    }
    if (tableFile != juce::File ())
    {
        juce::String table ("| Name | Category | Engine | Effects and patterns | Expression (source: control) | "
                            "Loudness (LUFS) | C2 | C6 |\n"
                            "|---|---|---|---|---|---:|---|---|\n");
        for (const auto& s : sounds)
            table << "| " << s.info.name << " | " << s.info.category << " | " << s.info.engineLabel << " | "
                  << s.effects << " | " << s.expression << " | " << juce::String (s.loudnessLufs, 1) << " | "
                  << s.lowCheck << " | " << s.highCheck << " |\n";
        if (!tableFile.replaceWithText (table))
        {
            std::fprintf (stderr, "sound-check: cannot write %s\n", tableFile.getFullPathName ().toRawUTF8 ());
            return 2;
        }
    }
    std::printf ("%zu sounds, %d outside the limits\n", sounds.size (), failed);
    return failed == 0 ? 0 : 1;
}
