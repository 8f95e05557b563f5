#pragma once

// Drives one FMVoice the way voice allocation and the voice loop do, so that the
// engine can be rendered offline without a processor.
#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <complex>
#include <utility>
#include <vector>

namespace kelvo::test
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The default patch as the FM transfer and the snapshot turn the layout defaults
// into engine values: four operators, the chain 4 -> 3 -> 2 -> 1 at 100 %, only
// operator 1 heard (level 100 %, sustain 100 %, attack 4 ms, decay 1000 ms,
// release 0.2 s), tone 65 %, mod 55 %, no vibrato or transpose.
inline EngineSettings defaultPatchSettings ()
{
    EngineSettings s;
    for (int slot = 0; slot < EngineSettings::modulationSlotCount; ++slot)
    {
        s.pressureFlag[slot] = s.slideFlag[slot] = s.velocityFlag[slot] = false;
        s.slotActive[slot] = false;
    }
    s.slotTarget[EngineSettings::vibratoSlot] = 0.0f;
    s.slotTarget[EngineSettings::bendUpSlot] = 0.0f;
    s.slotTarget[EngineSettings::bendDownSlot] = 0.0f;
    s.slotTarget[EngineSettings::detuneSpreadSlot] = 0.0f;
    s.slotTarget[EngineSettings::pwmSlot] = 0.0f;
    s.slotTarget[EngineSettings::harmonicSoloSlot] = 0.0f;
    s.slotTarget[EngineSettings::panSpreadSlot] = 0.0f;
    s.slotTarget[EngineSettings::stereoWidthSlot] = 0.0f;

    auto fixed = [] (float v)
    {
        PerNoteValue p;
        p.value = p.base = v;
        return p;
    };
    for (int k = 0; k < 4; ++k)
    {
        s.fourOperator.ratio[k] = fixed (1.0f);
        s.fourOperator.detune[k] = fixed (0.0f);
        s.fourOperator.offsetHz[k] = fixed (0.0f);
        s.fourOperator.drift[k] = fixed (0.0f);
        s.fourOperator.level[k] = fixed (k == 0 ? 100.0f : 0.0f);
        s.fourOperator.attackMs[k] = fixed (4.0f);
        s.fourOperator.decayMs[k] = fixed (1000.0f);
        s.fourOperator.sustain[k] = fixed (k == 0 ? 100.0f : 0.0f);
        s.fourOperator.releaseSec[k] = fixed (0.2f);
        s.fourOperator.keyTrack[k] = fixed (0.0f);
        for (int m = 0; m < 4; ++m)
        {
            const bool connected = m == k - 1;
            s.fourOperatorRoutingValues[k][m] = fixed (connected ? 100.0f : 0.0f);
            s.fourOperatorConnections[k][m] = connected;
        }
        s.fourOperatorOutputs[k] = k == 0;
    }
    return s;
}

// What voice allocation writes when it starts a note.
inline void startNote (FMVoice& voice, int note, int velocity, double velocitySensitivity = 1.0, uint32_t seed = 1)
{
    voice.note = note;
    voice.channel = 1;
    voice.targetFrequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    voice.frequency = voice.targetFrequency;
    const double v = std::min (std::max (velocity, 1), 127);
    voice.velocity = 1.0 - (1.0 - v / 127.0) * velocitySensitivity;
    voice.smoothedVelocity = voice.velocity;
    voice.seed = seed;
    voice.released = false;
    voice.active = true;
    voice.samplesSinceStart = 0.0;
    voice.samplesSinceRelease = 0.0;
    voice.toneStateLeft = 0.0;
    voice.filterStateLeft[0] = voice.filterStateLeft[1] = 0.0;
    voice.filterStateRight[0] = voice.filterStateRight[1] = 0.0;
    voice.pan = 0.0;
    voice.pitchOrderPan = 0.0;
    FMVoice::resetForNoteStart (voice);
}

// One sample as the voice loop renders it, with its clocks.
inline void renderOne (const EngineSettings& settings, FMVoice& voice, double sampleRate, float& left, float& right)
{
    FMVoice::renderSample (settings, voice, voice.samplesSinceStart / sampleRate, sampleRate, left, right);
    FMVoice::applyPatchChangeCrossfade (settings, voice, sampleRate, left, right);
    voice.samplesSinceStart += 1.0;
    if (voice.released)
        voice.samplesSinceRelease += 1.0;
}

struct StereoRender
{
    std::vector<float> left, right;
};

// Renders count samples; the key is released before sample releaseAt (-1: never).
inline StereoRender render (const EngineSettings& settings, FMVoice& voice, double sampleRate, int count,
                            int releaseAt = -1)
{
    StereoRender out;
    out.left.resize ((size_t)count);
    out.right.resize ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        if (i == releaseAt)
            voice.released = true;
        renderOne (settings, voice, sampleRate, out.left[(size_t)i], out.right[(size_t)i]);
    }
    return out;
}

// A note (69 at velocity 100) rendered one sample at a time and again in
// uneven chunks of the given sizes, as the voice loop renders it: a chunk also
// ends where an event comes. events (voice, sample) runs before that sample.
template <typename Events>
std::pair<StereoRender, StereoRender> renderSingleAndChunked (const EngineSettings& settings, double sampleRate,
                                                             int total, const std::vector<int>& eventAt,
                                                             const std::vector<int>& sizes, Events events)
{
    std::pair<StereoRender, StereoRender> out;
    auto& [single, chunked] = out;
    for (auto* r : {&single, &chunked})
    {
        r->left.resize ((size_t)total);
        r->right.resize ((size_t)total);
    }

    FMVoice one;
    startNote (one, 69, 100, 1.0, 12345u);
    for (int i = 0; i < total; ++i)
    {
        events (one, i);
        renderOne (settings, one, sampleRate, single.left[(size_t)i], single.right[(size_t)i]);
    }

    FMVoice voice;
    startNote (voice, 69, 100, 1.0, 12345u);
    int done = 0;
    for (size_t k = 0; done < total; ++k)
    {
        int size = std::min (sizes[k % sizes.size ()], total - done);
        for (int e : eventAt)
            if (done < e && done + size > e)
                size = e - done;
        events (voice, done);
        FMVoice::renderBlock (settings, voice, sampleRate, chunked.left.data () + done, chunked.right.data () + done,
                              size);
        voice.samplesSinceStart += size;
        if (voice.released)
            voice.samplesSinceRelease += size;
        done += size;
    }
    return out;
}

// The first sample where two renders differ in any bit, on either channel; -1
// when they are identical.
inline int firstDifferentSample (const StereoRender& a, const StereoRender& b)
{
    for (size_t i = 0; i < a.left.size () && i < b.left.size (); ++i)
        if (std::memcmp (&a.left[i], &b.left[i], sizeof (float)) != 0
            || std::memcmp (&a.right[i], &b.right[i], sizeof (float)) != 0)
            return (int)i;
    return a.left.size () == b.left.size () ? -1 : (int)std::min (a.left.size (), b.left.size ());
}

inline double peakOf (const std::vector<float>& x)
{
    double peak = 0.0;
    for (float v : x)
        peak = std::max (peak, (double)std::abs (v));
    return peak;
}

// Amplitude of the component at frequency hz over count samples from start
// (exact for a steady sine when the window holds whole periods).
inline double toneAmplitude (const std::vector<float>& x, int start, int count, double hz, double sampleRate)
{
    std::complex<double> sum;
    for (int n = 0; n < count; ++n)
        sum += static_cast<double> (x[(size_t)(start + n)]) * std::polar (1.0, -twoPi * hz * n / sampleRate);
    return 2.0 * std::abs (sum) / count;
}

// Frequency from the rising zero crossings between start and end, located by
// linear interpolation.
inline double zeroCrossingFrequency (const std::vector<float>& x, int start, int end, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int n = start; n < end - 1; ++n)
    {
        const double a = x[(size_t)n], b = x[(size_t)n + 1];
        if (a < 0.0 && b >= 0.0)
        {
            const double t = n + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}
} // namespace kelvo::test
