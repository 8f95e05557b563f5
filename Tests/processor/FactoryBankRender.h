#pragma once

// The audition of a factory sound: the preset loaded into a real processor at
// 48 kHz, the C-E-G chord (notes 60, 64, 67 at velocity 100) held for two
// seconds and released for three, rendered block by block as a host does.
// An arpeggiator or sequencer sound runs its pattern over the held chord at
// the standalone tempo of 120 BPM. The measures are the ones a factory sound
// must meet.
#include "../support/SoundMeasures.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "processor/FMProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace kelvo::test
{
constexpr double auditionSampleRate = 48000.0;
constexpr int auditionBlockSize = 512;
constexpr int auditionHeldSamples = 2 * 48000;
constexpr int auditionReleaseSamples = 3 * 48000;
constexpr int auditionChord[] = {60, 64, 67};
constexpr int auditionVelocity = 100;

// What to play: the audition by default; other notes, another velocity, other
// lengths, and plain parameter values set after the load (an effect switched
// off, to hear what it adds).
struct AuditionRequest
{
    std::vector<int> notes{std::begin (auditionChord), std::end (auditionChord)};
    int velocity = auditionVelocity;
    int heldSamples = auditionHeldSamples;
    int releaseSamples = auditionReleaseSamples;
    std::vector<std::pair<juce::String, float>> changes;
};

// An effect a sound uses: an insert slot that is on, or a built-in effect
// whose switch is on, with the change that removes it and nothing else.
struct SoundEffect
{
    juce::String name;     // "Tremolo (slot 1)", "built-in echo"
    juce::String switchId; // the parameter that, set to 0, switches it off
};

struct Audition
{
    std::vector<float> left, right;
    juce::String refusal;             // why the preset did not load; empty when it played
    double limiterReductionDb = 0.0;  // the output limiter's deepest gain reduction
    std::vector<SoundEffect> effects; // in the order the signal meets them
};

inline std::vector<SoundEffect> effectsInUse (FMProcessor& processor)
{
    const auto on = [&processor] (const juce::String& id)
    {
        auto* parameter = processor.getParameter (id);
        return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue ()) >= 0.5f;
    };
    std::vector<SoundEffect> out;
    const std::pair<const char*, const char*> builtIns[] = {{"echoOn", "built-in echo"},
                                                            {"phaserOn", "built-in phaser"},
                                                            {"flangerOn", "built-in flanger"},
                                                            {"reverbOn", "built-in reverb"}};
    for (const auto& [id, name] : builtIns)
        if (on (id))
            out.push_back ({name, id});
    if (!on (processor.getEffectsEnabledParameterId ()))
        return out;
    const auto prefix = processor.getEffectSlotParameterPrefix ();
    for (int slot = 0; slot < processor.getNumEffectSlots (); ++slot)
    {
        const auto type = processor.getEffectSlotType (slot);
        const auto switchId = prefix + juce::String (slot + 1) + "MixModeOn";
        if (type != InstrumentEffectType::None && on (switchId))
            out.push_back (
                {instrumentEffectTypeNames ()[toInt (type)] + " (slot " + juce::String (slot + 1) + ")", switchId});
    }
    return out;
}

// Loads the document into a fresh processor and plays the request.
inline Audition renderAudition (const juce::XmlElement& preset, const AuditionRequest& request = {})
{
    Audition out;
    FMProcessor processor;
    processor.setPlayConfigDetails (0, 2, auditionSampleRate, auditionBlockSize);
    processor.prepareToPlay (auditionSampleRate, auditionBlockSize);
    out.refusal = processor.applyPresetXmlWithReason (preset);
    if (out.refusal.isNotEmpty ())
        return out;
    out.effects = effectsInUse (processor);
    const auto setPlain = [&processor] (const juce::String& id, float value)
    {
        if (auto* parameter = processor.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    setPlain ("standaloneTempoBpm", 120.0f);
    for (const auto& [id, value] : request.changes)
        setPlain (id, value);

    juce::AudioBuffer<float> buffer (2, auditionBlockSize);
    // One silent block first, as a player waits a moment after choosing a
    // sound: the load's reset and the parameter ramps settle in it.
    {
        juce::MidiBuffer none;
        buffer.clear ();
        processor.processBlock (buffer, none);
    }
    processor.clearLimiterGainReductionPeak ();

    const int held = request.heldSamples;
    const int total = held + request.releaseSamples;
    out.left.reserve ((size_t)total);
    out.right.reserve ((size_t)total);
    for (int start = 0; start < total; start += auditionBlockSize)
    {
        juce::MidiBuffer midi;
        for (int note : request.notes)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)request.velocity), 0);
            if (start <= held && held < start + auditionBlockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), held - start);
        }
        buffer.clear ();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < std::min (auditionBlockSize, total - start); ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    out.limiterReductionDb = processor.getLimiterGainReductionPeakDb ();
    processor.releaseResources ();
    return out;
}

struct AuditionMeasures
{
    bool finite = true;
    double peakDb = -300.0;
    double heldRmsDb = -300.0; // over the two held seconds
    double dcRatio = 0.0;      // |mean| of a channel over the held part / its RMS
    double lastRmsDb = -300.0; // over the last 100 ms
};

inline double toDb (double amplitude)
{
    return amplitude > 1.0e-15 ? 20.0 * std::log10 (amplitude) : -300.0;
}

inline AuditionMeasures measureAudition (const Audition& a)
{
    AuditionMeasures m;
    double peak = 0.0, heldSquares = 0.0, lastSquares = 0.0, sumLeft = 0.0, sumRight = 0.0;
    const size_t n = a.left.size ();
    const size_t lastFrom = n - (size_t)(auditionSampleRate / 10.0);
    for (size_t i = 0; i < n; ++i)
    {
        const double l = a.left[i], r = a.right[i];
        if (!std::isfinite (l) || !std::isfinite (r))
        {
            m.finite = false;
            continue;
        }
        peak = std::max ({peak, std::abs (l), std::abs (r)});
        const double square = 0.5 * (l * l + r * r);
        if (i < (size_t)auditionHeldSamples)
        {
            heldSquares += square;
            sumLeft += l;
            sumRight += r;
        }
        if (i >= lastFrom)
            lastSquares += square;
    }
    const double heldRms = std::sqrt (heldSquares / auditionHeldSamples);
    m.peakDb = toDb (peak);
    m.heldRmsDb = toDb (heldRms);
    m.lastRmsDb = toDb (std::sqrt (lastSquares / (double)(n - lastFrom)));
    const double dc = std::max (std::abs (sumLeft), std::abs (sumRight)) / auditionHeldSamples;
    m.dcRatio = heldRms > 0.0 ? dc / heldRms : 1.0;
    return m;
}

// The average log-spectrum (dB) of both channels' sum over the held part:
// frames of 4096 samples with a Hann window every 10 ms, their power summed in
// sixth-octave bands from 40 Hz to 16 kHz and taken in dB, averaged over the
// frames, each band floored 90 dB below the strongest. In bands, two renders
// compare by their tone rather than by single partials.
inline std::vector<double> averageLogSpectrum (const Audition& a)
{
    constexpr int order = 12, size = 1 << order, hop = 480;
    constexpr double lowestHz = 40.0, highestHz = 16000.0, bandsPerOctave = 6.0;
    const double binHz = auditionSampleRate / size;
    const int bands = (int)std::floor (std::log2 (highestHz / lowestHz) * bandsPerOctave);
    juce::dsp::FFT fft (order);
    std::vector<float> frame (2 * size);
    std::vector<double> db ((size_t)bands, 0.0);
    int frames = 0;
    for (int start = 0; start + size <= auditionHeldSamples; start += hop, ++frames)
    {
        std::fill (frame.begin (), frame.end (), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1));
            frame[(size_t)i] = (float)(w * 0.5 * (a.left[(size_t)(start + i)] + a.right[(size_t)(start + i)]));
        }
        fft.performFrequencyOnlyForwardTransform (frame.data ());
        for (int b = 0; b < bands; ++b)
        {
            const double lo = lowestHz * std::pow (2.0, b / bandsPerOctave);
            const double hi = lowestHz * std::pow (2.0, (b + 1) / bandsPerOctave);
            double sum = 0.0;
            for (int k = (int)std::ceil (lo / binHz); k < (int)std::ceil (hi / binHz); ++k)
                sum += (double)frame[(size_t)k] * frame[(size_t)k];
            db[(size_t)b] += 10.0 * std::log10 (sum + 1.0e-14);
        }
    }
    for (auto& band : db)
        band /= std::max (frames, 1);
    // Bands far below the strongest are all just "silent": they share one
    // floor, so that two sounds differing only in level have the same spectrum.
    const double floor = *std::max_element (db.begin (), db.end ()) - 90.0;
    for (auto& band : db)
        band = std::max (band, floor);
    return db;
}

// The power spectrum of the mid signal from `from`, in frames of 2^order
// samples with a Hann window, averaged over `frames` frames half a frame apart.
inline std::vector<double> powerSpectrum (const Audition& a, size_t from, int order, int frames)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power ((size_t)size / 2, 0.0);
    std::vector<float> frame (2 * (size_t)size);
    int used = 0;
    for (int f = 0; f < frames; ++f)
    {
        const size_t start = from + (size_t)f * (size_t)size / 2;
        if (start + (size_t)size > a.left.size ())
            break;
        std::fill (frame.begin (), frame.end (), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1));
            frame[(size_t)i] = (float)(w * 0.5 * (a.left[start + (size_t)i] + a.right[start + (size_t)i]));
        }
        fft.performFrequencyOnlyForwardTransform (frame.data ());
        for (int k = 0; k < size / 2; ++k)
            power[(size_t)k] += (double)frame[(size_t)k] * frame[(size_t)k];
        ++used;
    }
    for (auto& p : power)
        p /= std::max (used, 1);
    return power;
}

// Energy below 20 Hz against the whole held part of a render, in dB.
inline double subAudioShareDb (const Audition& a, int heldSamples)
{
    Audition held;
    held.left.assign (a.left.begin (), a.left.begin () + heldSamples);
    held.right.assign (a.right.begin (), a.right.begin () + heldSamples);
    const auto power = powerSpectrum (held, 0, 15, 4); // 1.46 Hz bins
    const double binHz = auditionSampleRate / 32768.0;
    double low = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size (); ++k)
    {
        total += power[k];
        if ((double)k * binHz < 20.0)
            low += power[k];
    }
    return total > 0.0 ? 10.0 * std::log10 (std::max (low, 1e-30) / total) : 0.0;
}

// RMS difference in dB of two spectra after each is shifted to a mean of 0 dB
// over the bins, so that a mere change of level does not count as a new sound.
inline double normalisedSpectralDistanceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min (a.size (), b.size ());
    double meanA = 0.0, meanB = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        meanA += a[k];
        meanB += b[k];
    }
    meanA /= (double)n;
    meanB /= (double)n;
    double squares = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double d = (a[k] - meanA) - (b[k] - meanB);
        squares += d * d;
    }
    return std::sqrt (squares / (double)n);
}
} // namespace kelvo::test
