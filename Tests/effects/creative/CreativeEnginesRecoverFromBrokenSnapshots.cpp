// A voice snapshot whose velocity, pressure and note are not numbers drives the
// Creative engines' modulation, grain phases and delays to values that are not
// numbers either. Their delay reads must still stay within their lines, and a
// preparation afterwards must leave each engine exactly as a fresh one: the
// same render, bit for bit.
#include "effects/creative/CreativeEffectEngines.h"
#include "engine/VoiceActivitySnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
constexpr double rate = 48000.0;

// Stereo noise from a fixed seed.
struct Noise
{
    uint32_t state = 0x2468ace1u;
    float next ()
    {
        state = state * 1664525u + 1013904223u;
        return (float)((double)(state >> 8) / 8388608.0 - 1.0) * 0.5f;
    }
};

// Runs samples of one device in runs of up to 64, each run with its own events.
std::vector<float> render (CreativeEffectEngines& creative, int device, const EffectSlotSettings& s,
                           const VoiceActivitySnapshot& held, int samples)
{
    Noise noise;
    std::vector<float> out;
    EffectProcessContext context;
    context.sampleRate = rate;
    float left[64], right[64], mix[64];
    for (int done = 0, run = 0; done < samples; ++run)
    {
        const int count = std::min (1 + (run * 37) % 64, samples - done);
        VoiceActivitySnapshot activity = held;
        activity.noteOnThisBlock = run % 7 == 3;
        activity.allReleasedThisBlock = run % 11 == 5;
        context.activity = &activity;
        for (int j = 0; j < count; ++j)
        {
            left[j] = noise.next ();
            right[j] = noise.next ();
            mix[j] = 1.0f;
        }
        creative.processSegment (device, left, right, mix, count, s, context);
        out.insert (out.end (), left, left + count);
        out.insert (out.end (), right, right + count);
        done += count;
    }
    return out;
}

uint32_t bitsOf (float v)
{
    uint32_t b = 0;
    std::memcpy (&b, &v, sizeof (b));
    return b;
}
} // namespace

TEST (CreativeBrokenSnapshots, EveryDeviceRecoversAtItsNextPreparation)
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN ();
    VoiceActivitySnapshot broken;
    broken.heldVoiceCount = 1;
    broken.newestFrequency = notANumber;
    broken.newestVelocity = notANumber;
    broken.newestPressure = notANumber;
    VoiceActivitySnapshot played;
    played.heldVoiceCount = 1;
    played.newestFrequency = 196.0f;
    played.newestVelocity = 0.8f;
    played.newestPressure = 0.4f;

    // Knob corners and the middle: the widest delays, grains and motion.
    const float settingsValues[] = {0.0f, 50.0f, 100.0f};
    for (int device = 0; device < CreativeEffectEngines::numDevices; ++device)
        for (const float value : settingsValues)
        {
            EffectSlotSettings s;
            for (float& m : s.macros)
                m = value;
            auto poisoned = std::make_unique<CreativeEffectEngines> ();
            poisoned->prepare (rate);
            render (*poisoned, device, s, broken, 6000);
            poisoned->prepare (rate);
            const std::vector<float> after = render (*poisoned, device, s, played, 6000);

            auto fresh = std::make_unique<CreativeEffectEngines> ();
            fresh->prepare (rate);
            const std::vector<float> wanted = render (*fresh, device, s, played, 6000);
            ASSERT_EQ (after.size (), wanted.size ());
            for (size_t i = 0; i < wanted.size (); ++i)
                ASSERT_EQ (bitsOf (after[i]), bitsOf (wanted[i]))
                    << "device " << device << " knobs " << value << " value " << i;
            bool anyFinite = false;
            for (const float x : wanted)
                anyFinite = anyFinite || (std::isfinite (x) && x != 0.0f);
            EXPECT_TRUE (anyFinite) << "device " << device << " knobs " << value;
        }
}
