#pragma once

namespace kelvo::benchmark
{
// The preset browser over a user library of the given size, in a home folder
// of its own: the first Browse of a freshly started instrument (the click
// itself, and until every preset is listed) and a preset click on that page,
// printed in milliseconds. Needs a display (run it under xvfb-run).
void runPresetBrowserBenchmark (int userPresets, int clicks);
} // namespace kelvo::benchmark
