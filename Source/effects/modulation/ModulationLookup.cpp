/*
 * Fills the lookup tables for sine, soft square, rounded saw, tanh and 2^x once, during static
 * initialisation; the per-sample functions in the header then only read them. build takes a
 * function and its exact slope at evenly spaced nodes and fits one cubic between each neighbouring
 * pair.
 */
#include "effects/modulation/ModulationLookup.h"

#include <array>

namespace kelvo
{
namespace modulationLookup
{
namespace
{
// Fills `intervals` cubics over from..to from the function and its slope.
template <std::size_t intervals, typename F, typename Slope>
std::array<Cubic, intervals> build (double from, double to, F f, Slope slope)
{
    std::array<Cubic, intervals> table{};
    const double h = (to - from) / (double)intervals;
    for (std::size_t k = 0; k < intervals; ++k)
    {
        const double x0 = from + h * (double)k;
        // The same formula as the next interval's x0, so neighbouring cubics share value and slope
        // at their common node.
        const double x1 = from + h * (double)(k + 1);
        // The slopes are per unit of x while the cubic runs over t in 0..1, hence the factor h.
        table[k] = hermite (f (x0), f (x1), h * slope (x0), h * slope (x1));
    }
    return table;
}

// These must stay above the tables that divide by them: such variables in one file are initialised
// in the order of their definitions.
const double tanhOf28 = std::tanh (2.8);
const double tanhOf17 = std::tanh (1.7);
} // namespace

const std::array<Cubic, sineIntervals> sineCubics = build<sineIntervals> (
    0.0, twoPi, [] (double p) { return std::sin (p); }, [] (double p) { return std::cos (p); });

const std::array<Cubic, squareIntervals> squareCubics = build<squareIntervals> (
    0.0, twoPi, [] (double p) { return std::tanh (2.8 * std::sin (p)) / tanhOf28; },
    [] (double p) {
        const double t = std::tanh (2.8 * std::sin (p));
        return 2.8 * std::cos (p) * (1.0 - t * t) / tanhOf28;
    });

const std::array<Cubic, sawIntervals> sawCubics = build<sawIntervals> (
    0.0, 1.0, [] (double u) { return std::tanh (1.7 * (2.0 * u - 1.0)) / tanhOf17; },
    [] (double u) {
        const double t = std::tanh (1.7 * (2.0 * u - 1.0));
        // 3.4 is 1.7 times the 2 from the inner 2 u - 1.
        return 3.4 * (1.0 - t * t) / tanhOf17;
    });

const std::array<Cubic, tanhIntervals> tanhCubics = build<tanhIntervals> (
    0.0, tanhLimit, [] (double x) { return std::tanh (x); },
    [] (double x) {
        const double t = std::tanh (x);
        return 1.0 - t * t;
    });

const std::array<Cubic, exp2Intervals> exp2Cubics = build<exp2Intervals> (
    -1.0, 1.0, [] (double x) { return std::exp2 (x); }, [] (double x) { return 0.6931471805599453 * std::exp2 (x); });
} // namespace modulationLookup
} // namespace kelvo
