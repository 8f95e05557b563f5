#pragma once

// The FM controls of the Operators page. The record is filled with [U2];
// the shell holds it empty.

namespace kelvo
{
struct InstrumentPageControls
{
    bool updatingAlgorithm = false;
};
} // namespace kelvo
