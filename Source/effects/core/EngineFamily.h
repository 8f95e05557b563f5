#pragma once

#include "effects/core/EffectProcessContext.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace kelvo
{
// What an engine's process takes after the two samples, the settings and the
// mix gain: the slot's engine call contract.
enum class EngineArguments
{
    none,
    sampleRate,
    sampleRateAndTempo,
    sampleRateAndNote, // the sample rate and the frequency of the last note-on
    note,              // the frequency of the last note-on
    knobsAB            // (left, right, knob A, knob B, mix gain): the knobs as they stand, unclamped
};

// An engine takes the sample rate unless its header names other arguments.
template <typename Engine> inline constexpr EngineArguments engineArguments = EngineArguments::sampleRate;

// An engine is reset by preparing it again at its last rate (which allocates
// nothing), unless its header says that its own reset() does the same.
template <typename Engine> inline constexpr bool engineResetsItself = false;

namespace detail
{
template <typename Engine, typename = void> struct HasPrepare : std::false_type
{
};
template <typename Engine>
struct HasPrepare<Engine, std::void_t<decltype (std::declval<Engine&> ().prepare (0.0))>> : std::true_type
{
};

// An engine without a prepare of its own keeps no buffers: a fresh one is its prepared state.
template <typename Engine> void prepareEngine (Engine& engine, double sampleRate)
{
    if constexpr (HasPrepare<Engine>::value)
        engine.prepare (sampleRate);
    else
        engine = Engine ();
}

template <typename Engine> void resetEngine (Engine& engine, double preparedRate) noexcept
{
    if constexpr (engineResetsItself<Engine>)
        engine.reset ();
    else
        prepareEngine (engine, preparedRate);
}

template <typename Engine>
void runEngine (Engine& engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                const EffectProcessContext& context) noexcept
{
    constexpr auto arguments = engineArguments<Engine>;
    if constexpr (arguments == EngineArguments::none)
        engine.process (left, right, settings, mixGain);
    else if constexpr (arguments == EngineArguments::sampleRate)
        engine.process (left, right, settings, mixGain, context.sampleRate);
    else if constexpr (arguments == EngineArguments::sampleRateAndTempo)
        engine.process (left, right, settings, mixGain, context.sampleRate, context.bpm);
    else if constexpr (arguments == EngineArguments::sampleRateAndNote)
        engine.process (left, right, settings, mixGain, context.sampleRate, context.lastNoteOnHz);
    else if constexpr (arguments == EngineArguments::note)
        engine.process (left, right, settings, mixGain, context.lastNoteOnHz);
    else
        engine.process (left, right, settings.macro ('A'), settings.macro ('B'), mixGain);
}
// An engine may offer processSegment (left, right, mixGains, count, settings,
// context): count samples in place, sample j at mix gain mixGains[j], the
// same as its process on each in turn, with work that depends on the settings
// alone done once.
template <typename Engine, typename = void> struct HasSegment : std::false_type
{
};
template <typename Engine>
struct HasSegment<Engine, std::void_t<decltype (std::declval<Engine&> ().processSegment (
                              std::declval<float*> (), std::declval<float*> (), std::declval<const float*> (), 0,
                              std::declval<const EffectSlotSettings&> (), std::declval<const EffectProcessContext&> ()))>>
    : std::true_type
{
};

// count stereo samples of one engine, sample j at mix gain mixGains[j]: the
// engine's own processSegment when it has one, else its process on each
// sample in turn.
template <typename Engine>
void runEngineSegment (Engine& engine, float* left, float* right, const float* mixGains, int count,
                       const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept
{
    if constexpr (HasSegment<Engine>::value)
        engine.processSegment (left, right, mixGains, count, settings, context);
    else
        for (int j = 0; j < count; ++j)
            runEngine (engine, left[j], right[j], settings, mixGains[j], context);
}

template <typename Tuple, std::size_t... index>
void runIndexedSegment (Tuple& engines, int chosen, std::index_sequence<index...>, float* left, float* right,
                        const float* mixGains, int count, const EffectSlotSettings& settings,
                        const EffectProcessContext& context) noexcept
{
    (void)((chosen == static_cast<int> (index)
                ? (runEngineSegment (std::get<index> (engines), left, right, mixGains, count, settings, context), true)
                : false) ||
           ...);
}

// Runs engine `index` of the tuple; an index outside it runs nothing.
template <typename Tuple, std::size_t... index>
void runIndexed (Tuple& engines, int chosen, std::index_sequence<index...>, float& left, float& right,
                 const EffectSlotSettings& settings, float mixGain, const EffectProcessContext& context) noexcept
{
    (void)((chosen == static_cast<int> (index)
                ? (runEngine (std::get<index> (engines), left, right, settings, mixGain, context), true)
                : false) ||
           ...);
}
} // namespace detail

// The engines of one effect type side by side, one per device in device
// order. The slot's device, limited to 0 .. numDevices - 1, picks the engine;
// the family keeps the device that ran last. Switching device resets nothing.
// Preparing prepares every engine; a reset returns every engine to the state
// of the last preparation.
template <typename... Engines> struct EngineFamily
{
    static constexpr int numDevices = static_cast<int> (sizeof...(Engines));

    int device = 0;
    double preparedRate = 44100.0; // the rate of the last prepare, to which reset() returns
    std::tuple<Engines...> engines;

    template <typename Engine> Engine& engine () noexcept { return std::get<Engine> (engines); }
    template <typename Engine> const Engine& engine () const noexcept { return std::get<Engine> (engines); }

    void prepare (double sampleRate)
    {
        preparedRate = sampleRate;
        std::apply ([sampleRate] (auto&... e) { (detail::prepareEngine (e, sampleRate), ...); }, engines);
    }

    void reset () noexcept
    {
        const double rate = preparedRate;
        std::apply ([rate] (auto&... e) { (detail::resetEngine (e, rate), ...); }, engines);
    }

    void process (int engineChoice, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept
    {
        device = std::clamp (engineChoice, 0, numDevices - 1);
        detail::runIndexed (engines, device, std::index_sequence_for<Engines...>{}, left, right, settings, mixGain,
                            context);
    }

    // The same as process on each of count samples in turn, sample j at mix
    // gain mixGains[j]; the engine is picked once.
    void processSegment (int engineChoice, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept
    {
        device = std::clamp (engineChoice, 0, numDevices - 1);
        detail::runIndexedSegment (engines, device, std::index_sequence_for<Engines...>{}, left, right, mixGains, count,
                                   settings, context);
    }
};

// The engines of a type that picks its engine by the mode 0..6 of a knob.
// `Modes::engineOf[mode]` is the engine (an index into Engines) of each mode;
// any other value runs the first engine. The family keeps the mode that ran
// last, which preparing and resetting return to 0; switching mode resets
// nothing.
template <typename Modes, typename... Engines> struct ModeEngineFamily
{
    static constexpr int modeCount = 7;

    int mode = 0;                  // the mode that ran last
    double preparedRate = 44100.0; // the rate of the last prepare, to which reset() returns
    std::tuple<Engines...> engines;

    template <typename Engine> Engine& engine () noexcept { return std::get<Engine> (engines); }
    template <typename Engine> const Engine& engine () const noexcept { return std::get<Engine> (engines); }

    void prepare (double sampleRate)
    {
        mode = 0;
        preparedRate = sampleRate;
        std::apply ([sampleRate] (auto&... e) { (detail::prepareEngine (e, sampleRate), ...); }, engines);
    }

    void reset () noexcept
    {
        mode = 0;
        const double rate = preparedRate;
        std::apply ([rate] (auto&... e) { (detail::resetEngine (e, rate), ...); }, engines);
    }

    void process (int modeChoice, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept
    {
        mode = modeChoice;
        const int chosen = modeChoice >= 0 && modeChoice < modeCount ? Modes::engineOf[modeChoice] : 0;
        detail::runIndexed (engines, chosen, std::index_sequence_for<Engines...>{}, left, right, settings, mixGain,
                            context);
    }

    // The same as process on each of count samples in turn, sample j at mix
    // gain mixGains[j]; the engine is picked once.
    void processSegment (int modeChoice, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept
    {
        mode = modeChoice;
        const int chosen = modeChoice >= 0 && modeChoice < modeCount ? Modes::engineOf[modeChoice] : 0;
        detail::runIndexedSegment (engines, chosen, std::index_sequence_for<Engines...>{}, left, right, mixGains, count,
                                   settings, context);
    }
};
} // namespace kelvo
