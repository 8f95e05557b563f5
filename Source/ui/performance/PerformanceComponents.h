#pragma once

// The performance panels the editor uses.

#include "ui/performance/ArpPanel.h"
#include "ui/performance/PerformanceKeysOverlay.h"
#include "ui/performance/SequencerPanel.h"
#include "ui/widgets/ThemePalette.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
