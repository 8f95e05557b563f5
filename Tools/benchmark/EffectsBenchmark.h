#pragma once

namespace kelvo::benchmark
{
// Prints the effects section as Markdown: the cost of every (type, device,
// knob-selected mode) in one slot at 48 kHz in blocks of 512, the worst block
// and the worst single-sample call with moving knobs, the heaviest eight-slot
// chain (in blocks) against the per-sample budget, and the cost of falling
// asleep and waking. `seconds` of audio per measurement.
void runEffectsBenchmark (double seconds);

// One "index type device modeKnob modeValue label" line per row of the table
// (modeKnob "-" when no knob picks the engine).
void listEffectRows ();

// Runs row `index` alone for instruction counts under callgrind: settles the
// slot, then processes `seconds` of noise inside runMeasuredEffectSamples and
// prints the row's label and "measured stereo-samples N". False on a bad index.
bool runEffectRow (int index, double seconds);

// Runs row `index` one stereo sample per call with moving knobs (as the worst
// single call is timed; with `still`, knobs at 50 as for the mean), after
// settling, for `calls` calls. Under callgrind
// each call's counts are zeroed before it and dumped after it (one dump per
// call, in order), so that the heaviest single call can be read from the
// dumps' totals. False on a bad index.
bool runEffectRowCalls (int index, long calls, bool still);

// Times row `index` one stereo sample per call from a fresh prepare, as the
// worst single call is timed (knobs moving, or at 50 with `still`), each call
// at its fastest of three identical passes, and prints the sixteen slowest
// calls with their index. False on a bad index.
bool timeEffectRowCalls (int index, long calls, bool still);
} // namespace kelvo::benchmark
