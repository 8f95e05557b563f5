#include "effects/slot/EffectSlotEngine.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/TempoSyncDivisions.h"
#include "engine/VoiceActivitySnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace kelvo
{
namespace
{
// Below this magnitude a sample counts as silence, and a mix gain as off.
constexpr float quietLevel = 0.00001f;

constexpr uint64_t bit (int n) noexcept
{
    return uint64_t{1} << n;
}

int clampDevice (int32_t device, int engineCount) noexcept
{
    return std::clamp ((int)device, 0, engineCount - 1);
}

uint64_t guardBit (int group) noexcept
{
    return bit (toInt (effectEngineGroupGuard (static_cast<EffectEngineGroup> (group))));
}

// The family-wide engine index of a family type.
int familyEngine (EffectEngineFamily family, int type, int32_t device) noexcept
{
    switch (family)
    {
    case EffectEngineFamily::eq:
        return eqFamilyEngine (type, device);
    case EffectEngineFamily::loFi:
        return loFiFamilyEngine (type, device);
    case EffectEngineFamily::utility:
        return utilityFamilyEngine (type, device);
    case EffectEngineFamily::own:
        break;
    }
    return 0;
}

// Samples the slot hands an engine group at a time.
constexpr int segmentLength = 64;

template <typename Group, typename = void> struct GroupHasSegment : std::false_type
{
};
template <typename Group>
struct GroupHasSegment<Group, std::void_t<decltype (std::declval<Group&> ().processSegment (
                                  0, std::declval<float*> (), std::declval<float*> (), std::declval<const float*> (), 0,
                                  std::declval<const EffectSlotSettings&> (),
                                  std::declval<const EffectProcessContext&> ()))>> : std::true_type
{
};

// count samples of the group's engine, sample j at mix gain mixGains[j].
template <typename Group>
void runGroupSegment (Group& engines, int engine, float* left, float* right, const float* mixGains, int count,
                      const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept
{
    if constexpr (GroupHasSegment<Group>::value)
        engines.processSegment (engine, left, right, mixGains, count, settings, context);
    else
        for (int j = 0; j < count; ++j)
            engines.process (engine, left[j], right[j], settings, mixGains[j], context);
}

bool allFinite (const EffectSlotSettings& s) noexcept
{
    if (!std::isfinite (s.mix))
        return false;
    for (float v : s.macros)
        if (!std::isfinite (v))
            return false;
    return true;
}

// Non-finite knob or mix values (a broken automation curve, a bad state)
// count as 0 so that no engine ever sees them.
EffectSlotSettings withFiniteValues (EffectSlotSettings s) noexcept
{
    if (!std::isfinite (s.mix))
        s.mix = 0.0f;
    for (float& v : s.macros)
        if (!std::isfinite (v))
            v = 0.0f;
    return s;
}
} // namespace

double EffectSlotEngine::tailSeconds (uint32_t type) noexcept
{
    return effectTypeRow ((int)std::min (type, (uint32_t)instrumentEffectTypeCount)).tailSeconds;
}

int EffectSlotEngine::modeFromKnob (float percent) noexcept
{
    const float scaled = std::clamp (percent, 0.0f, 100.0f) * 0.01f * 6.0f;
    return std::min ((int)std::nearbyint (scaled), 6);
}

void EffectSlotEngine::prepare (double sampleRate)
{
    mixGain = 0.0f;
    silentSamples = 0;
    asleep = false;
    for (int g = 0; g < effectEngineGroupCount; ++g)
    {
        if ((typeMask & guardBit (g)) == 0)
            continue;
        withGroup (static_cast<EffectEngineGroup> (g), [sampleRate] (auto& group) { group.prepare (sampleRate); });
        groupPreparedRate[(size_t)g] = sampleRate;
    }
    groupsRunSincePrepare = 0;
}

// Falling asleep leaves every engine as a full prepare would, but only the
// groups that ran since their last preparation are cleared, and only a group
// last prepared at another rate is prepared again: a full prepare would
// zero-fill megabytes of buffers inside one sample's call.
void EffectSlotEngine::fallAsleep (double sampleRate) noexcept
{
    mixGain = 0.0f;
    silentSamples = 0;
    for (int g = 0; g < effectEngineGroupCount; ++g)
    {
        if ((typeMask & guardBit (g)) == 0)
            continue;
        const auto group = static_cast<EffectEngineGroup> (g);
        if (groupPreparedRate[(size_t)g] != sampleRate)
        {
            withGroup (group, [sampleRate] (auto& engines) { engines.prepare (sampleRate); });
            groupPreparedRate[(size_t)g] = sampleRate;
        }
        else if ((groupsRunSincePrepare & bit (g)) != 0)
        {
            withGroup (group, [] (auto& engines) { engines.reset (); });
        }
    }
    groupsRunSincePrepare = 0;
    asleep = true;
}

inline bool EffectSlotEngine::gainAndSilenceLetSampleThrough (float left, float right, float target,
                                                             int32_t tailSamples, double sampleRate) noexcept
{
    mixGain += (target - mixGain) * mixCoefficient;
    if (mixGain <= quietLevel)
        return false;
    if (std::abs (left) > quietLevel || std::abs (right) > quietLevel)
    {
        silentSamples = 0;
        asleep = false;
        return true;
    }
    if (asleep)
        return false;
    ++silentSamples;
    if (silentSamples > tailSamples)
    {
        fallAsleep (sampleRate);
        return false;
    }
    return true;
}

template <typename Group>
void EffectSlotEngine::runGroupBlock (Group& engines, EffectEngineGroup group, const EffectSlotSettings& settings,
                                      float* left, float* right, int numSamples, const BlockPlan& plan) noexcept
{
    float gains[segmentLength];
    int pending = 0, pendingStart = 0;
    // The gain and the silence count live in registers between the engine's runs.
    float gain = mixGain;
    int32_t silent = silentSamples;
    bool sleeping = asleep;
    const auto flush = [&] {
        if (pending == 0)
            return;
        groupsRunSincePrepare |= bit (static_cast<int> (group));
        runGroupSegment (engines, plan.engine, left + pendingStart, right + pendingStart, gains, pending, settings,
                         pendingStart == 0 ? *plan.first : *plan.later);
        pending = 0;
    };

    const float target = plan.target, coefficient = mixCoefficient;
    const int32_t tailSamples = plan.tailSamples;
    for (int i = 0; i < numSamples; ++i)
    {
        // The same steps as gainAndSilenceLetSampleThrough, except that the
        // samples before a fall asleep reach the engine before it is cleared.
        gain += (target - gain) * coefficient;
        if (gain <= quietLevel)
        {
            flush ();
            continue;
        }
        if (std::abs (left[i]) > quietLevel || std::abs (right[i]) > quietLevel)
        {
            silent = 0;
            sleeping = false;
        }
        else if (sleeping)
        {
            flush ();
            continue;
        }
        else if (++silent > tailSamples)
        {
            flush ();
            silentSamples = silent;
            fallAsleep (plan.sampleRate);
            gain = mixGain;
            silent = silentSamples;
            sleeping = asleep;
            continue;
        }

        if (pending == 0)
            pendingStart = i;
        gains[pending++] = gain;
        if (pending == segmentLength || (i == 0 && plan.firstAlone))
            flush ();
    }
    flush ();
    mixGain = gain;
    silentSamples = silent;
    asleep = sleeping;
}

void EffectSlotEngine::processSample (const EffectSlotSettings& settings, float& left, float& right,
                                      double sampleRate, float bpm, float lastNoteOnHz,
                                      const VoiceActivitySnapshot* activity) noexcept
{
    processBlock (settings, &left, &right, 1, sampleRate, bpm, lastNoteOnHz, activity);
}

void EffectSlotEngine::processBlock (const EffectSlotSettings& rawSettings, float* left, float* right,
                                     int numSamples, double sampleRate, float bpm, float lastNoteOnHz,
                                     const VoiceActivitySnapshot* activity) noexcept
{
    if (numSamples <= 0)
        return;
    const bool finite = allFinite (rawSettings);
    EffectSlotSettings finiteCopy;
    if (!finite)
        finiteCopy = withFiniteValues (rawSettings);
    const EffectSlotSettings& settings = finite ? rawSettings : finiteCopy;
    const uint32_t type = settings.type;

    // The Parametric EQ's mix is an on/off switch.
    float target = 0.0f;
    if (type == (uint32_t)toInt (InstrumentEffectType::ParametricEq))
        target = settings.mix > 0.0f ? 1.0f : 0.0f;
    else if (type != (uint32_t)toInt (InstrumentEffectType::None))
        target = settings.mix * 0.01f;
    target = std::clamp (target, 0.0f, 1.0f);

    if (std::abs (sampleRate - lastSampleRate) > std::numeric_limits<double>::epsilon ())
    {
        lastSampleRate = sampleRate;
        mixCoefficient = 1.0f - std::exp (-1.0f / (0.02f * (float)sampleRate));
    }

    // An empty slot only moves its gain.
    if (type == (uint32_t)toInt (InstrumentEffectType::None))
    {
        for (int i = 0; i < numSamples; ++i)
            mixGain += (target - mixGain) * mixCoefficient;
        return;
    }

    const auto& row = rowOf (type);
    const int32_t device = settings.device;
    int engine = 0;
    bool runs = true;
    switch (row.engineChoice)
    {
    case EffectEngineChoice::none:
        runs = false; // unknown types pass through
        break;
    case EffectEngineChoice::single:
        break;
    case EffectEngineChoice::byDevice:
        engine = clampDevice (device, row.deviceCount);
        break;
    case EffectEngineChoice::byModeKnob:
        engine = modeFromKnob (settings.macro (row.modeKnob));
        break;
    case EffectEngineChoice::byFamilyEngine:
        engine = familyEngine (row.family, toInt (row.type), device);
        break;
    }
    const auto tailSamples = (int32_t)(row.tailSeconds * sampleRate);

    // The block's note events reach the engine with its first sample only.
    EffectProcessContext first;
    first.sampleRate = sampleRate;
    first.bpm = std::isfinite (bpm) ? bpm : 120.0f;
    first.lastNoteOnHz = lastNoteOnHz;
    first.activity = activity;
    VoiceActivitySnapshot laterActivity;
    EffectProcessContext later = first;
    if (activity != nullptr && numSamples > 1)
    {
        laterActivity = *activity;
        laterActivity.noteOnThisBlock = laterActivity.allReleasedThisBlock = false;
        later.activity = &laterActivity;
    }

    // Types without an engine (outside the catalogue) pass through.
    if (!runs)
    {
        for (int i = 0; i < numSamples; ++i)
            gainAndSilenceLetSampleThrough (left[i], right[i], target, tailSamples, sampleRate);
        return;
    }

    // The group is chosen once for the block; the engine once per run of samples.
    BlockPlan plan;
    plan.engine = engine;
    plan.target = target;
    plan.tailSamples = tailSamples;
    plan.sampleRate = sampleRate;
    plan.first = &first;
    plan.later = &later;
    plan.firstAlone = later.activity != first.activity;
    withGroup (row.group, [&] (auto& engines) {
        runGroupBlock (engines, row.group, settings, left, right, numSamples, plan);
    });
}
} // namespace kelvo
