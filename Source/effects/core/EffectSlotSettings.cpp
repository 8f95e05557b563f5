/*
 * Rewrites a slot's settings from older knob layouts into the current one, chosen by effect type.
 * Knobs or the device double as layout markers: each converter tests its marker first and leaves
 * it in the current state, so a second pass changes nothing. Types without a case pass through
 * untouched.
 */
#include "effects/core/EffectSlotSettings.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
void normalizeDelay (EffectSlotSettings& s) noexcept
{
    const int d = std::clamp ((int)s.device, 0, 7);
    // P at 100 together with device 0 marks a converted Delay; without this exit a second pass
    // would reset G to M.
    if (s.macro ('P') >= 99.0f && d == 0)
        return;

    // Every Delay is now "Classic" with a pitch section in G..I and a multi-tap
    // section in J..M; older devices hand their own settings to those sections.
    if (d == 3)
    {
        s.macro ('J') = 100.0f;
        s.macro ('K') = s.macro ('G');
        s.macro ('L') = s.macro ('H');
        s.macro ('M') = s.macro ('I');
        s.macro ('G') = 50.0f;
        s.macro ('H') = 0.0f;
        s.macro ('I') = 0.0f;
    }
    else if (d == 6)
    {
        s.macro ('J') = 0.0f;
        s.macro ('K') = 0.0f;
        s.macro ('L') = 50.0f;
        s.macro ('M') = 50.0f;
    }
    else
    {
        s.macro ('G') = 50.0f;
        s.macro ('H') = 0.0f;
        s.macro ('I') = 0.0f;
        s.macro ('J') = 0.0f;
        s.macro ('K') = 0.0f;
        s.macro ('L') = 50.0f;
        s.macro ('M') = 50.0f;
    }
    s.device = 0;
    s.macro ('P') = 100.0f;
}

void normalizeReverb (EffectSlotSettings& s) noexcept
{
    if (s.device == 0 || s.device == 2 || s.device == 3)
        return;
    // Device 4 moves to 3 and the remaining values, such as 1, to 0; both results take the early
    // return next time.
    s.macro ('G') = 50.0f;
    s.macro ('H') = 35.0f;
    s.device = (s.device == 4) ? 3 : 0;
}

void normalizeChorus (EffectSlotSettings& s) noexcept
{
    if (std::lround (s.macro ('I') * 0.06f) != 2)
    {
        // Shifts from the top down, since writing D first would lose the value E needs.
        s.macro ('E') = s.macro ('D');
        s.macro ('D') = s.macro ('C');
        s.macro ('C') = 50.0f;
        s.macro ('F') = 50.0f;
        s.macro ('G') = 20.0f;
    }
    // 100/3 in single precision marks the current layout.
    s.macro ('I') = 33.333332f;
}

// The old Compressor picked one of four models with knob F, each with its own
// knob scales; they are converted to the scales of the single current engine.
void normalizeCompressor (EffectSlotSettings& s) noexcept
{
    // F at 0, 25, 50, 75 and 100 gives 0 to 4; 0 is already the current engine.
    const long m = std::clamp (std::lround (s.macro ('F') * 0.04f), 0L, 4L);
    if (m != 0)
    {
        const float a = s.macro ('A'), c = s.macro ('C'), d = s.macro ('D'), e = s.macro ('E'), i = s.macro ('I');
        float threshold = 0.0f, makeup = 0.0f, attack = 0.0f, release = 0.0f;
        switch (m)
        {
        case 1:
            threshold = -4.0f - 0.44f * a;
            makeup = 0.18f * i - 6.0f;
            attack = 0.798f * c + 0.2f;
            release = 7.85f * d + 15.0f;
            break;
        case 2:
            threshold = -18.0f - 0.24f * a;
            makeup = 0.24f * i - 12.0f;
            attack = 0.0198f * c + 0.02f;
            release = 4.75f * d + 25.0f;
            break;
        case 3:
            threshold = -8.0f - 0.36f * a;
            makeup = 0.16f * i - 4.0f;
            attack = 0.76f * c + 4.0f;
            release = 14.2f * d + 80.0f;
            break;
        default:
            threshold = -6.0f - 0.34f * a;
            makeup = 0.24f * i - 12.0f;
            attack = 1.42f * c + 8.0f;
            release = 18.8f * d + 120.0f;
            break;
        }
        const auto pct = [] (float v) { return std::clamp (v, 0.0f, 100.0f); };
        const float newA = pct ((-threshold - 12.0f) / 0.3f);
        s.macro ('A') = newA;
        // Uses the clamped A, because the makeup share that grows with A follows the stored knob.
        s.macro ('B') = pct ((makeup - 0.08f * newA) / 0.24f + 50.0f);
        s.macro ('C') = pct ((attack - 1.0f) / 0.99f);
        s.macro ('D') = pct ((release - 20.0f) / 4.8f);
        s.macro ('E') = pct (m == 1 ? 0.75f * e : 50.0f);
    }
    s.macro ('F') = 0.0f;
}
} // namespace

EffectSlotSettings normalizeEffectSlotSettings (EffectSlotSettings s) noexcept
{
    switch (s.type)
    {
    case 1:
        normalizeDelay (s);
        break;
    case 2:
        normalizeReverb (s);
        break;
    case 3:
        s.macro ('G') = 0.0f;
        break;
    case 4:
        s.macro ('H') = 0.0f;
        break;
    case 5:
        normalizeChorus (s);
        break;
    case 7:
        s.macro ('C') = 0.0f;
        break;
    case 8:
    case 9:
    case 20:
        s.macro ('F') = 0.0f;
        break;
    case 11:
        normalizeCompressor (s);
        break;
    case 17:
        s.device = 0;
        break;
    default:
        break;
    }
    // The argument was taken by value, so the caller's record keeps its old layout.
    return s;
}
} // namespace kelvo
