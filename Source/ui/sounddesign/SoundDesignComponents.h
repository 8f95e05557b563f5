#pragma once

// The operator matrix and the sound visualization, as the editor sees them.

#include "ui/sounddesign/FMOperatorMatrixComponent.h"
#include "ui/sounddesign/FMTunnelVisualization.h"
#include "ui/widgets/ThemePalette.h"

#include <array>
#include <functional>
#include <vector>
