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
} // namespace kelvo::benchmark
