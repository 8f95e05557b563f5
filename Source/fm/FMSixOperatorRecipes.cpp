#include "fm/FMSixOperatorRecipes.h"

#include "engine/EngineSettings.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// 20 log10(2) / 8 and / 4: one step of the 0..127 output scale, and one step of
// the envelope scale (which counts in pairs of output steps).
constexpr double outputStepDecibels = 0.75257499;
constexpr double envelopeStepDecibels = 1.50514998;
// Below this level a rising segment starts as if it were here.
constexpr double risingFloorDecibels = -55.9;
// A rising segment speeds up by one unit for every 6.02 dB below full level.
constexpr double risingBandDecibels = 6.020599913;
constexpr double levelReached = 0.000000001;

double risingSpeedFactor (double level) noexcept
{
    return std::floor (std::max (-level, 0.0) / risingBandDecibels) + 2.0;
}

double stageTimeScale (const EngineSettings& settings, int stage) noexcept
{
    switch (stage)
    {
    case 0:
        return settings.attackScale;
    case 1:
    case 2:
        return settings.decayScale;
    default:
        return settings.releaseScale;
    }
}

// Natural duration of a segment from level to target at the given speed.
double segmentDuration (double level, double target, double speed) noexcept
{
    if (level >= target)
        return (level - target) / speed;

    // Summed in steps of at most 0.5 dB (at most 112 of them from the floor).
    double duration = 0.0;
    double l = std::max (level, risingFloorDecibels);
    for (int steps = 0; l < target && steps < 256; ++steps)
    {
        const double step = std::min (0.5, target - l);
        duration += step / (risingSpeedFactor (l) * speed);
        l += step;
    }
    return duration;
}
} // namespace

const SixOperatorRecipe& sixOperatorRecipe (int algorithm) noexcept
{
    return sixOperatorRecipes[std::clamp (algorithm, 1, sixOperatorAlgorithmCount) - 1];
}

double scaledOutputLevel (double level) noexcept
{
    const double x = std::clamp (level, 0.0, 99.0);
    if (x >= 20.0)
        return x + 28.0;
    const int i = static_cast<int> (std::floor (x));
    const double low = sixOperatorOutputLevelSteps[i];
    const double high = sixOperatorOutputLevelSteps[std::min (i + 1, 19)];
    return low + (high - low) * (x - i);
}

double velocityScaledLevel (double level, double sensitivity, double velocity) noexcept
{
    const double s = std::clamp (sensitivity, 0.0, 7.0);
    if (s <= 0.0)
        return std::max (level, 0.0);
    const double v = std::clamp (velocity, 0.0, 1.0);
    return std::max (level - (1.0 - std::pow (v, 0.45)) * s / 7.0 * 54.0, 0.0);
}

double outputLevelDecibels (double level) noexcept
{
    return (scaledOutputLevel (level) - 127.0) * outputStepDecibels;
}

double envelopeLevelDecibels (double level) noexcept
{
    return (std::floor (scaledOutputLevel (level) * 0.5) - 63.0) * envelopeStepDecibels;
}

double scalingCurve (int group, double depth, int curve) noexcept
{
    const int g = std::clamp (group, 0, 32);
    const int c = std::clamp (curve, 0, 3);
    const bool exponential = c == 1 || c == 2;
    const double value =
        exponential ? sixOperatorExponentialScaling[g] * depth * 329.0 / 32768.0 : g * depth * 329.0 / 4096.0;
    return c >= 2 ? value : -value;
}

double keyboardScalingDecibels (const SixOperatorValues& values, double note) noexcept
{
    const int offset =
        static_cast<int> (std::nearbyint (note)) - static_cast<int> (std::nearbyint (values.breakPoint)) - 17;
    double steps;
    if (offset >= 0)
        steps = scalingCurve ((offset + 1) / 3, values.rightDepth, values.rightCurve);
    else
        steps = scalingCurve (-(offset - 1) / 3, values.leftDepth, values.leftCurve);
    return steps * outputStepDecibels;
}

double envelopeRate (double rate, double rateScaling, double note) noexcept
{
    const int k = std::clamp (static_cast<int> (note) / 3 - 7, 0, 31);
    const int a = static_cast<int> (std::clamp (rate, 0.0, 99.0) * 41.0) >> 6;
    const int b = static_cast<int> (k * std::clamp (rateScaling, 0.0, 7.0)) >> 3;
    const int q = std::min (a + b, 63);
    // 2^(q / 4) for q in 0..63 is a whole power of two up to 2^15, exact as a
    // shifted integer: the same double that ldexp gives, without its call. Only a
    // rate that is not a number gives a negative q.
    const double octaves = q >= 0 ? static_cast<double> (1u << (q >> 2)) : std::ldexp (1.0, q >> 2);
    return octaves * (1.0 + (q & 3) * 0.25) * 0.2819;
}

void advanceSixOperatorEnvelope (SixOperatorEnvelope& env, const SixOperatorValues& values,
                                 const EngineSettings& settings, bool keyReleased, double offsetDecibels, double note,
                                 double secondsPerSample) noexcept
{
    advanceSixOperatorEnvelope (env, values, settings, keyReleased, offsetDecibels, note, secondsPerSample, 1, nullptr);
}

bool advanceSixOperatorEnvelope (SixOperatorEnvelope& env, const SixOperatorValues& values,
                                 const EngineSettings& settings, bool keyReleased, double offsetDecibels, double note,
                                 double secondsPerSample, int samples, double* levels) noexcept
{
    if (keyReleased && env.stage < 3)
    {
        env.stage = 3;
        env.prepared = false;
    }
    int sample = 0;
    // The levels of the samples not yet done, when the envelope stops moving.
    auto holdRest = [&] {
        if (levels != nullptr)
            for (int k = sample; k < samples; ++k)
                levels[k] = env.level;
    };

    // The target and speed of a stage are worked out once per stage and call; a
    // stage that is already at its target hands over within the same sample (at
    // most three stages in one sample).
    int pass = 0;
    // A sustain that sits on its target stays there, whatever its rate.
    if (env.stage == 2 && env.prepared)
    {
        const double level =
            std::clamp (static_cast<double> (settings.sustainOffset) * 99.0 + values.level[2], 0.0, 99.0);
        const double target = std::clamp (envelopeLevelDecibels (level) + offsetDecibels, -96.0, 0.0);
        if (env.level == target && env.target == target)
        {
            holdRest ();
            return true;
        }
    }
    const bool finished = env.stage > 3;
    while (sample < samples && env.stage <= 3)
    {
        double level = values.level[env.stage];
        if (env.stage == 2)
            level = std::clamp (static_cast<double> (settings.sustainOffset) * 99.0 + level, 0.0, 99.0);
        env.target = std::clamp (envelopeLevelDecibels (level) + offsetDecibels, -96.0, 0.0);
        const double speed = envelopeRate (values.rate[env.stage], values.rateScaling, note);

        if (!env.prepared)
        {
            // Stretch the segment the way the global envelope scales stretch the
            // four-operator envelopes: around a fixed offset of 25 ms for the attack
            // and 150 ms for the others.
            const double duration = segmentDuration (env.level, env.target, speed);
            const double offset = env.stage == 0 ? 0.025 : 0.15;
            const double scale = stageTimeScale (settings, env.stage);
            env.timeScale = (speed > 0.0 && duration > 0.000001)
                                ? std::max (std::max ((duration + offset) * scale - offset, 0.0) / duration, 0.0001)
                                : 1.0;
            env.prepared = true;
        }

        env.step = speed / env.timeScale;
        const double target = env.target;
        const double falling = env.step * secondsPerSample;
        for (;;)
        {
            if (env.level < target)
            {
                const double l = std::max (env.level, risingFloorDecibels);
                env.level = std::min (l + risingSpeedFactor (l) * env.step * secondsPerSample, target);
            }
            else
            {
                env.level = std::max (env.level - falling, target);
            }

            if (std::abs (env.level - target) >= levelReached || env.stage == 2)
            {
                pass = 0;
                if (levels != nullptr)
                    levels[sample] = env.level;
                if (++sample == samples)
                    return false;
                // A sustain at its target stays there.
                if (env.stage == 2 && env.level == target)
                {
                    holdRest ();
                    return false;
                }
                continue;
            }
            if (env.stage == 3)
            {
                env.stage = 4;
                holdRest ();
                return false;
            }
            env.stage += 1;
            env.prepared = false;
            if (++pass == 3)
            {
                pass = 0;
                if (levels != nullptr)
                    levels[sample] = env.level;
                ++sample;
            }
            break;
        }
    }
    holdRest ();
    return finished;
}
} // namespace kelvo
