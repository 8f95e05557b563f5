// libFuzzer target over one insert slot, as a host automating it would drive
// it: the byte stream is read as a series of blocks, each starting with a
// change of type, device, some of the knobs A..P, the mix and the tempo-sync
// flag (knob values may be out of range or not finite), followed by a block of
// audio taken from the stream. Beyond crashes and undefined behaviour it checks
// that every output sample is finite and bounded.
#include "effects/slot/EffectSlotEngine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty () const noexcept { return at >= size; }
    uint8_t byte () noexcept { return at < size ? data[at++] : 0; }
    uint16_t word () noexcept { return (uint16_t)(byte () | (byte () << 8)); }

    // Mostly 0..100 in fine steps; now and then far outside, or not finite.
    float knob () noexcept
    {
        const uint8_t kind = byte ();
        const float fraction = (float)word () / 65535.0f;
        switch (kind % 16)
        {
        case 0: return -1000.0f + 2000.0f * fraction;
        case 1: return (kind & 16) != 0 ? std::numeric_limits<float>::quiet_NaN ()
                                        : std::numeric_limits<float>::infinity ();
        case 2: return (kind & 16) != 0 ? 0.0f : 100.0f;
        default: return 100.0f * fraction;
        }
    }

    // Full-scale audio, with an occasional hot sample and stretches of silence.
    float sample () noexcept
    {
        const auto raw = (int16_t)word ();
        return (float)raw / 32768.0f;
    }
};

// Far above any gain the catalogue defines on full-scale input.
constexpr float outputBound = 1.0e4f;

void check (float l, float r)
{
    if (!std::isfinite (l) || !std::isfinite (r) || std::abs (l) > outputBound || std::abs (r) > outputBound)
        std::abort ();
}

// Preparing a whole slot zero-fills every engine's buffers, which under the
// sanitizers costs far more than a short input. Each rate keeps one slot,
// prepared once; every input starts from it put back to sleep, the state a
// prepare leaves (falling asleep clears exactly the engines that ran). The
// slot then only differs from a freshly prepared one in being asleep, which a
// non-silent sample ends.
kelvo::EffectSlotEngine* preparedSlot (double sampleRate)
{
    static std::unique_ptr<kelvo::EffectSlotEngine> slots[4];
    static double slotRates[4] = {};
    int index = 0;
    while (index < 3 && slotRates[index] != sampleRate && slotRates[index] != 0.0)
        ++index;
    auto& slot = slots[index];
    if (slot == nullptr || slotRates[index] != sampleRate)
    {
        slot = std::make_unique<kelvo::EffectSlotEngine> ();
        slot->prepare (sampleRate);
        slotRates[index] = sampleRate;
    }
    // An unknown type still counts silence, with the shortest tail.
    kelvo::EffectSlotSettings sleeper;
    sleeper.type = 47;
    sleeper.mix = 100.0f;
    for (int n = 0; n < 1000000 && !slot->isAsleep (); ++n)
    {
        float l = 0.0f, r = 0.0f;
        slot->processSample (sleeper, l, r, sampleRate, 120.0f, 220.0f, nullptr);
    }
    if (!slot->isAsleep ())
        std::abort (); // the silence detector never put the slot to sleep
    return slot.get ();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Reader in{data, size};
    static const double rates[] = {44100.0, 48000.0, 96000.0, 22050.0};
    const double sampleRate = rates[in.byte () % 4];

    kelvo::EffectSlotEngine* slot = preparedSlot (sampleRate);

    kelvo::EffectSlotSettings settings;
    settings.mix = 100.0f;
    float bpm = 120.0f;
    float noteHz = 220.0f;
    int blocks = 0;
    while (!in.empty () && blocks++ < 64)
    {
        const uint8_t what = in.byte ();
        if ((what & 1) != 0)
            settings.type = in.byte () % 48; // 47 reaches the unknown-type path
        if ((what & 2) != 0)
            settings.device = (int8_t)in.byte ();
        if ((what & 4) != 0)
        {
            const uint16_t which = in.word ();
            for (int k = 0; k < kelvo::effectMacroCount; ++k)
                if ((which & (1u << k)) != 0)
                    settings.macros[(size_t)k] = in.knob ();
        }
        if ((what & 8) != 0)
            settings.mix = in.knob ();
        if ((what & 16) != 0)
            settings.tempoSync = in.byte () & 1;
        if ((what & 32) != 0)
        {
            bpm = 20.0f + (float)in.byte () * 2.0f;
            noteHz = (float)in.word () * 0.5f;
        }

        // Block length up to 512; long silent stretches let the slot sleep and wake.
        const uint8_t shape = in.byte ();
        const int length = 1 + (int)in.word () % 512;
        const bool silent = (shape & 3) == 0;
        // Mostly short gaps; one silent block in eight holds up to ~10 s, past every tail.
        const int gap = shape >> 2;
        const int repeats = silent ? (gap < 56 ? 1 + gap : 1000) : 1;
        for (int rep = 0; rep < repeats; ++rep)
            for (int n = 0; n < length; ++n)
            {
                float l = silent ? 0.0f : in.sample ();
                float r = silent ? 0.0f : in.sample ();
                slot->processSample (settings, l, r, sampleRate, bpm, noteHz, nullptr);
                check (l, r);
            }
    }
    return 0;
}
