#pragma once

#include <array>

namespace kelvo
{
// The last inputs and results of a pure per-sample computation from knobs
// and the played note, which change far less often than once a sample: the
// results are worked out again only when an input differs (a NaN input never
// matches, so it is always worked out).
template <int inputCount, int resultCount>
struct LastResult
{
    std::array<float, inputCount> inputs{};
    std::array<float, resultCount> results{};
    bool valid = false;

    bool holds (const std::array<float, inputCount>& now) const noexcept { return valid && inputs == now; }
    void store (const std::array<float, inputCount>& now, const std::array<float, resultCount>& r) noexcept
    {
        inputs = now;
        results = r;
        valid = true;
    }
};
} // namespace kelvo
