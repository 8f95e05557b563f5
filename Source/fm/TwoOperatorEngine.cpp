#include "fm/TwoOperatorEngine.h"

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "fm/FastSine.h"
#include "fm/FourOperatorEnvelopeRamp.h"
#include "fm/OperatorAlgorithms.h"
#include "fm/SixOperatorOutputRun.h"
#include "fm/TwoOperatorPairs.h"
#include "fm/TwoOperatorPhases.h"
#include "fm/TwoOperatorQuads.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace kelvo
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;
constexpr double middleCHz = 261.625565;
constexpr int subVoices = FMVoice::twoOperatorSubVoices;

// Fixed, slightly asymmetric pitch positions of the sub-voices (times the spread)
// and their places across the stereo field (times the width).
constexpr double pitchPositions[subVoices] = {-1.0, -0.61, -0.23, 0.0, 0.19, 0.53, 1.0};
constexpr double panPositions[subVoices] = {-1.0, -0.67, -0.33, 0.0, 0.33, 0.67, 1.0};

// New wander targets every 0.75 s; the wander follows them with 350 ms.
constexpr double wanderIntervalSeconds = 0.75;
constexpr double wanderSeconds = 0.35;
// The sub-voice whose operator 1 phase drives the pulse: the one in the centre.
constexpr int centreSubVoice = 3;

void updatePanGains (FMVoice& voice, double width) noexcept
{
    if (std::abs (width - voice.twoOperatorGainWidth) <= 0.000000001)
        return;

    // Equal-power pan law, normalised so that the seven sub-voices together keep
    // unit power on each channel.
    double cosines[subVoices], sines[subVoices];
    double cosineSquares = 0.0, sineSquares = 0.0;
    for (int k = 0; k < subVoices; ++k)
    {
        const double theta = (panPositions[k] * width + 1.0) * pi / 4.0;
        cosines[k] = std::cos (theta);
        sines[k] = std::sin (theta);
        cosineSquares += cosines[k] * cosines[k];
        sineSquares += sines[k] * sines[k];
    }
    const double leftNorm = std::sqrt (cosineSquares);
    const double rightNorm = std::sqrt (sineSquares);
    for (int k = 0; k < subVoices; ++k)
    {
        voice.twoOperatorLeftGains[k] = cosines[k] / leftNorm;
        voice.twoOperatorRightGains[k] = sines[k] / rightNorm;
    }
    voice.twoOperatorGainWidth = width;
}

// The per-sample values of one segment of a control step, worked out before the
// sub-voices run over it.
struct TwoOperatorSegment
{
    static constexpr int maxLength = TwoOperatorControlStep::longLength;

    double seconds[maxLength];
    double pitch[maxLength];
    double modulationScale[maxLength];
    double baseLevel[2][maxLength];
    double amount[2][2][maxLength]; // [from][to]
    double envelope0[maxLength];
    double velocity[maxLength];
    double pan[maxLength];
    double left[maxLength];
    double right[maxLength];
    double centrePhase[maxLength];
    // Whether the sub-voices' sums gave right the very values of left.
    bool channelsSame;
    // Tallies taken while the segment is filled: per connection [from][to]
    // the samples whose amount acts (magnitude above 1e-6, or NaN) and those
    // whose amount is huge (above 1e30, or NaN); per operator the samples at
    // level 0; whether the pitch and the pan stand still over the segment.
    int actingCount[2][2];
    int hugeCount[2][2];
    int zeroLevels[2];
    bool pitchStill;
    bool panStill;

    void beginTallies () noexcept
    {
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                actingCount[j][i] = hugeCount[j][i] = 0;
        zeroLevels[0] = zeroLevels[1] = 0;
        pitchStill = panStill = true;
    }
    // Samples n to n + count - 1 with the same amounts, pitch and pan (the
    // levels are tallied by the caller).
    void tally (const double (&amounts)[2][2], int n, int count) noexcept
    {
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                const double magnitude = std::abs (amounts[j][i]);
                actingCount[j][i] += magnitude <= 0.000001 ? 0 : count;
                hugeCount[j][i] += magnitude <= 1.0e30 ? 0 : count;
            }
        if (n > 0)
            pitchStill = pitchStill && pitch[n] == pitch[0];
        panStill = panStill && pan[n] == pan[0];
    }
};

// Works out a new two-operator control step from the frame of the current sample.
void beginTwoOperatorStep (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                           double seconds, double sampleRate, int length) noexcept
{
    TwoOperatorControlStep& step = voice.twoOperatorStep;
    auto& p = frame.fourOperator;
    readFourOperatorSampleParameters (settings, frame, voice, p);
    readFourOperatorPitchParameters (settings, frame, p);
    for (int i = 0; i < 2; ++i)
    {
        step.ratio[i] = p.ratio[i];
        step.offsetHz[i] = p.offsetHz[i];
        step.level[i] = p.level[i];
        step.detuneCents[i] = p.detuneCents[i];
        step.drift[i] = p.drift[i];
        step.keyTrack[i] = p.keyTrack[i];
        const double cents = p.detuneCents[i];
        step.detuneFactor[i] =
            cents != 0.0 ? voice.caches.detune[i].get ({cents}, [&] { return std::pow (2.0, cents / 1200.0); }) : 1.0;
    }

    step.custom = settings.twoOperatorCustom || settings.twoOperatorRoutingModulated;
    if (step.custom)
    {
        // The custom routing of the two-operator parameters, per note when a
        // routing entry is modulated.
        const TwoOperatorPlan& plan = settings.twoOperatorPlan;
        for (int n = 0; n < 2; ++n)
            for (int m = 0; m < 2; ++m)
                step.modulationTarget[n][m] =
                    settings.twoOperatorRoutingModulated
                        ? operatorParameterVoiceValue (settings.twoOperatorRoutingValues[n][m], frame) * 0.01 *
                              (n == m ? pi : 1.0)
                        : plan.modulation[n][m];
        for (int s = 0; s < 2; ++s)
        {
            const int i = plan.order[s] == 0 ? 0 : 1;
            step.order[s] = static_cast<int8_t> (i);
            for (int j = 0; j < 2; ++j)
            {
                step.termPrevious[s][j] = plan.feedbackEdge[j][i];
                step.termSelf[s][j] = j == i && plan.selfModulation[i];
            }
        }
        step.carrierMask = plan.carrierMask;
    }
    else
    {
        // The built-in algorithms, from the (smoothed) four-operator routing
        // values of operators 1 and 2: operator 2 first, each operator feeds
        // itself from the previous sample, operator 1 feeds operator 2 from the
        // previous sample, operator 2 modulates operator 1 when the algorithm
        // says so.
        for (int n = 0; n < 4; ++n)
            for (int m = 0; m < 4; ++m)
                step.modulationTarget[n][m] = p.modulation[n][m];
        step.order[0] = 1;
        step.order[1] = 0;
        step.termPrevious[0][0] = true;
        step.termPrevious[0][1] = true;
        step.termSelf[0][0] = false;
        step.termSelf[0][1] = true;
        step.termPrevious[1][0] = true;
        step.termPrevious[1][1] = false;
        step.termSelf[1][0] = true;
        step.termSelf[1][1] = false;
        const TwoOperatorAlgorithm& algorithm = twoOperatorAlgorithm (settings.twoOperatorAlgorithmNumber);
        step.carrierMask = algorithm.carrierMask;
        step.operator2ModulatesOperator1 = algorithm.operator2ModulatesOperator1;
    }
    int carriers = 0;
    for (int i = 0; i < 4; ++i)
        carriers += (step.carrierMask >> i) & 1;
    step.carrierScale = 1.0 / std::sqrt (static_cast<double> (std::max (carriers, 1)));

    // The routing smoothing has nothing left to do once another step of it
    // changes no entry.
    const double k3 =
        voice.caches.smoothing3ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
    const int size = step.custom ? 2 : 4;
    bool settled = voice.smoothedModulationState == (step.custom ? 2 : 4);
    for (int n = 0; n < size && settled; ++n)
        for (int m = 0; m < size && settled; ++m)
        {
            const double x = voice.smoothedModulation[n][m];
            settled = x + k3 * (step.modulationTarget[n][m] - x) == x;
        }
    step.routingSettled = settled && length > 1;

    double depth = static_cast<double> (settings.modAmount) * 100.0;
    if (settings.slotHasPerNoteFlag (EngineSettings::modSlot))
        depth = settings.voiceModulatedValue (EngineSettings::modSlot, frame,
                                              settings.slotBase[EngineSettings::modSlot], depth);
    step.depthTarget = std::clamp (depth * 0.01, 0.0, 1.0) * 6.0;

    step.spread = modulationSlotVoiceValue (settings, frame, EngineSettings::detuneSpreadSlot) * 0.01;
    updatePanGains (voice, modulationSlotVoiceValue (settings, frame, EngineSettings::stereoWidthSlot) * 0.01);
    const double solo = modulationSlotVoiceValue (settings, frame, EngineSettings::harmonicSoloSlot) * 0.01;
    step.soloFactor[0] = 1.0 + solo * 0.3;
    step.soloFactor[1] = 1.0 + solo * 1.5;
    step.pwm = modulationSlotVoiceValue (settings, frame, EngineSettings::pwmSlot) * 0.01;
    step.output = voiceOutputControls (settings, voice, frame, sampleRate);

    // The sub-voices' pitch factors and detunes at the first and the last
    // sample of the step. The wander approaches its target by a constant factor
    // per sample, so its value at the step's last sample is worked out in closed
    // form; the voice's own wander moves on sample by sample with the
    // sub-voices (rounded as it always was), whichever samples the step gets.
    const double k350 = voice.caches.smoothing350ms.get (
        {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (wanderSeconds * sampleRate)); });
    // (1 - k350)^(length - 1), by squaring.
    double decay = 1.0;
    double power = 1.0 - k350;
    for (int e = length - 1; e > 0; e >>= 1)
    {
        if ((e & 1) != 0)
            decay *= power;
        power *= power;
    }
    const double lastSeconds = (std::round (seconds * sampleRate) + (length - 1)) / sampleRate;
    const double last = static_cast<double> (length - 1);
    for (int k = 0; k < 8; ++k)
    {
        if (k >= subVoices)
        {
            step.pitchFactorStart[k] = 1.0;
            step.pitchFactorSlope[k] = 0.0;
            for (int i = 0; i < 2; ++i)
            {
                step.detuneStart[i][k] = 1.0;
                step.detuneSlope[i][k] = 0.0;
            }
            continue;
        }
        const double target = voice.twoOperatorWanderTarget[k];
        auto factorOf = [&] (double w) {
            return centsToFactor (36.0 * step.spread * pitchPositions[k] + (0.35 + 1.65 * step.spread) * w);
        };
        const double wander = voice.twoOperatorWander[k];
        const double first = wander + (target - wander) * k350;
        step.pitchFactorStart[k] = factorOf (first);
        const double end = length > 1 ? target + (first - target) * decay : first;
        step.pitchFactorSlope[k] = length > 1 ? (factorOf (end) - step.pitchFactorStart[k]) / last : 0.0;

        const uint32_t driftSeed = (static_cast<uint32_t> (k) * 0x9E3779B9u) ^ voice.seed;
        for (int i = 0; i < 2; ++i)
        {
            if (step.drift[i] > 0.0)
            {
                auto detuneAt = [&] (double t) {
                    return centsToFactor (operatorDrift (t, step.drift[i], i, driftSeed) + step.detuneCents[i]);
                };
                step.detuneStart[i][k] = detuneAt (seconds);
                step.detuneSlope[i][k] = length > 1 ? (detuneAt (lastSeconds) - step.detuneStart[i][k]) / last : 0.0;
            }
            else
            {
                step.detuneStart[i][k] = step.detuneFactor[i];
                step.detuneSlope[i][k] = 0.0;
            }
        }
    }
    step.samplesDone = 0;
    step.countdown = length;
}

// The controls of one sample of the two-operator engine (expression, glide,
// bends, velocity, modulation depth, routing smoothing and envelopes), as the
// control frame gives them; the step starts on this sample when it is due.
bool advanceTwoOperatorControls (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                                 double seconds, double releasedSamples, double sampleRate, bool mayBeginStep) noexcept
{
    TwoOperatorControlStep& step = voice.twoOperatorStep;
    const double before[] = {voice.pressure,  voice.slide,           voice.pan,
                             voice.frequency, voice.noteBend,        voice.smoothedVelocity,
                             voice.modulationScaleState};
    FMVoice::updateExpressionInto (settings, voice, seconds, sampleRate, frame);
    frame.envelopeTime = seconds;
    frame.releaseTime = releasedSamples / sampleRate;
    frame.releaseScale = settings.releaseScale;
    const double glide = settings.glideEnabled ? glideCoefficient (settings, voice, sampleRate) : 0.0;
    voice.frequency = (voice.frequency - voice.targetFrequency) * glide + voice.targetFrequency;
    voice.noteBend += (voice.noteBendTarget - voice.noteBend) * 0.0015;
    frame.pitch = voice.frequency * frame.pitchMultiplier * noteBendFactor (voice);
    const double k8 =
        voice.caches.smoothing8ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.008 * sampleRate)); });
    voice.smoothedVelocity += k8 * (voice.velocity - voice.smoothedVelocity);
    frame.smoothedVelocity = voice.smoothedVelocity;
    frame.modulatorLevelScale = 1.0 + 0.6 * (voice.smoothedVelocity - 0.7);

    if (mayBeginStep && (step.countdown <= 0 || voice.note != step.noteSeen || voice.velocity != step.velocitySeen ||
                         settings.routingSignature != step.routingSeen))
    {
        step.noteSeen = voice.note;
        step.velocitySeen = voice.velocity;
        step.routingSeen = settings.routingSignature;
        // A step ends where the wander takes new targets.
        const int length = perNoteControlsMoving (settings, voice)
                               ? 1
                               : std::min (TwoOperatorControlStep::longLength,
                                           static_cast<int> (std::max (voice.twoOperatorWanderCountdown, 1)));
        beginTwoOperatorStep (settings, voice, frame, seconds, sampleRate, length);
    }

    const double k3 =
        voice.caches.smoothing3ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
    double& modulationScale = voice.modulationScaleState;
    if (modulationScale < 0.0)
        modulationScale = step.depthTarget;
    else
        modulationScale += k3 * (step.depthTarget - modulationScale);
    frame.modulationScale = modulationScale;

    if (!step.routingSettled)
    {
        const int size = step.custom ? 2 : 4;
        const int32_t state = step.custom ? 2 : 4;
        for (int a = 0; a < size; ++a)
            for (int b = 0; b < size; ++b)
            {
                double& x = voice.smoothedModulation[a][b];
                x = voice.smoothedModulationState != state ? step.modulationTarget[a][b]
                                                           : x + k3 * (step.modulationTarget[a][b] - x);
            }
        voice.smoothedModulationState = state;
    }

    // Only operators 1 and 2 sound in this engine.
    advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, 0x03);

    // Whether the next samples of the step get the same controls: nothing that
    // this sample smoothed moved, the routing sits on its target and no vibrato
    // moves the pitch. Then only the envelopes and the clocks move on.
    const double after[] = {voice.pressure,  voice.slide,           voice.pan,
                            voice.frequency, voice.noteBend,        voice.smoothedVelocity,
                            voice.modulationScaleState};
    for (std::size_t k = 0; k < std::size (before); ++k)
        if (!(before[k] == after[k]))
            return false;
    if (!step.routingSettled)
        return false;
    const int vibrato = EngineSettings::vibratoSlot;
    if (settings.slotHasPerNoteFlag (vibrato) || settings.slotActive[vibrato])
        return modulationSlotVoiceValue (settings, frame, vibrato) == 0.0 && std::isfinite (seconds) &&
               std::isfinite (settings.vibratoRateHz);
    return true;
}

// A sample of a step whose controls stand still: the clocks and envelopes.
void advanceTwoOperatorEnvelopesOnly (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                                      double seconds, double releasedSamples, double sampleRate) noexcept
{
    frame.envelopeTime = seconds;
    frame.releaseTime = releasedSamples / sampleRate;
    advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, 0x03);
}

// How many of the next samples (at most most) the envelopes only move along
// their ramp, as advanceFourOperatorEnvelopesOnRamp moves them: none when a
// control block is due now; else until the block's countdown runs out (the
// release seen stays the frame's from the first of them on).
int samplesOnEnvelopeRamp (const FMVoice& voice, const FMVoiceControlFrame& frame, int most) noexcept
{
    if (most <= 0 || fourOperatorEnvelopesDue (voice, frame))
        return 0;
    return std::min (most, static_cast<int> (voice.envelopeBlock.countdown));
}

// The routing amounts of one sample, [from][to], from the smoothed routing.
void routingAmounts (const TwoOperatorControlStep& step, const FMVoice& voice, double (&amounts)[2][2]) noexcept
{
    const auto& m = voice.smoothedModulation;
    if (step.custom)
    {
        for (int n = 0; n < 2; ++n)
            for (int k = 0; k < 2; ++k)
                amounts[n][k] = m[n][k];
        return;
    }
    amounts[0][0] = m[0][0] * pi;
    amounts[1][1] = m[1][1] * pi;
    amounts[1][0] = step.operator2ModulatesOperator1 ? m[1][0] : 0.0;
    amounts[0][1] = m[0][1] > 0.000001 ? m[0][1] : 0.0;
}

DoublePair tanhPair (DoublePair x) noexcept
{
    return DoublePair::of (std::tanh (x.lane0 ()), std::tanh (x.lane1 ()));
}

// The sub-voices four by four over a segment: sines, levels and sums in floats;
// phases and frequencies in double pairs, or, in a step without drift, key
// tracking or pulse (linear), phases in whole turn units (TwoOperatorPhases.h)
// whose steps follow a straight line over the step while the voice's pitch
// stands still. With the built-in routing, its order and connections are known
// here, so that the operators' values stay in registers.
template <bool builtIn, bool drifting, bool keyTracking, bool linear>
void renderTwoOperatorQuads (const TwoOperatorControlStep& step, FMVoice& voice, TwoOperatorSegment& segment,
                             int length, double sampleRate, bool keepCentrePhase) noexcept
{
    static_assert (!linear || (!drifting && !keyTracking), "a linear step has neither drift nor key tracking");
    const double phasePerHz = 2.0 * pi / sampleRate;
    constexpr double twoPi = 2.0 * pi;
    constexpr int8_t builtInOrder[2] = {1, 0};
    constexpr bool builtInPrevious[2][2] = {{true, true}, {true, false}};
    constexpr bool builtInSelf[2][2] = {{false, true}, {true, false}};

    const PairConstants& k = pairConstants;
    const DoublePair perHz = DoublePair::both (phasePerHz);
    const FloatQuad carrierScale = FloatQuad::all (static_cast<float> (step.carrierScale));
    const bool carrier[2] = {(step.carrierMask & 1u) != 0, (step.carrierMask & 2u) != 0};
    const DoublePair ratio[2] = {DoublePair::both (step.ratio[0]), DoublePair::both (step.ratio[1])};
    const DoublePair offset[2] = {DoublePair::both (step.offsetHz[0]), DoublePair::both (step.offsetHz[1])};

    // Which connections act in the segment: never (left out), in every sample,
    // or in some (tested per sample).
    enum : int8_t { never, always, sometimes };
    int8_t acting[2][2];
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 2; ++j)
        {
            const int i = builtIn ? (s == 0 ? 1 : 0) : step.order[s];
            const int count = segment.actingCount[j][i];
            acting[s][j] = count == 0 ? never : (count == length ? always : sometimes);
        }

    FloatQuad sumLeft[TwoOperatorSegment::maxLength], sumRight[TwoOperatorSegment::maxLength];
    // Without width both channels get the same gains, hence the same sums.
    bool sameGains = true;
    for (int v = 0; v < subVoices; ++v)
        sameGains = sameGains && voice.twoOperatorLeftGains[v] == voice.twoOperatorRightGains[v];
    const bool pitchStill = segment.pitchStill;
    // Operators whose level is 0 over the whole segment.
    bool silentOver[2] = {false, false};
    if constexpr (linear)
        if (pitchStill)
            for (int i = 0; i < 2; ++i)
                silentOver[i] = segment.zeroLevels[i] == length;
    // Connections whose amounts stay far inside the float range: a silent
    // operator's output of 0 read through them adds exactly nothing.
    bool bounded[2][2] = {};
    if (silentOver[0] || silentOver[1])
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < 2; ++j)
            {
                const int i = builtIn ? (s == 0 ? 1 : 0) : step.order[s];
                bounded[s][j] = segment.hugeCount[j][i] == 0;
            }
    for (int g = 0; g < 2; ++g)
    {
        const int first = 4 * g;
        // Sub-voice first + lane, or the fallback for the eighth, silent lane.
        auto laneOf = [&] (const double* values, int lane) {
            return first + lane < subVoices ? values[first + lane] : 0.0;
        };
        auto halfOf = [&] (const double* values, int h) {
            return DoublePair::of (values[first + 2 * h], values[first + 2 * h + 1]);
        };
        auto stateOf = [&] (double (&state)[subVoices][2], int h, int i) {
            const int a = first + 2 * h, b = a + 1;
            return DoublePair::of (state[a][i], b < subVoices ? state[b][i] : 0.0);
        };
        DoublePair phase[2][2];
        TurnPair turnPhase[2][2], turnStep[2][2], turnChange[2][2];
        FloatQuad previous[2];
        for (int i = 0; i < 2; ++i)
        {
            if constexpr (linear)
            {
                for (int h = 0; h < 2; ++h)
                {
                    const int a = first + 2 * h, b = a + 1;
                    turnPhase[i][h] = TurnPair::of (turnUnitsOfRadians (voice.twoOperatorPhases[a][i]),
                                                    b < subVoices ? turnUnitsOfRadians (voice.twoOperatorPhases[b][i])
                                                                  : 0);
                }
            }
            else
            {
                phase[i][0] = stateOf (voice.twoOperatorPhases, 0, i);
                phase[i][1] = stateOf (voice.twoOperatorPhases, 1, i);
            }
            previous[i] = FloatQuad::fromHalves (stateOf (voice.twoOperatorPreviousOutputs, 0, i),
                                                 stateOf (voice.twoOperatorPreviousOutputs, 1, i));
        }
        const DoublePair factorStart[2] = {halfOf (step.pitchFactorStart, 0), halfOf (step.pitchFactorStart, 1)};
        const DoublePair factorSlope[2] = {halfOf (step.pitchFactorSlope, 0), halfOf (step.pitchFactorSlope, 1)};
        DoublePair detuneStart[2][2], detuneSlope[2][2];
        for (int i = 0; i < 2; ++i)
            for (int h = 0; h < 2; ++h)
            {
                detuneStart[i][h] = halfOf (step.detuneStart[i], h);
                detuneSlope[i][h] = halfOf (step.detuneSlope[i], h);
            }
        // The phase steps of a linear step, in whole 2^-48 turns: at a position
        // p of the step, a + p b, with a and b from the frequencies the
        // sample-by-sample rule gives at its positions 0 and 32 with the
        // voice's pitch of the sample; so the steps depend on the sample alone,
        // not on where a segment begins. Where a frequency of the group would
        // reach the lowest frequency (or is out of all range), the sample's
        // steps are its own frequencies instead.
        const double perTurn = 1.0 / sampleRate;
        const DoublePair wholeSteps = DoublePair::both (turnSteps);
        const DoublePair stepsPerHzChange = DoublePair::both (turnSteps / (32.0 * sampleRate));
        DoublePair factorAt32[2];
        for (int h = 0; h < 2; ++h)
            factorAt32[h] = factorStart[h] + factorSlope[h] * DoublePair::both (32.0);
        auto planLinearSteps = [&] (double pitchNow, int position) {
            const DoublePair voicePitch = DoublePair::both (pitchNow);
            const DoublePair lowest = DoublePair::both (0.1), highest = DoublePair::both (1.0e9);
            DoublePair inRange = lessThan (lowest, highest);
            DoublePair a[2][2], b[2][2];
            for (int i = 0; i < 2; ++i)
                for (int h = 0; h < 2; ++h)
                {
                    const DoublePair f0 = detuneStart[i][h] * (voicePitch * factorStart[h]) * ratio[i] + offset[i];
                    const DoublePair f32 = detuneStart[i][h] * (voicePitch * factorAt32[h]) * ratio[i] + offset[i];
                    inRange = bothOf (inRange, bothOf (bothOf (greaterThan (f0, lowest), greaterThan (f32, lowest)),
                                                       bothOf (lessThan (f0, highest), lessThan (f32, highest))));
                    const DoublePair cycles = f0 * DoublePair::both (perTurn);
                    a[i][h] = roundedWholePair ((cycles - roundedWholePair (cycles)) * wholeSteps);
                    b[i][h] = roundedWholePair ((f32 - f0) * stepsPerHzChange);
                    inRange = bothOf (inRange, lessThan (magnitudeOf (b[i][h]), DoublePair::both (17592186044416.0)));
                }
            if (!allLanes (inRange))
                return false;
            const DoublePair at = DoublePair::both (static_cast<double> (position));
            for (int i = 0; i < 2; ++i)
                for (int h = 0; h < 2; ++h)
                {
                    turnStep[i][h] = turnUnitsOfSteps (a[i][h] + at * b[i][h]);
                    turnChange[i][h] = turnUnitsOfSteps (b[i][h]);
                }
            return true;
        };
        auto ownSteps = [&] (double pitchNow, int position) {
            const DoublePair at = DoublePair::both (static_cast<double> (position));
            for (int h = 0; h < 2; ++h)
            {
                const DoublePair pitchHere = DoublePair::both (pitchNow) *
                                             (position == 0 ? factorStart[h] : factorStart[h] + factorSlope[h] * at);
                for (int i = 0; i < 2; ++i)
                {
                    const DoublePair frequency =
                        maxOf (detuneStart[i][h] * pitchHere * ratio[i] + offset[i], DoublePair::both (0.1));
                    DoublePair cycles = frequency * DoublePair::both (perTurn);
                    cycles = keptWhere (lessThan (magnitudeOf (cycles), DoublePair::both (1.0e12)), cycles);
                    turnStep[i][h] =
                        turnUnitsOfSteps (roundedWholePair ((cycles - roundedWholePair (cycles)) * wholeSteps));
                    turnChange[i][h] = TurnPair::zero ();
                }
            }
        };
        bool planned = false;
        double plannedPitch = 0.0;
        if constexpr (linear)
        {
            // A pitch that stands still over the segment keeps the steps
            // worked out at its first sample.
            if (pitchStill)
            {
                plannedPitch = segment.pitch[0];
                planned = planLinearSteps (plannedPitch, step.samplesDone);
                if (!planned)
                    ownSteps (plannedPitch, step.samplesDone);
            }
        }
        // An operator silent over the whole segment on a line's steps is not
        // rendered: its phases move on at the end by the sum of their steps,
        // which in whole turn units is exactly what the samples would add.
        const bool silent[2] = {linear && pitchStill && planned && silentOver[0],
                                linear && pitchStill && planned && silentOver[1]};
        // A silent operator's output of this sample is 0 (that of the sample
        // before is 0 too, but not at the segment's first sample).
        int8_t groupActing[2][2];
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < 2; ++j)
            {
                const bool readsPrevious = builtIn ? builtInPrevious[s][j] : step.termPrevious[s][j];
                groupActing[s][j] = silent[j] && !readsPrevious && bounded[s][j] ? int8_t {never} : acting[s][j];
            }

        const FloatQuad gainLeft = FloatQuad::fromHalves (
            DoublePair::of (laneOf (voice.twoOperatorLeftGains, 0), laneOf (voice.twoOperatorLeftGains, 1)),
            DoublePair::of (laneOf (voice.twoOperatorLeftGains, 2), laneOf (voice.twoOperatorLeftGains, 3)));
        const FloatQuad gainRight = FloatQuad::fromHalves (
            DoublePair::of (laneOf (voice.twoOperatorRightGains, 0), laneOf (voice.twoOperatorRightGains, 1)),
            DoublePair::of (laneOf (voice.twoOperatorRightGains, 2), laneOf (voice.twoOperatorRightGains, 3)));

        // One operator heard, fed by nothing, beside a silent one: its samples
        // alone, with the very operations of the loop below.
        int heard = -1;
        if constexpr (linear)
            if (silent[0] != silent[1])
            {
                const int a = silent[0] ? 1 : 0;
                const int sa = (builtIn ? builtInOrder[0] : step.order[0]) == a ? 0 : 1;
                if (groupActing[sa][0] == never && groupActing[sa][1] == never)
                    heard = a;
            }
        if constexpr (linear)
            if (heard >= 0)
            {
                const int a = heard;
                TurnPair low = turnPhase[a][0], high = turnPhase[a][1];
                TurnPair lowStep = turnStep[a][0], highStep = turnStep[a][1];
                const TurnPair lowChange = turnChange[a][0], highChange = turnChange[a][1];
                FloatQuad last = FloatQuad::zero ();
                for (int n = 0; n < length; ++n)
                {
                    low = low + lowStep;
                    lowStep = lowStep + lowChange;
                    high = high + highStep;
                    highStep = highStep + highChange;
                    const double base = segment.baseLevel[a][n];
                    FloatQuad out = FloatQuad::zero ();
                    if (!(base == 0.0))
                        out = fastSineQuad (radiansQuadOf (low, high) + FloatQuad::zero ()) *
                              FloatQuad::all (static_cast<float> (base));
                    last = out;
                    // The carriers in operator order, the silent one's output 0.
                    FloatQuad sum = FloatQuad::zero ();
                    if (carrier[0])
                        sum = sum + (a == 0 ? out : FloatQuad::zero ());
                    if (carrier[1])
                        sum = sum + (a == 1 ? out : FloatQuad::zero ());
                    sum = sum * carrierScale;
                    const FloatQuad l = sum * gainLeft;
                    sumLeft[n] = g == 0 ? l : sumLeft[n] + l;
                    if (!sameGains)
                    {
                        const FloatQuad r = sum * gainRight;
                        sumRight[n] = g == 0 ? r : sumRight[n] + r;
                    }
                }
                turnPhase[a][0] = low;
                turnPhase[a][1] = high;
                turnStep[a][0] = lowStep;
                turnStep[a][1] = highStep;
                previous[a] = last;
                previous[1 - a] = FloatQuad::zero ();
            }
        if (heard < 0)
        {
            for (int n = 0; n < length; ++n)
            {
                const int stepPosition = step.samplesDone + n;
                const DoublePair position = DoublePair::both (static_cast<double> (stepPosition));
                DoublePair pitch[2];
                if constexpr (linear)
                {
                    // Steps of the sample's own frequencies are worked out for
                    // each sample, a line's anew where the pitch moves.
                    const bool due = pitchStill ? !planned && n > 0
                                                : !planned || !(segment.pitch[n] == plannedPitch);
                    if (due)
                    {
                        plannedPitch = segment.pitch[n];
                        planned = planLinearSteps (plannedPitch, stepPosition);
                        if (!planned)
                            ownSteps (plannedPitch, stepPosition);
                    }
                }
                else
                    for (int h = 0; h < 2; ++h)
                        pitch[h] = DoublePair::both (segment.pitch[n]) *
                                   (stepPosition == 0 ? factorStart[h] : factorStart[h] + factorSlope[h] * position);
                // Key tracking lowers an operator's level above middle C, by the
                // sub-voice's own pitch.
                FloatQuad keyScale[2] = {FloatQuad::all (1.0f), FloatQuad::all (1.0f)};
                if constexpr (keyTracking)
                {
                    const double lanePitch[4] = {pitch[0].lane0 (), pitch[0].lane1 (), pitch[1].lane0 (),
                                                 pitch[1].lane1 ()};
                    double scales[2][4];
                    for (int lane = 0; lane < 4; ++lane)
                    {
                        const double octaves = std::max (std::log2 (std::max (lanePitch[lane], 1.0) / middleCHz), 0.0);
                        for (int i = 0; i < 2; ++i)
                            scales[i][lane] = (octaves > 0.0 && step.keyTrack[i] != 0.0)
                                                  ? std::pow (2.0, -octaves * step.keyTrack[i])
                                                  : 1.0;
                    }
                    for (int i = 0; i < 2; ++i)
                        keyScale[i] = FloatQuad::fromHalves (DoublePair::of (scales[i][0], scales[i][1]),
                                                             DoublePair::of (scales[i][2], scales[i][3]));
                }
                FloatQuad out[2] = {FloatQuad::zero (), FloatQuad::zero ()};
#pragma GCC unroll 2
                for (int s = 0; s < 2; ++s)
                {
                    const int i = builtIn ? builtInOrder[s] : step.order[s];
                    DoublePair next[2];
                    if constexpr (linear)
                    {
                        if (silent[i])
                            continue;
                        for (int h = 0; h < 2; ++h)
                        {
                            turnPhase[i][h] = turnPhase[i][h] + turnStep[i][h];
                            turnStep[i][h] = turnStep[i][h] + turnChange[i][h];
                        }
                    }
                    else
                    {
                        for (int h = 0; h < 2; ++h)
                        {
                            DoublePair detuneNow = detuneStart[i][h];
                            if constexpr (drifting)
                                if (stepPosition > 0)
                                    detuneNow = detuneStart[i][h] + detuneSlope[i][h] * position;
                            const DoublePair frequency =
                                maxOf (detuneNow * pitch[h] * ratio[i] + offset[i], k.lowestHz);
                            next[h] = phase[i][h] + frequency * perHz;
                        }
                        if (anyAtOrAbove (next[0], next[1], k.fourPi))
                        {
                            for (DoublePair& half : next)
                            {
                                double lane[2] = {half.lane0 (), half.lane1 ()};
                                for (double& x : lane)
                                    x = x >= 2.0 * twoPi ? std::fmod (x, twoPi) : (x > twoPi ? x - twoPi : x);
                                half = DoublePair::of (lane[0], lane[1]);
                            }
                        }
                        else
                        {
                            next[0] = addWhereAbove (next[0], k.twoPi, k.minusTwoPi);
                            next[1] = addWhereAbove (next[1], k.twoPi, k.minusTwoPi);
                        }
                        phase[i][0] = next[0];
                        phase[i][1] = next[1];
                    }
                    const double base = segment.baseLevel[i][n];
                    if (base == 0.0)
                        continue;

                    FloatQuad x = FloatQuad::zero ();
#pragma GCC unroll 2
                    for (int j = 0; j < 2; ++j)
                    {
                        if (groupActing[s][j] == never)
                            continue;
                        const double amount = segment.amount[j][i][n];
                        if (groupActing[s][j] == sometimes && std::abs (amount) <= 0.000001)
                            continue;
                        const FloatQuad y =
                            (builtIn ? builtInPrevious[s][j] : step.termPrevious[s][j]) ? previous[j] : out[j];
                        if (builtIn ? builtInSelf[s][j] : step.termSelf[s][j])
                        {
                            const DoublePair amountPair = DoublePair::both (amount);
                            x = x + FloatQuad::fromHalves (tanhPair (y.lowHalf () * amountPair),
                                                           tanhPair (y.highHalf () * amountPair));
                        }
                        else
                        {
                            x = x + y * FloatQuad::all (static_cast<float> (amount * segment.modulationScale[n]));
                        }
                    }
                    FloatQuad level = FloatQuad::all (static_cast<float> (base));
                    if constexpr (keyTracking)
                        level = keyScale[i] * level;
                    FloatQuad at;
                    if constexpr (linear)
                        at = radiansQuadOf (turnPhase[i][0], turnPhase[i][1]);
                    else
                        at = FloatQuad::fromHalves (next[0], next[1]);
                    out[i] = fastSineQuad (at + x) * level;
                }
                previous[0] = out[0];
                previous[1] = out[1];
                FloatQuad sum = FloatQuad::zero ();
                for (int i = 0; i < 2; ++i)
                    if (carrier[i])
                        sum = sum + out[i];
                sum = sum * carrierScale;
                const FloatQuad l = sum * gainLeft;
                sumLeft[n] = g == 0 ? l : sumLeft[n] + l;
                if (!sameGains)
                {
                    const FloatQuad r = sum * gainRight;
                    sumRight[n] = g == 0 ? r : sumRight[n] + r;
                }
                if constexpr (!linear)
                    if (keepCentrePhase && g == centreSubVoice / 4)
                        segment.centrePhase[n] = centreSubVoice % 2 == 0 ? phase[0][(centreSubVoice % 4) / 2].lane0 ()
                                                                         : phase[0][(centreSubVoice % 4) / 2].lane1 ();
            }
        }
        if constexpr (linear)
        {
            // sum over n < length of (step + n change)
            const auto samples = static_cast<uint64_t> (length);
            const uint64_t changes = samples * (samples - 1) / 2;
            for (int i = 0; i < 2; ++i)
                if (silent[i])
                    for (int h = 0; h < 2; ++h)
                        turnPhase[i][h] = turnPhase[i][h] +
                                          TurnPair::of (samples * turnStep[i][h].lane0 () +
                                                            changes * turnChange[i][h].lane0 (),
                                                        samples * turnStep[i][h].lane1 () +
                                                            changes * turnChange[i][h].lane1 ());
        }

        for (int i = 0; i < 2; ++i)
            for (int h = 0; h < 2; ++h)
            {
                const int a = first + 2 * h, b = a + 1;
                const DoublePair out = h == 0 ? previous[i].lowHalf () : previous[i].highHalf ();
                voice.twoOperatorPhases[a][i] =
                    linear ? radiansOfTurnUnits (turnPhase[i][h].lane0 ()) : phase[i][h].lane0 ();
                voice.twoOperatorPreviousOutputs[a][i] = out.lane0 ();
                if (b < subVoices)
                {
                    voice.twoOperatorPhases[b][i] =
                        linear ? radiansOfTurnUnits (turnPhase[i][h].lane1 ()) : phase[i][h].lane1 ();
                    voice.twoOperatorPreviousOutputs[b][i] = out.lane1 ();
                }
            }
    }
    for (int n = 0; n < length; ++n)
        segment.left[n] = static_cast<double> (sumLeft[n].sum ());
    if (sameGains)
        for (int n = 0; n < length; ++n)
            segment.right[n] = segment.left[n];
    else
        for (int n = 0; n < length; ++n)
            segment.right[n] = static_cast<double> (sumRight[n].sum ());
    segment.channelsSame = sameGains;
}

// The seven sub-voices over a segment, four at a time (the eighth lane is silent).
// With vibrato the pitch moves every sample: the line's steps would be worked
// out anew each sample, so the double phases are cheaper there.
void renderTwoOperatorSubVoices (const TwoOperatorControlStep& step, FMVoice& voice, TwoOperatorSegment& segment,
                                 int length, double sampleRate, bool keepCentrePhase, bool vibrato) noexcept
{
    const bool keyTracking = step.keyTrack[0] != 0.0 || step.keyTrack[1] != 0.0;
    const double k350 = voice.caches.smoothing350ms.get (
        {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (wanderSeconds * sampleRate)); });
    // The wanders two at a time: the same arithmetic on each lane.
    const DoublePair rate = DoublePair::both (k350);
    for (int k = 0; k < subVoices; k += 2)
    {
        const bool two = k + 1 < subVoices;
        DoublePair wander = DoublePair::of (voice.twoOperatorWander[k], two ? voice.twoOperatorWander[k + 1] : 0.0);
        const DoublePair target =
            DoublePair::of (voice.twoOperatorWanderTarget[k], two ? voice.twoOperatorWanderTarget[k + 1] : 0.0);
        for (int n = 0; n < length; ++n)
            wander = wander + (target - wander) * rate;
        voice.twoOperatorWander[k] = wander.lane0 ();
        if (two)
            voice.twoOperatorWander[k + 1] = wander.lane1 ();
    }
    const bool drifting = step.drift[0] > 0.0 || step.drift[1] > 0.0;
    if (!drifting && !keyTracking && !keepCentrePhase && !vibrato)
    {
        if (step.custom)
            renderTwoOperatorQuads<false, false, false, true> (step, voice, segment, length, sampleRate, false);
        else
            renderTwoOperatorQuads<true, false, false, true> (step, voice, segment, length, sampleRate, false);
        return;
    }
    auto render = [&] (auto builtIn, auto drift, auto tracking) {
        renderTwoOperatorQuads<decltype (builtIn)::value, decltype (drift)::value, decltype (tracking)::value, false> (
            step, voice, segment, length, sampleRate, keepCentrePhase);
    };
    auto withTracking = [&] (auto builtIn, auto drift) {
        if (keyTracking)
            render (builtIn, drift, std::true_type {});
        else
            render (builtIn, drift, std::false_type {});
    };
    auto withDrift = [&] (auto builtIn) {
        if (drifting)
            withTracking (builtIn, std::true_type {});
        else
            withTracking (builtIn, std::false_type {});
    };
    if (step.custom)
        withDrift (std::false_type {});
    else
        withDrift (std::true_type {});
}
} // namespace

void renderTwoOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept
{
    renderTwoOperatorBlock (settings, voice, secondsSinceStart, sampleRate, &left, &right, 1);
}

void renderTwoOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                             double sampleRate, float* left, float* right, int numSamples) noexcept
{
    TwoOperatorControlStep& step = voice.twoOperatorStep;
    FMVoiceControlFrame frame;
    TwoOperatorSegment segment;
    int done = 0;
    while (done < numSamples)
    {
        if (voice.twoOperatorWanderCountdown <= 0)
        {
            for (int k = 0; k < subVoices; ++k)
                voice.twoOperatorWanderTarget[k] =
                    2.0 * static_cast<double> (xorshift32 (voice.twoOperatorRandomState)) / 4294967295.0 - 1.0;
            voice.twoOperatorWanderCountdown =
                static_cast<int32_t> (std::max (std::lround (wanderIntervalSeconds * sampleRate), 1L));
        }

        // The controls sample by sample; the segment ends with the step, the
        // block or the wander's interval.
        int length = 0;
        int limit = 1;
        bool steady = false;
        double amounts[2][2] = {};
        segment.beginTallies ();
        // The segment's entry m: the routing, pitch and levels of the current frame.
        const auto record = [&] (int m, double secondsAt) {
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    segment.amount[j][i][m] = amounts[j][i];
            segment.seconds[m] = secondsAt;
            segment.pitch[m] = frame.pitch;
            segment.modulationScale[m] = frame.modulationScale;
            for (int i = 0; i < 2; ++i)
            {
                segment.baseLevel[i][m] = frame.envelopeValues[i] * step.level[i] * step.soloFactor[i] *
                                          (i == 0 ? 1.0 : frame.modulatorLevelScale);
                segment.zeroLevels[i] += segment.baseLevel[i][m] == 0.0 ? 1 : 0;
            }
            segment.envelope0[m] = frame.envelopeValues[0];
            segment.velocity[m] = voice.smoothedVelocity;
            segment.pan[m] = voice.pan;
        };
        for (int n = 0; n < limit; ++n)
        {
            const int at = done + n;
            const double seconds = at == 0 ? secondsSinceStart : (voice.samplesSinceStart + at) / sampleRate;
            const double releasedSamples = voice.samplesSinceRelease + (voice.released ? at : 0);
            if (steady)
            {
                // The samples where only the envelopes' ramps move: the
                // segment's values for all of them at once.
                const int run = samplesOnEnvelopeRamp (voice, frame, limit - n);
                if (run > 0)
                {
                    auto& block = voice.envelopeBlock;
                    for (int m = n; m < n + run; ++m)
                    {
                        const int sampleAt = done + m;
                        for (int op = 0; op < 4; ++op)
                        {
                            frame.envelopeValues[op] = block.current[op];
                            block.current[op] += block.increment[op];
                        }
                        record (m, (voice.samplesSinceStart + sampleAt) / sampleRate);
                    }
                    segment.tally (amounts, n, run);
                    block.countdown -= run;
                    block.releasedSeen = frame.released;
                    n += run - 1;
                    length = n + 1;
                    continue;
                }
                advanceTwoOperatorEnvelopesOnly (settings, voice, frame, seconds, releasedSamples, sampleRate);
            }
            else
            {
                steady = advanceTwoOperatorControls (settings, voice, frame, seconds, releasedSamples, sampleRate,
                                                     n == 0);
                routingAmounts (step, voice, amounts);
            }
            if (n == 0)
                limit = std::min ({step.countdown, numSamples - done,
                                   static_cast<int> (voice.twoOperatorWanderCountdown), TwoOperatorSegment::maxLength});
            record (n, seconds);
            segment.tally (amounts, n, 1);
            length = n + 1;
        }
        step.countdown -= length;
        voice.twoOperatorWanderCountdown -= length;

        const int vibratoSlot = EngineSettings::vibratoSlot;
        renderTwoOperatorSubVoices (step, voice, segment, length, sampleRate, step.pwm > 0.0,
                                    settings.slotHasPerNoteFlag (vibratoSlot) || settings.slotActive[vibratoSlot]);
        step.samplesDone += length;

        // Both channels the same (no width), pan and clock past the start fade:
        // the output stage runs the segment at once.
        bool mono = segment.seconds[0] >= 0.002;
        if (mono)
        {
            bool same = segment.panStill;
            if (!segment.channelsSame)
                for (int n = 0; n < length; ++n)
                    same &= segment.left[n] == segment.right[n];
            mono = same;
        }
        if (mono)
        {
            double* inputs = segment.left;
            for (int n = 0; n < length; ++n)
            {
                double l = segment.left[n];
                if (step.pwm > 0.0)
                {
                    const double dt = step.ratio[0] * segment.pitch[n] / sampleRate;
                    l += polyBlepPulse (segment.centrePhase[n], dt, 0.5 - 0.3 * step.pwm) * step.pwm * 0.15 *
                         segment.envelope0[n];
                }
                inputs[n] = l * segment.velocity[n] * 0.375;
            }
            voice.pan = segment.pan[0];
            renderVoiceOutputMonoRun (step.output, voice, voice.samplesSinceStart + done, sampleRate, inputs, length,
                                      left + done, right + done);
            done += length;
            continue;
        }
        for (int n = 0; n < length; ++n)
        {
            double l = segment.left[n];
            double r = segment.right[n];
            if (step.pwm > 0.0)
            {
                const double dt = step.ratio[0] * segment.pitch[n] / sampleRate;
                const double pulse = polyBlepPulse (segment.centrePhase[n], dt, 0.5 - 0.3 * step.pwm) * step.pwm *
                                     0.15 * segment.envelope0[n];
                l += pulse;
                r += pulse;
            }
            voice.pan = segment.pan[n];
            renderVoiceOutputSample (step.output, voice, segment.seconds[n], l * segment.velocity[n] * 0.375,
                                     r * segment.velocity[n] * 0.375, left[done + n], right[done + n]);
        }
        done += length;
    }
}
} // namespace kelvo
