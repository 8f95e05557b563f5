/*
 * Reads the FM parameters through an EngineParameterReader and writes the resulting values,
 * routing plans and flags into the EngineSettings it points to. readFMEngineSettings runs the
 * whole transfer: the operator count comes first because it decides which groups are read, then
 * the per-operator values, the routing and the shared controls. readPerNoteValue does the work for
 * a single control, applying global modulation at once and recording per-note sources for later.
 * The routing signature and the release tail come last, since both are computed from settings
 * filled earlier.
 */
#include "fm/FMEngineSettingsTransfer.h"

#include "engine/EngineSettings.h"
#include "fm/FMParameterPointers.h"
#include "fm/FMSynthTraits.h"
#include "fm/OperatorPlanBuilder.h"

#include <algorithm>
#include <cmath>

#include <cstddef>

namespace kelvo
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;
// A routing entry counts as connected above this amount (percent).
constexpr float connectedThreshold = 0.0001f;

// Parameters that stand for an index or a whole number are read as floats. Halves go to the even
// neighbour in the default rounding mode, so 2.5 gives 2.
int roundHalfEven (float v) noexcept
{
    return static_cast<int> (std::nearbyint (v));
}

// The old hash takes part in each step, so the same values in another order give another result.
// Callers must keep a fixed order.
void hashCombine (uint64_t& h, uint64_t v) noexcept
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

void hashCombineSigned (uint64_t& h, int64_t v) noexcept
{
    hashCombine (h, static_cast<uint64_t> (v));
}

// Fills the plan's modulation amounts and rebuilds its evaluation order. The order is worked out
// on a copy whose matrix holds just 0 or 1, so it depends on which entries are connected and not
// on how strongly. modulatedFlag is only raised here, so the caller must clear it first.
template <std::size_t N, typename Row>
void syncOperatorRouting (EngineParameterReader& reader, OperatorPlan<N>& plan, PerNoteValue (&values)[N][N],
                          const Row (&rows)[N], double selfFactor, bool& modulatedFlag, bool perNoteOnly) noexcept
{
    OperatorPlan<N> work = plan;
    // The carrier bits are added one at a time below, so bits from the previous read have to go
    // first.
    plan.carrierMask = 0;
    work.carrierMask = 0;

    for (int n = 0; n < (int)N; ++n)
    {
        for (int m = 0; m < (int)N; ++m)
        {
            const auto& control = rows[n].modOp[m];
            const PerNoteValue rec = readPerNoteValue (reader, control, 0.0f, 100.0f);
            values[n][m] = rec;
            // With perNoteOnly the flag reports pressure, slide or velocity sources; otherwise any
            // active modulation source raises it.
            if (perNoteOnly)
                modulatedFlag = modulatedFlag || rec.pressure || rec.slide || rec.velocity;
            else
                modulatedFlag = isModulationActive (reader, control.mode) || modulatedFlag;
            // Connection is judged on the unmodulated parameter. Modulation that pulls an amount
            // down to zero therefore leaves the operator order as it is.
            const float x = reader.readParameter (control.value);
            // Percent becomes a fraction, and an operator that modulates itself is scaled by
            // selfFactor as well: 50 gives 0.5 between two operators, but about 1.57 on the
            // diagonal when the factor is pi.
            plan.modulation[n][m] = static_cast<double> (rec.value) * 0.01 * (n == m ? selfFactor : 1.0);
            work.modulation[n][m] = x > connectedThreshold ? 1.0 : 0.0;
            if (n == m)
                work.selfModulation[n] = x > connectedThreshold;
        }
        if (reader.readParameter (rows[n].output) >= 0.5f)
        {
            // Bit n marks operator n as an output, so operators 0 and 2 give mask 5. The cast
            // leaves room for eight operators.
            plan.carrierMask = static_cast<uint8_t> (plan.carrierMask | (1u << n));
            work.carrierMask = static_cast<uint8_t> (work.carrierMask | (1u << n));
        }
    }

    buildOperatorPlan<N> (work);

    // Only the structure is copied back. Copying the whole of work would replace the scaled
    // amounts in plan.modulation with its zeros and ones.
    for (int a = 0; a < (int)N; ++a)
    {
        plan.order[a] = work.order[a];
        plan.selfModulation[a] = work.selfModulation[a];
        for (int b = 0; b < (int)N; ++b)
            plan.feedbackEdge[a][b] = work.feedbackEdge[a][b];
    }
}
} // namespace

// Splits a control's modulation in two. Sources that are the same for all notes are applied here
// and end up in value, while per-note sources are only flagged, with base as the low point they
// start from. lo and hi must be the control's plain range, because base and the signed case are
// computed from them.
PerNoteValue readPerNoteValue (EngineParameterReader& reader, const ControlPointers& control, float lo,
                               float hi) noexcept
{
    const ModulationAssignment a = reader.readModulationAssignment (control.mode);
    const bool perNote = a.on && a.hasPerNoteSource ();
    // Per-note sources are taken out so that they do not count twice, once here and once per note.
    const ModulationAssignment g = a.withoutPerNoteSources ();
    const float v = reader.readParameter (control.value);

    PerNoteValue result;
    result.value = v;
    if (g.on && g.hasSource ())
    {
        const float amount = reader.modulationAmount (g);
        if (lo < 0.0f)
        {
            // A range around zero is modulated towards the point that Min selects.
            const float t = lo + (hi - lo) * a.min;
            // For lo -50, hi 50 and Min 0.5 the point t is 0: a value of 20 runs from 0 at amount
            // 0 to 20 at amount 1, and the other way round when inverted. Plain scaling would pull
            // towards zero whatever Min says.
            result.value = a.invert ? v + (t - v) * amount : t + (v - t) * amount;
        }
        else
        {
            // A value of 80 with Min 0.25 runs from 20 at amount 0 to 80 at amount 1; inverted it
            // runs from 80 to 20.
            result.value = a.invert ? v * (1.0f - (1.0f - a.min) * amount) : v * (a.min + (1.0f - a.min) * amount);
        }
    }

    // The per-note low point is a position in the range, not a share of the value: Min 0.5 on 0 to
    // 99 gives 49.5. Without per-note sources base equals value.
    result.base = perNote ? lo + (hi - lo) * a.min : result.value;
    result.pressure = perNote && a.pressure;
    result.slide = perNote && a.slide;
    result.velocity = perNote && a.velocity;
    result.invert = a.invert;
    return result;
}

// Asks about the whole assignment, with the per-note sources still in it. An assignment that is
// switched off counts as inactive whatever its sources.
bool isModulationActive (EngineParameterReader& reader, const ModeFamilyPointers& mode) noexcept
{
    const ModulationAssignment a = reader.readModulationAssignment (mode);
    return a.on && a.hasSource ();
}

void syncTwoOperatorRouting (EngineParameterReader& reader, EngineSettings& settings) noexcept
{
    // Self-modulation is scaled by pi here and by 2 pi with six operators, and the flag reports
    // any modulation source rather than just per-note ones.
    syncOperatorRouting<2> (reader, settings.twoOperatorPlan, settings.twoOperatorRoutingValues,
                            reader.fmParameters->two, pi, settings.twoOperatorRoutingModulated, false);
}

void syncSixOperatorRouting (EngineParameterReader& reader, EngineSettings& settings) noexcept
{
    syncOperatorRouting<6> (reader, settings.sixOperatorPlan, settings.sixOperatorRoutingValues,
                            reader.fmParameters->six, 2.0 * pi, settings.sixOperatorRoutingPerNote, true);
}

// Condenses the routing structure into one number that can be compared with an earlier one.
// Amounts enter only as connected or not, so moving an entry from 30 to 40 keeps the signature
// while moving it to 0 changes it. The settings it reads, carrier masks included, must be filled
// first.
uint64_t computeRoutingSignature (EngineParameterReader& reader, const EngineSettings& s) noexcept
{
    const auto& fm = *reader.fmParameters;
    uint64_t h = 0x9e3779b97f4a7c15ull;
    hashCombineSigned (h, s.engineOperatorCount);

    if (s.engineOperatorCount == 2)
    {
        hashCombineSigned (h, s.twoOperatorAlgorithmNumber);
        hashCombine (h, s.twoOperatorCustom ? 1u : 0u);
        // The matrix counts only while custom routing is on, so changing it under a fixed
        // algorithm leaves the signature alone.
        if (s.twoOperatorCustom)
        {
            hashCombine (h, s.twoOperatorPlan.carrierMask);
            for (int n = 0; n < 2; ++n)
                for (int m = 0; m < 2; ++m)
                    hashCombine (h, reader.readParameter (fm.two[n].modOp[m].value) > connectedThreshold ? 1u : 0u);
        }
    }
    else if (s.engineOperatorCount == 6)
    {
        hashCombineSigned (h, s.sixOperatorAlgorithmNumber);
        hashCombine (h, s.sixOperatorCustom ? 1u : 0u);
        if (s.sixOperatorCustom)
        {
            hashCombine (h, s.sixOperatorPlan.carrierMask);
            for (int n = 0; n < 6; ++n)
                for (int m = 0; m < 6; ++m)
                    hashCombine (h, reader.readParameter (fm.six[n].modOp[m].value) > connectedThreshold ? 1u : 0u);
        }
    }
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            hashCombine (h, s.fourOperatorOutputs[k] ? 1u : 0u);
            for (int m = 0; m < 4; ++m)
                hashCombine (h, s.fourOperatorConnections[k][m] ? 1u : 0u);
        }
    }
    return h;
}

void readFMEngineSettings (EngineParameterReader& reader) noexcept
{
    EngineSettings& s = *reader.settings;
    const auto& fm = *reader.fmParameters;

    const int countIndex = roundHalfEven (reader.readParameter (fm.operatorCount));
    // Index 0 selects two operators and 2 selects six; any other index gives four.
    s.engineOperatorCount = countIndex == 0 ? 2 : (countIndex == 2 ? 6 : 4);
    s.twoOperatorAlgorithmNumber = std::clamp (roundHalfEven (reader.readParameter (fm.twoOperatorAlgorithm)), 1, 2);
    s.twoOperatorCustom = reader.readParameter (fm.twoOperatorRoutingCustom) >= 0.5f;
    s.sixOperatorAlgorithmNumber = roundHalfEven (reader.readParameter (fm.sixOperatorAlgorithm));
    s.sixOperatorCustom = reader.readParameter (fm.sixOperatorRoutingCustom) >= 0.5f;
    s.sixOperatorFeedbackLevel = roundHalfEven (reader.readParameter (fm.sixOperatorFeedback));
    s.sixOperatorGain = reader.readParameter (fm.sixOperatorOutputGain);

    for (int i = 0; i < 6; ++i)
    {
        const auto& row = fm.six[i];
        // Velocity sensitivities are read for all six rows whatever the operator count, and the
        // rest of the row just for the six-operator engine.
        s.velocitySensitivities[i] = reader.readParameter (row.velocitySensitivity);
        if (s.engineOperatorCount != 6)
            continue;

        auto& mod = s.sixOperatorModulation[i];
        auto& val = s.sixOperatorValues[i];
        // Cleared first because the loop at the end of this block only ever raises it.
        mod.perNote = false;
        mod.scalingModulated = isModulationActive (reader, row.breakPoint.mode) ||
                               isModulationActive (reader, row.rightDepth.mode) ||
                               isModulationActive (reader, row.leftDepth.mode);

        // Stores the full record and returns its value, so the number in val and the per-note data
        // come from the same reading.
        auto perNoteRecord = [&] (PerNoteValue& record, const ControlPointers& control, float lo, float hi)
        {
            record = readPerNoteValue (reader, control, lo, hi);
            return static_cast<double> (record.value);
        };
        val.ratio = perNoteRecord (mod.ratio, row.ratio, 0.125f, 32.0f);
        val.detune = perNoteRecord (mod.detune, row.detune, -7.0f, 7.0f);
        val.outputLevel = perNoteRecord (s.sixOperatorOutputLevels[i], row.outputLevel, 0.0f, 99.0f);
        for (int k = 0; k < 4; ++k)
        {
            val.rate[k] = perNoteRecord (mod.rate[k], row.rate[k], 0.0f, 99.0f);
            val.level[k] = perNoteRecord (mod.level[k], row.level[k], 0.0f, 99.0f);
        }
        val.rateScaling = perNoteRecord (mod.rateScaling, row.rateScaling, 0.0f, 7.0f);
        val.breakPoint = perNoteRecord (mod.breakPoint, row.breakPoint, 0.0f, 99.0f);
        val.rightDepth = perNoteRecord (mod.rightDepth, row.rightDepth, 0.0f, 99.0f);
        val.leftDepth = perNoteRecord (mod.leftDepth, row.leftDepth, 0.0f, 99.0f);
        val.leftCurve = roundHalfEven (reader.readParameter (row.leftCurve));
        val.rightCurve = roundHalfEven (reader.readParameter (row.rightCurve));
        val.fixed = reader.readParameter (row.fixed) >= 0.5f;
        val.fixedHz = perNoteRecord (mod.fixedHz, row.fixedHz, 0.01f, 20000.0f);

        // The output level does not make the operator a per-note one.
        const PerNoteValue* records[] = {&mod.ratio,      &mod.detune,    &mod.rate[0],     &mod.level[0],
                                         &mod.rate[1],    &mod.level[1],  &mod.rate[2],     &mod.level[2],
                                         &mod.rate[3],    &mod.level[3],  &mod.rateScaling, &mod.breakPoint,
                                         &mod.rightDepth, &mod.leftDepth, &mod.fixedHz};
        for (const auto* r : records)
            mod.perNote = mod.perNote || r->pressure || r->slide || r->velocity;
    }

    // The sync functions only raise these flags, and with four operators neither runs, so both are
    // cleared here.
    s.sixOperatorRoutingPerNote = false;
    s.twoOperatorRoutingModulated = false;
    if (s.engineOperatorCount == 2)
        syncTwoOperatorRouting (reader, s);
    else if (s.engineOperatorCount == 6)
        syncSixOperatorRouting (reader, s);

    {
        // Tone and mod are percentages, and the factor 0.01 turns them into fractions after
        // modulation has been applied.
        const auto toneAssignment = reader.readModulationAssignment (fm.tone.mode);
        s.toneAmount = reader.applyModulation (toneAssignment, reader.readParameter (fm.tone.value)) * 0.01f;
        const auto modAssignment = reader.readModulationAssignment (fm.mod.mode);
        s.modAmount =
            reader.applyVoiceModulation (EngineSettings::modSlot, modAssignment, reader.readParameter (fm.mod.value)) *
            0.01f;

        // These controls go through range modulation, each with its own slot, so a pair must not
        // mix one control's slot with another's pointers.
        const std::pair<int, const ControlPointers*> ranges[] = {{EngineSettings::detuneSpreadSlot, &fm.detuneSpread},
                                                                 {EngineSettings::pwmSlot, &fm.pwm},
                                                                 {EngineSettings::harmonicSoloSlot, &fm.harmonicSolo},
                                                                 {EngineSettings::panSpreadSlot, &fm.panSpread},
                                                                 {EngineSettings::stereoWidthSlot, &fm.stereoWidth}};
        for (const auto& [slot, control] : ranges)
        {
            const auto a = reader.readModulationAssignment (control->mode);
            reader.applyRangeModulation (slot, a, reader.readParameter (control->value));
        }
    }

    if (s.engineOperatorCount != 6)
    {
        auto& ops = s.fourOperator;
        // The two-operator engine shares these rows but fills just the first two; the others keep
        // what an earlier read left there.
        for (int k = 0; k < s.engineOperatorCount; ++k)
        {
            const auto& row = fm.four[k];
            ops.ratio[k] = readPerNoteValue (reader, row.ratio, 0.125f, 32.0f);
            // The negative lower limits of detune and offsetHz select the signed branch of
            // readPerNoteValue.
            ops.detune[k] = readPerNoteValue (reader, row.detune, -50.0f, 50.0f);
            ops.offsetHz[k] = readPerNoteValue (reader, row.offsetHz, -1000.0f, 1000.0f);
            ops.drift[k] = readPerNoteValue (reader, row.drift, 0.0f, 100.0f);
            ops.level[k] = readPerNoteValue (reader, row.level, 0.0f, 100.0f);
            ops.attackMs[k] = readPerNoteValue (reader, row.attackMs, 0.5f, 8000.0f);
            ops.decayMs[k] = readPerNoteValue (reader, row.decayMs, 5.0f, 8000.0f);
            ops.sustain[k] = readPerNoteValue (reader, row.sustain, 0.0f, 100.0f);
            ops.releaseSec[k] = readPerNoteValue (reader, row.releaseSec, 0.01f, 10.0f);
            ops.keyTrack[k] = readPerNoteValue (reader, row.keyTrack, 0.0f, 100.0f);
            for (int m = 0; m < 4; ++m)
            {
                s.fourOperatorRoutingValues[k][m] = readPerNoteValue (reader, row.modOp[m], 0.0f, 100.0f);
                // The raw parameter decides the connection, as in syncOperatorRouting, so
                // modulation does not alter the signature.
                s.fourOperatorConnections[k][m] = reader.readParameter (row.modOp[m].value) > connectedThreshold;
            }
            s.fourOperatorOutputs[k] = reader.readParameter (row.output) >= 0.5f;
        }
    }

    // This has to follow the routing sync and the loop above, which fill the masks, connections
    // and outputs it hashes.
    s.routingSignature = computeRoutingSignature (reader, s);

    if (s.engineOperatorCount == 6)
    {
        // Six operators use a fixed tail instead of one derived from the release settings.
        s.releaseTailSeconds = 60.0f;
    }
    else
    {
        // The longest release of the four operators (all four count, also with two).
        const double scale = s.releaseScale;
        double tail = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            const double release = std::max (static_cast<double> (s.fourOperator.releaseSec[k].value), 0.0);
            // Scale 1 gives the release back unchanged. A release of 0.2 with scale 2 gives 0.35 *
            // 2 - 0.15 = 0.55 seconds; with scale 0.25 the result would be negative and becomes 0.
            tail = std::max (tail, std::max (0.0, (release + 0.15) * scale - 0.15));
        }
        s.releaseTailSeconds = static_cast<float> (tail);
    }
}

void FMSynthTraits::readEngineSettings (EngineParameterReader& reader)
{
    readFMEngineSettings (reader);
}
} // namespace kelvo
