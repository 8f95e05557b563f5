#pragma once

#include "engine/EngineParameterReader.h"
#include "engine/FMEngineTypes.h"

namespace kelvo
{
struct EngineSettings;

// One operator control or routing entry with its Mode family, read into the
// record the voices evaluate. lo..hi is the control's range for the transfer: a
// range starting below 0 is modulated around zero, and Min places the per-note
// floor at lo + (hi - lo) x Min.
PerNoteValue readPerNoteValue (EngineParameterReader& reader, const ControlPointers& control, float lo,
                               float hi) noexcept;

// The Mode is on and has a source.
bool isModulationActive (EngineParameterReader& reader, const ModeFamilyPointers& mode) noexcept;

void syncTwoOperatorRouting (EngineParameterReader& reader, EngineSettings& settings) noexcept;
void syncSixOperatorRouting (EngineParameterReader& reader, EngineSettings& settings) noexcept;

// The FM half of the engine snapshot: every FM parameter into the FM fields of
// the reader's settings.
void readFMEngineSettings (EngineParameterReader& reader) noexcept;

// Hash of the operator count and routing; the voices crossfade when it changes.
uint64_t computeRoutingSignature (EngineParameterReader& reader, const EngineSettings& settings) noexcept;
} // namespace kelvo
