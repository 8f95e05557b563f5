#pragma once

namespace kelvo::benchmark
{
// Prints the effects section as Markdown: the cost of every (type, device,
// knob-selected mode) in one slot at 48 kHz, the worst single call with moving
// knobs, the heaviest eight-slot chain against the per-sample budget, and the
// cost of falling asleep and waking. `seconds` of audio per measurement.
void runEffectsBenchmark (double seconds);
} // namespace kelvo::benchmark
