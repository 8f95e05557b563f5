#pragma once

#include <cstddef>
#include <cstring>

namespace kelvo
{
// Remembers the inputs and result of the last call of a pure function, so that a
// per-sample exp, pow or tan of inputs that change only with the sound (or the
// sample rate) runs once instead of every sample. Inputs are compared bit for
// bit, so a cached result is exactly what the function returns for them (-0.0
// and +0.0 stay apart, a NaN input is recomputed like any other).
template <std::size_t N, typename Result = double> struct LastResultCache
{
    double inputs[N] = {};
    Result result{};
    bool valid = false;

    template <typename Function> const Result& get (const double (&in)[N], Function&& function) noexcept
    {
        if (valid && std::memcmp (inputs, in, sizeof inputs) == 0)
            return result;
        std::memcpy (inputs, in, sizeof inputs);
        result = function ();
        valid = true;
        return result;
    }
};
} // namespace kelvo
