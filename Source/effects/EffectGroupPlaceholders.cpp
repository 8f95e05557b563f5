// PLACEHOLDER ENGINE GROUPS
//
// Every effect engine group that is not built yet passes the sample through
// from here. Each group already has its header (<Group>.h, e.g.
// PhaserEffectEngines.h) included by EffectSlotEngine.h and a case in
// EffectSlotEngine::dispatch, so building a group touches no slot code: its
// header gets the real state and its engines, its own <Group>.cpp gets these
// three definitions; then delete the group's entry below
// (from its "// ---" line to its last definition, keeping the blank line
// between entries). When no entries are left, delete this file. Two branches
// that deleted neighbouring entries conflict here when merged: keep neither
// side, both entries are gone.
//
// The entry-point shape every group offers to EffectSlotEngine:
//
//   void prepare (double sampleRate);
//       Message thread, or the audio thread when a slot falls asleep at a new
//       rate: size every buffer for the rate, clear the signal state, load the
//       start values. Reuse capacity (assign/resize) so an unchanged size does
//       not reallocate.
//   void reset() noexcept;
//       Audio thread, when a slot that ran this group falls asleep: return to
//       exactly the state prepare() leaves at the rate last prepared, without
//       allocating.
//   void process (int engine, float& left, float& right, const EffectSlotSettings& settings,
//                 float mixGain, const EffectProcessContext& context) noexcept;
//       One stereo sample in place. `engine` is the choice the slot made for
//       this call (see EffectSlotEngine::dispatch: the device clamped to the
//       group's engine count, the mode from a knob, or the family engine
//       index; 0 for groups with one engine or a choice of their own). The
//       group stores it where its state records the device, then calls the
//       chosen engine with that engine's own argument set, taking the sample
//       rate, bpm, last note-on frequency or voice activity from `context`.

#include "effects/EffectSlotEngine.h"

namespace kelvo
{
// --- Creative
void CreativeEffectEngines::prepare (double) {}
void CreativeEffectEngines::reset () noexcept {}
void CreativeEffectEngines::process (int, float&, float&, const EffectSlotSettings&, float,
                                     const EffectProcessContext&) noexcept
{
}

// --- Lo-Fi family
void LoFiEffectEngines::prepare (double) {}
void LoFiEffectEngines::reset () noexcept {}
void LoFiEffectEngines::process (int, float&, float&, const EffectSlotSettings&, float,
                                 const EffectProcessContext&) noexcept
{
}

// --- utility family
void UtilityEffectEngines::prepare (double) {}
void UtilityEffectEngines::reset () noexcept {}
void UtilityEffectEngines::process (int, float&, float&, const EffectSlotSettings&, float,
                                    const EffectProcessContext&) noexcept
{
}

} // namespace kelvo
