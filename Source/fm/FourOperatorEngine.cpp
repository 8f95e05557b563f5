/*
 * Renders the four-operator FM voice. renderFourOperatorBlock moves the expression and pitch on
 * sample by sample, starts a control step when one is due, advances envelopes and ratio ramps,
 * renders the sub-voices and passes them to the output stage. When a note stands still it hands a
 * stretch of samples to renderFourOperatorRun, which works operator by operator. Both paths share
 * the phases, ramps and countdowns kept in FMVoice, so calls for a voice must follow in time
 * order. They must also keep the same operations in the same order, or the sound would change
 * where one path takes over from the other.
 */
#include "fm/FourOperatorEngine.h"

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "fm/FourOperatorEnvelopeRamp.h"
#include "fm/OperatorPlanBuilder.h"
#include "fm/TwoOperatorPairs.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;
// Middle C, above which key tracking lowers the modulation depth.
constexpr double middleCHz = 261.625565;
// The factor 0.125 in advanceEnvelopesWith is the reciprocal of this, so the two have to change
// together. A power of two keeps that factor exact.
constexpr int envelopeControlRate = 8;
// Tied in the same way to the factor 0.03125 in beginSubVoiceRatioStep.
constexpr int ratioControlRate = 32;
} // namespace

// Blends from base to value by the strongest enabled source: base 1, value 3, velocity 0.25 gives
// 1.5, and 2.5 when inverted. Unlike voiceModulatedValue it clamps the weight, so the result stays
// between the two ends.
double operatorParameterModulatedValue (const PerNoteValue& v, const FMVoiceControlFrame& frame) noexcept
{
    double a = 0.0;
    if (v.pressure)
        a = std::max (frame.pressure, 0.0);
    if (v.slide)
        a = std::max (frame.slide, a);
    if (v.velocity)
        a = std::max (frame.velocity, a);
    // Inversion acts on the combined weight, not on the single sources. With no source enabled an
    // inverted record therefore yields its value rather than its base.
    if (v.invert)
        a = 1.0 - a;
    // Clamping after the inversion also catches a source above 1: 1.2 inverts to -0.2 and becomes
    // 0.
    a = std::clamp (a, 0.0, 1.0);
    return static_cast<double> (v.base) + (static_cast<double> (v.value) - static_cast<double> (v.base)) * a;
}

FourOperatorParameters readFourOperatorParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                                   FMVoice& voice) noexcept
{
    FourOperatorParameters p;
    readFourOperatorParametersInto (settings, frame, voice, p);
    return p;
}

// buildControlFrame passes the frame's own fourOperator as p, so input and output overlap. The
// reads may depend on the frame's expression fields but not on operator values that are being
// overwritten here.
void readFourOperatorParametersInto (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                     FourOperatorParameters& p) noexcept
{
    readFourOperatorSampleParameters (settings, frame, voice, p);
    readFourOperatorPitchParameters (settings, frame, p);
    readFourOperatorEnvelopeParameters (settings, frame, p);
}

// Detune stays in cents and drift in its own amount; key tracking goes from percent to a factor,
// so 50 becomes 0.5. These values feed beginSubVoiceRatioStep.
void readFourOperatorPitchParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                      FourOperatorParameters& p) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.detuneCents[i] = operatorParameterVoiceValue (ops.detune[i], frame);
        p.drift[i] = operatorParameterVoiceValue (ops.drift[i], frame);
        p.keyTrack[i] = operatorParameterVoiceValue (ops.keyTrack[i], frame) / 100.0;
    }
}

// Attack and decay are stored in milliseconds and release in seconds, hence the missing division
// for release; in p they are all in seconds. Sustain goes from percent to 0..1.
void readFourOperatorEnvelopeParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                         FourOperatorParameters& p) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.attack[i] = operatorParameterVoiceValue (ops.attackMs[i], frame) / 1000.0;
        p.decay[i] = operatorParameterVoiceValue (ops.decayMs[i], frame) / 1000.0;
        p.sustain[i] = operatorParameterVoiceValue (ops.sustain[i], frame) / 100.0;
        p.release[i] = operatorParameterVoiceValue (ops.releaseSec[i], frame);
    }
}

// Bit i of the mask selects operator i; 0b0101 reads operators 0 and 2. The others keep whatever p
// held, so a caller must not use their envelope values unless it filled them earlier.
void readFourOperatorEnvelopeParametersOf (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                           FourOperatorParameters& p, uint8_t mask) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        if (((mask >> i) & 1u) == 0)
            continue;
        p.attack[i] = operatorParameterVoiceValue (ops.attackMs[i], frame) / 1000.0;
        p.decay[i] = operatorParameterVoiceValue (ops.decayMs[i], frame) / 1000.0;
        p.sustain[i] = operatorParameterVoiceValue (ops.sustain[i], frame) / 100.0;
        p.release[i] = operatorParameterVoiceValue (ops.releaseSec[i], frame);
    }
}

namespace
{
// The ratio, offset, level and routing values of readFourOperatorSampleParameters.
void readFourOperatorSampleValues (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                   FourOperatorParameters& p) noexcept
{
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        p.ratio[i] = operatorParameterVoiceValue (ops.ratio[i], frame);
        p.offsetHz[i] = operatorParameterVoiceValue (ops.offsetHz[i], frame);
        p.level[i] = operatorParameterVoiceValue (ops.level[i], frame) / 100.0;
        // The first index is the modulating operator and the second the one it modulates, as the
        // renderers read the matrix. Swapping them would reverse the routing.
        for (int m = 0; m < 4; ++m)
            p.modulation[i][m] = operatorParameterVoiceValue (settings.fourOperatorRoutingValues[i][m], frame) / 100.0;
    }
}

// The carriers and the computing plan of readFourOperatorSampleParameters.
void readFourOperatorPlan (const EngineSettings& settings, FMVoice& voice, FourOperatorParameters& p) noexcept
{
    // Bit i marks an operator that goes to the output: operators 0 and 2 give 0b0101. The mask is
    // rebuilt on each call because it is not part of the plan cache below.
    p.carrierMask = 0;
    for (int i = 0; i < 4; ++i)
        if (settings.fourOperatorOutputs[i])
            p.carrierMask = static_cast<uint8_t> (p.carrierMask | (1u << i));

    // The connection flags are plain bools: one byte compare covers the matrix.
    static_assert (sizeof (voice.planCacheConnections) == sizeof (settings.fourOperatorConnections));
    // The plan depends on which connections exist, not on how strong they are, so moving a routing
    // amount or a level does not rebuild it. planCacheValid covers the first call, when the stored
    // flags mean nothing yet.
    const bool cacheMatches =
        voice.planCacheValid && std::memcmp (voice.planCacheConnections, settings.fourOperatorConnections,
                                             sizeof (voice.planCacheConnections)) == 0;

    if (!cacheMatches)
    {
        double connections[4][4];
        for (int n = 0; n < 4; ++n)
            for (int m = 0; m < 4; ++m)
            {
                // The plan builder takes a matrix of doubles, so a connection counts as 1 and its
                // absence as 0. The flags are saved in the same pass for the next comparison.
                connections[n][m] = settings.fourOperatorConnections[n][m] ? 1.0 : 0.0;
                voice.planCacheConnections[n][m] = settings.fourOperatorConnections[n][m];
            }
        buildFourOperatorPlan (connections, voice.planCacheOrder, voice.planCacheFeedbackEdge);
        voice.planCacheValid = true;
    }

    // p gets copies rather than pointers into the voice, so a later rebuild of the cache leaves an
    // already filled p as it was.
    std::memcpy (p.order, voice.planCacheOrder, sizeof (p.order));
    std::memcpy (p.feedbackEdge, voice.planCacheFeedbackEdge, sizeof (p.feedbackEdge));
}

bool isPlainValue (const PerNoteValue& v) noexcept
{
    // The finite test matters for infinities: an infinite value equals its base, yet the blend in
    // operatorParameterModulatedValue would compute infinity minus infinity, which is NaN. NaN
    // itself already fails the equality.
    return v.value == v.base && std::isfinite (v.value);
}

// Whether the voice's reads hold the values of the current records (none of
// them moved by a per-note source, so the values are the same for every
// frame). Records that changed since the last call are read again.
bool fourOperatorReadsArePlain (const EngineSettings& settings, FMVoice& voice) noexcept
{
    auto& reads = voice.fourOperatorReads;
    static_assert (sizeof (reads.records) == sizeof (settings.fourOperator));
    static_assert (sizeof (reads.routing) == sizeof (settings.fourOperatorRoutingValues));
    // The envelope shapes also hang on the global envelope scales.
    const float scales[4] = {settings.attackScale, settings.decayScale, settings.sustainOffset, settings.releaseScale};
    // For values that are not plain no shapes are made and shapesFilled stays false; the block
    // renderer then passes null for both values and shapes.
    auto makeShapes = [&] {
        if (!reads.plain)
            return;
        for (int i = 0; i < 4; ++i)
            reads.shapes[i] = fourOperatorEnvelopeShape (settings, reads.values, i, settings.releaseScale);
        std::memcpy (reads.shapeScales, scales, sizeof (scales));
        reads.shapesFilled = true;
    };
    // The comparison is by bytes over the whole records. A difference without meaning, such as 0.0
    // against -0.0, costs one extra read but cannot let stale values through.
    if (reads.filled && std::memcmp (&reads.records, &settings.fourOperator, sizeof (reads.records)) == 0 &&
        std::memcmp (reads.routing, settings.fourOperatorRoutingValues, sizeof (reads.routing)) == 0)
    {
        // The records are unchanged here, so a moved global scale calls for new shapes alone.
        if (!reads.shapesFilled || std::memcmp (reads.shapeScales, scales, sizeof (scales)) != 0)
            makeShapes ();
        return reads.plain;
    }

    // Saved before the test for plainness, so a set that is not plain is also recognised next time
    // and answered from reads.plain without walking the records.
    std::memcpy (&reads.records, &settings.fourOperator, sizeof (reads.records));
    std::memcpy (reads.routing, settings.fourOperatorRoutingValues, sizeof (reads.routing));
    reads.filled = true;
    const auto& ops = settings.fourOperator;
    bool plain = true;
    for (int i = 0; i < 4; ++i)
    {
        for (const PerNoteValue* v : {&ops.ratio[i], &ops.detune[i], &ops.offsetHz[i], &ops.drift[i], &ops.level[i],
                                      &ops.attackMs[i], &ops.decayMs[i], &ops.sustain[i], &ops.releaseSec[i],
                                      &ops.keyTrack[i]})
            plain = plain && isPlainValue (*v);
        for (int m = 0; m < 4; ++m)
            plain = plain && isPlainValue (settings.fourOperatorRoutingValues[i][m]);
    }
    reads.plain = plain;
    if (plain)
    {
        // A default frame has pressure, slide and velocity at 0. That is good enough here because
        // value equals base in each record, so the blend weight has no influence.
        const FMVoiceControlFrame anyFrame;
        readFourOperatorSampleValues (settings, anyFrame, reads.values);
        readFourOperatorPitchParameters (settings, anyFrame, reads.values);
        readFourOperatorEnvelopeParameters (settings, anyFrame, reads.values);
    }
    // The shapes were made from the former operator values, so they have to go even when the
    // global scales did not move.
    reads.shapesFilled = false;
    makeShapes ();
    return plain;
}
} // namespace

// Fills the ratio, offset, level, routing, carrier and plan fields and leaves the pitch and
// envelope groups of p as they are.
void readFourOperatorSampleParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                       FourOperatorParameters& p) noexcept
{
    readFourOperatorSampleValues (settings, frame, p);
    readFourOperatorPlan (settings, voice, p);
}

// The scales act on the time plus a small offset, so they also lengthen a time of zero: an attack
// of 0.1 s at scale 2 gives 0.125 * 2 - 0.025 = 0.225 s, and an attack of 0 gives 0.025 s. The
// floors of 0.5 ms and 5 ms matter because envelopeValueOnShape divides by these times. The
// release scale is a parameter because callers take it either from the frame or from the settings.
FourOperatorEnvelopeShape fourOperatorEnvelopeShape (const EngineSettings& settings, const FourOperatorParameters& p,
                                                     int op, double releaseScale) noexcept
{
    FourOperatorEnvelopeShape shape;
    shape.attack = std::max ((std::max (p.attack[op], 0.0) + 0.025) * settings.attackScale - 0.025, 0.0005);
    shape.decay = std::max ((std::max (p.decay[op], 0.0) + 0.15) * settings.decayScale - 0.15, 0.005);
    shape.sustain = std::clamp (static_cast<double> (settings.sustainOffset) + p.sustain[op], 0.0, 1.0);
    shape.release = std::max ((std::max (p.release[op], 0.0) + 0.15) * releaseScale - 0.15, 0.005);
    return shape;
}

namespace
{
// A linear attack multiplied by an exponential decay towards sustain. The decay time is where
// exp(-5), about 0.7 %, of the gap is left: with attack 0.1, decay 0.5 and sustain 0.5 the value
// at 0.6 s is 0.5 + 0.5 * 0.0067, about 0.503.
double envelopeValueOnShape (const FourOperatorEnvelopeShape& shape, double time, double releaseTime,
                             bool released) noexcept
{
    // The exponent is at most 0, so its exp lies in [0, 1]; at full sustain the
    // decay term 1 + 0 * exp is then 1 exactly, without the exp.
    const double exponent = -5.0 * std::max (time - shape.attack, 0.0) / shape.decay;
    const double decayTerm = shape.sustain == 1.0 && !std::isnan (exponent)
                                 ? 1.0
                                 : shape.sustain + (1.0 - shape.sustain) * std::exp (exponent);
    // During the attack the decay term is 1, since its time is held at 0, so the product is the
    // bare ramp up to the attack time.
    double value = std::clamp (time / shape.attack, 0.0, 1.0) * decayTerm;

    // The release scales the running curve instead of replacing it, so a key let go in the attack
    // fades from the level reached, without a step.
    if (released)
        value *= std::exp (-5.0 * releaseTime / shape.release);
    // 400 dB down the decay is over: ending it there keeps the operators out of
    // the subnormal range, where arithmetic is slow.
    return value < 1.0e-20 ? 0.0 : value;
}

// advanceFourOperatorEnvelopes with operator op's shape from shapeOf (op).
template <typename ShapeOf>
void advanceEnvelopesWith (FMVoice& voice, FMVoiceControlFrame& frame, double sampleRate, uint8_t heardMask,
                           ShapeOf&& shapeOf) noexcept
{
    // The curves are evaluated at the ends of an eight-sample block and joined by straight lines.
    // block.current holds the value of the coming sample, block.increment its slope and
    // block.countdown the samples left.
    auto& block = voice.envelopeBlock;

    // A release starts a new control block at its own sample.
    if (block.initialised && frame.released != block.releasedSeen)
    {
        // Clearing the flag makes each heard operator restart from the curve itself. The running
        // ramp was aimed at an end value worked out for the other key state and would otherwise be
        // followed for up to seven more samples.
        block.initialised = false;
        block.countdown = 0;
    }

    if (block.countdown <= 0)
    {
        // Length of a block in seconds, 8 / 48000 = 1/6000 s at 48 kHz.
        const double step = envelopeControlRate / sampleRate;
        const double t0 = frame.envelopeTime;
        const double t1 = t0 + step;
        const double r0 = frame.releaseTime;
        // Release time stands still until the key is let go, so both ends of the block then share
        // it.
        const double r1 = frame.released ? r0 + step : r0;
        for (int op = 0; op < 4; ++op)
        {
            if (((heardMask >> op) & 1u) == 0)
            {
                // An operator nobody hears costs no exp. The skipped flag makes it rejoin on its
                // curve when it is heard again, since ramping up from this 0 would fade it in over
                // a block.
                block.current[op] = 0.0;
                block.increment[op] = 0.0;
                block.skipped[op] = true;
                continue;
            }
            const FourOperatorEnvelopeShape shape = shapeOf (op);
            const bool carriedOn = block.initialised && !block.skipped[op];
            // Held at full sustain past the attack, the value is 1 at both ends
            // of the step (the step moves forward; the decay is a number), so
            // it stays where it is.
            if (carriedOn && !frame.released && shape.sustain == 1.0 && !std::isnan (shape.decay) &&
                std::isfinite (t1) && t0 >= shape.attack && block.current[op] == 1.0)
            {
                block.increment[op] = 0.0;
                continue;
            }
            // A carried-on operator keeps its ramped value rather than jumping to the curve. The
            // slope is taken from where it stands, so rounding from the additions is corrected at
            // the next block instead of piling up.
            if (!carriedOn)
                block.current[op] = envelopeValueOnShape (shape, t0, r0, frame.released);
            block.skipped[op] = false;
            // Going from 0.20 to 0.28 over the block gives an increment of 0.01.
            block.increment[op] = (envelopeValueOnShape (shape, t1, r1, frame.released) - block.current[op]) * 0.125;
        }
        block.initialised = true;
        block.countdown = envelopeControlRate;
    }

    // Two operators to a register, each lane as the scalar steps.
    for (int op = 0; op < 4; op += 2)
    {
        const __m128d current = _mm_loadu_pd (block.current + op);
        // The frame takes the value before the step, so the first sample of a block gets the
        // curve's value at its own time.
        _mm_storeu_pd (frame.envelopeValues + op, current);
        _mm_storeu_pd (block.current + op, _mm_add_pd (current, _mm_loadu_pd (block.increment + op)));
    }
    block.countdown -= 1;
    // Remembered for the next call, where a difference from the frame shows that the key state
    // changed.
    block.releasedSeen = frame.released;
}
} // namespace

// Evaluates the curve directly at any time, without touching the voice's ramps. The frame has to
// hold the operator's envelope values and release scale.
double fourOperatorEnvelopeValue (const EngineSettings& settings, const FMVoiceControlFrame& frame, int op, double time,
                                  double releaseTime) noexcept
{
    return envelopeValueOnShape (fourOperatorEnvelopeShape (settings, frame.fourOperator, op, frame.releaseScale), time,
                                 releaseTime, frame.released);
}

// Has to agree with the conditions in advanceEnvelopesWith that start a block.
// renderFourOperatorRun relies on it to know that it may follow the present ramps up to the
// countdown.
bool fourOperatorEnvelopesDue (const FMVoice& voice, const FMVoiceControlFrame& frame) noexcept
{
    const auto& block = voice.envelopeBlock;
    return block.countdown <= 0 || (block.initialised && frame.released != block.releasedSeen);
}

// The shape is worked out inside the callback, so its cost falls on heard operators at the start
// of a block. On those samples frame.fourOperator must hold current envelope values; between them
// they are not read.
void advanceFourOperatorEnvelopes (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                                   double sampleRate, uint8_t heardMask) noexcept
{
    advanceEnvelopesWith (voice, frame, sampleRate, heardMask, [&] (int op) {
        return fourOperatorEnvelopeShape (settings, frame.fourOperator, op, frame.releaseScale);
    });
}

// For shapes prepared beforehand, as fourOperatorReadsArePlain does; the envelope values in the
// frame are then not needed.
void advanceFourOperatorEnvelopesOnShapes (FMVoice& voice, FMVoiceControlFrame& frame, double sampleRate,
                                           uint8_t heardMask, const FourOperatorEnvelopeShape (&shapes)[4]) noexcept
{
    advanceEnvelopesWith (voice, frame, sampleRate, heardMask, [&] (int op) { return shapes[op]; });
}

// Returns a slow wander in cents. The weights 0.3 and 0.7 add up to 1, so the result stays within
// a fifth of the amount: 50 gives at most 10 cents either way. The rates rise with the operator,
// from 0.17 and 0.43 Hz for operator 0 to 0.281 and 0.589 Hz for operator 3, so the operators do
// not move together.
double operatorDrift (double t, double amount, int op, uint32_t seed) noexcept
{
    if (amount <= 0.0)
        return 0.0;
    // Mixes operator and seed into a start phase; the multiplication binds before the xor, and
    // unsigned overflow wraps by definition. The same voice seed and operator give the same wander
    // each time.
    uint32_t h = (static_cast<uint32_t> (op) + 1u) * 0x9E3779B9u ^ seed;
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h = h ^ (h >> 15);
    const double phi = static_cast<double> (h) * twoPi / 4294967295.0;
    const double i = op;
    return (0.3 * fastSine (twoPi * t * (0.43 + 0.053 * i) + 1.61803398875 * phi) +
            0.7 * fastSine (twoPi * t * (0.17 + 0.037 * i) + phi)) *
           amount * 0.2;
}

namespace
{
// A new ratio step: the targets of every sub-voice and the increments that
// reach them in 32 samples (the current values stay where they are).
void beginSubVoiceRatioStep (FMVoice& voice, const FourOperatorParameters& p, double secondsSinceStart,
                             const double subVoicePitch[3]) noexcept
{
    // Different seeds let the drift of the side sub-voices move apart from the centre; sub-voice 0
    // keeps the voice's own seed.
    const uint32_t seeds[3] = {voice.seed, voice.seed ^ 0xA511E9B3u, voice.seed ^ 0x63D83595u};
    // Without drift a sub-voice at sub-voice 0's pitch has its targets.
    bool drifting = false;
    // The negated test counts a NaN amount as drifting, so such values are not taken from the
    // stored targets.
    for (int i = 0; i < 4; ++i)
        drifting = drifting || !(p.drift[i] <= 0.0);
    // Without drift the targets are those of the last step when its inputs
    // were the same (bit for bit).
    double inputs[FMVoice::unisonSubVoices + 12];
    // The array is packed as the sub-voice pitches, then four ratios, four detunes and four
    // key-tracking amounts. Anything new that the targets depend on without drift has to be added
    // here, or a change to it would go unnoticed.
    for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
        inputs[s] = subVoicePitch[s];
    for (int i = 0; i < 4; ++i)
    {
        inputs[FMVoice::unisonSubVoices + i] = p.ratio[i];
        inputs[FMVoice::unisonSubVoices + 4 + i] = p.detuneCents[i];
        inputs[FMVoice::unisonSubVoices + 8 + i] = p.keyTrack[i];
    }
    // Drift depends on the time, which is not among the inputs, so a drifting voice works its
    // targets out at every ratio step.
    const bool known = !drifting && voice.ratioTargetsValid &&
                       std::memcmp (inputs, voice.ratioTargetInputs, sizeof (inputs)) == 0;
    if (!known)
    {
        static_assert (sizeof (inputs) == sizeof (voice.ratioTargetInputs));
        std::memcpy (voice.ratioTargetInputs, inputs, sizeof (inputs));
        voice.ratioTargetsValid = !drifting;
        double ratios[4] = {};
        double keyScales[4] = {};
        for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
        {
            const bool shared = s > 0 && !drifting && subVoicePitch[s] == subVoicePitch[0];
            // Octaves above middle C, with lower pitches counted as 0: 523.25 Hz gives 1. The
            // inner floor of 1 Hz keeps the logarithm away from zero and negative pitches.
            const double octaves =
                shared ? 0.0 : std::max (std::log2 (std::max (subVoicePitch[s], 1.0) / middleCHz), 0.0);
            for (int i = 0; i < 4; ++i)
            {
                if (!shared)
                {
                    const double cents =
                        operatorDrift (secondsSinceStart, p.drift[i], i, seeds[s]) + p.detuneCents[i];
                    ratios[i] = p.ratio[i] * centsToFactor (cents);
                    // At 100 % key tracking the modulation depth halves per octave above middle C.
                    keyScales[i] =
                        (octaves > 0.0 && p.keyTrack[i] > 0.0) ? std::pow (2.0, -octaves * p.keyTrack[i]) : 1.0;
                }
                voice.ratioTargets[s][i] = ratios[i];
                voice.keyScaleTargets[s][i] = keyScales[i];
            }
        }
    }

    // Every sub-voice's ratios and key scales, two to a register.
    constexpr int count = FMVoice::unisonSubVoices * 4;
    // The two-dimensional arrays are contiguous, so a pointer to the first element walks through
    // all sub-voices and operators in one loop.
    double* currents[2] = {&voice.ratioCurrent[0][0], &voice.keyScaleCurrent[0][0]};
    double* increments[2] = {&voice.ratioIncrement[0][0], &voice.keyScaleIncrement[0][0]};
    const double* targets[2] = {&voice.ratioTargets[0][0], &voice.keyScaleTargets[0][0]};
    const __m128d thirtySecond = _mm_set1_pd (0.03125);
    for (int a = 0; a < 2; ++a)
        for (int j = 0; j < count; j += 2)
        {
            const __m128d target = _mm_loadu_pd (targets[a] + j);
            if (voice.ratioInitialised)
            {
                const __m128d current = _mm_loadu_pd (currents[a] + j);
                // The slope starts at the current value rather than the last target, so rounding
                // left by the additions is taken up in the next step.
                _mm_storeu_pd (increments[a] + j, _mm_mul_pd (_mm_sub_pd (target, current), thirtySecond));
            }
            else
            {
                // On a voice's first step there is nothing to glide from: it starts on its targets
                // with a zero slope, and the note begins in tune.
                _mm_storeu_pd (currents[a] + j, target);
                _mm_storeu_pd (increments[a] + j, _mm_setzero_pd ());
            }
        }
    voice.ratioInitialised = true;
    voice.ratioCountdown = ratioControlRate;
}
} // namespace

// Copies the current values into the frame before moving them, so the sample uses the value that
// belongs to it. One call moves the ramps by one sample.
void updateSubVoiceRatios (FMVoice& voice, FMVoiceControlFrame& frame, double secondsSinceStart,
                           const double subVoicePitch[3]) noexcept
{
    if (voice.ratioCountdown <= 0)
        beginSubVoiceRatioStep (voice, frame.fourOperator, secondsSinceStart, subVoicePitch);

    for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
        for (int i = 0; i < 4; ++i)
        {
            frame.ratioFactors[s][i] = voice.ratioCurrent[s][i];
            frame.keyScales[s][i] = voice.keyScaleCurrent[s][i];
            voice.ratioCurrent[s][i] += voice.ratioIncrement[s][i];
            voice.keyScaleCurrent[s][i] += voice.keyScaleIncrement[s][i];
        }
    voice.ratioCountdown -= 1;
}

// Keeps the level of several unrelated carriers about that of one: two give 0.707, four give 0.5.
// An empty mask counts as one to avoid dividing by zero.
double carrierGain (uint8_t carrierMask) noexcept
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
        count += (carrierMask >> i) & 1;
    return 1.0 / std::sqrt (static_cast<double> (std::max (count, 1)));
}

// Renders one sample of one sub-voice from a complete frame: the envelope values, ratio factors,
// key scales and smoothed routing must have been filled in first. The block renderer uses its own
// list-based version of this calculation.
double renderFourOperatorSubVoice (const EngineSettings& settings, const FMVoiceControlFrame& frame, double sampleRate,
                                   double (&phases)[4], double (&previousOutputs)[4], double basePitch,
                                   int subVoice) noexcept
{
    const auto& p = frame.fourOperator;
    double frequencies[4];
    double levels[4];
    FourOperatorPlan plan;
    plan.carrierMask = p.carrierMask;

    for (int i = 0; i < 4; ++i)
    {
        // The floor of 0.1 Hz keeps a negative offset from stopping an operator or running it
        // backwards: 100 Hz with an offset of -150 gives 0.1, not -50.
        frequencies[i] = std::max (basePitch * frame.ratioFactors[subVoice][i] + p.offsetHz[i], 0.1);
        // A harmonic solo of 1 raises operator 3 by a factor of 2.5 and the others by 1.3.
        const double soloBoost = 1.0 + frame.harmonicSolo * (i == 3 ? 1.5 : 0.3);
        // The velocity-dependent scale applies to operators that do not go to the output, so
        // through it velocity changes the brightness and not the carrier level.
        levels[i] = p.level[i] * frame.envelopeValues[i] * soloBoost *
                    (settings.fourOperatorOutputs[i] ? 1.0 : frame.modulatorLevelScale);
        plan.order[i] = p.order[i];
        plan.selfModulation[i] = true;
        for (int m = 0; m < 4; ++m)
        {
            // Row i is the modulator here, so its own key scale applies to whatever it feeds.
            plan.feedbackEdge[i][m] = p.feedbackEdge[i][m];
            // Feedback is not scaled by the modulation depth.
            plan.modulation[i][m] = i == m ? frame.keyScales[subVoice][i] * p.modulation[i][i] * pi
                                           : frame.keyScales[subVoice][i] * p.modulation[i][m] * frame.modulationScale;
        }
    }

    const double zeroOffsets[4] = {};
    const double sum =
        operatorCore<4> (plan, phases, previousOutputs, frequencies, levels, sampleRate, zeroOffsets, 1.0);
    // Tested after the core has run, so the operators are still processed while nothing is routed
    // to the output.
    if (plan.carrierMask == 0)
        return 0.0;
    return sum * carrierGain (plan.carrierMask);
}

// Moves the fade of the extra sub-voices by one sample, reaching the other end in 2 ms: at 48 kHz
// the step is 1/96. The lower limit of one sample in the divisor keeps the step at 1 or less. The
// clamp lands on 0 or 1 exactly, which the equality test above and the renderer's comparison with
// 0 rely on.
double unisonRampStep (double& ramp, bool on, double sampleRate) noexcept
{
    // At either end the ramp stays where it is.
    if (on ? ramp == 1.0 : ramp == 0.0)
        return ramp;
    const double step = 1.0 / std::max (0.002 * sampleRate, 1.0);
    ramp = std::clamp (on ? ramp + step : ramp - step, 0.0, 1.0);
    return ramp;
}

// Smooths a step of the pulse over one sample on either side of it. t is the position in the cycle
// from 0 to 1 and dt the cycles per sample, which must be above 0. Just before the wrap the result
// nears +1, just after it starts at -1, and halfway through the following sample it is -0.25;
// elsewhere it is 0.
double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

double polyBlepPulse (double phase, double dt, double width) noexcept
{
    // The pulse fades out as its fundamental nears half the sample rate: full up to dt = 0.45,
    // half at 0.475 and silent from 0.5.
    const double fade = std::clamp ((0.5 - dt) / 0.05, 0.0, 1.0);
    if (fade == 0.0)
        return 0.0;
    const double cycles = phase / twoPi;
    // Subtracting the floor puts t in the range from 0 up to 1 for negative phases too.
    const double t = cycles - std::floor (cycles);
    // The lower limit keeps polyBlep from dividing by zero when the pitch is zero.
    const double d = std::clamp (dt, 0.000000001, 0.5);
    const double naive = t < width ? 1.0 : -1.0;
    // Position measured from the falling edge, wrapped into the cycle, so the same correction
    // serves both edges, with the opposite sign for this one.
    double t2 = t - width;
    if (t2 < 0.0)
        t2 += 1.0;
    // The RMS level of a centred pulse of this width: 1 at width 0.5 and 0.8 at 0.2. Dividing by
    // it keeps loudness even across widths, and the floor of 0.5 limits the boost of very narrow
    // pulses.
    const double norm = std::max (2.0 * std::sqrt (width * (1.0 - width)), 0.5);
    // A pulse of width w averages 2w - 1, for example -0.6 at width 0.2; taking that off removes
    // the constant offset that would move with the width.
    return (naive + polyBlep (t, d) - polyBlep (t2, d) - (2.0 * width - 1.0)) * fade / norm;
}

// A block of one sample stays on the sample path, since a run needs at least two.
void renderFourOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                               double sampleRate, float& left, float& right) noexcept
{
    renderFourOperatorBlock (settings, voice, secondsSinceStart, sampleRate, &left, &right, 1);
}

// Tells whether per-note pressure or slide is still on its way and something in the settings
// listens to it. The block renderer then makes control steps one sample long; otherwise a step can
// be longer without audible stairs. Velocity is not tested here because a change of it starts a
// step by itself.
bool perNoteControlsMoving (const EngineSettings& settings, const FMVoice& voice) noexcept
{
    constexpr double settled = 0.0000001;
    // The smoothing nears its target without a sure arrival, so a distance of 1e-7 counts as
    // arrived.
    if (std::abs (voice.pressureTarget - voice.pressure) <= settled && std::abs (voice.slideTarget - voice.slide) <= settled)
        return false;
    for (int slot = 0; slot < EngineSettings::modulationSlotCount; ++slot)
        if (settings.slotHasPerNoteFlag (slot))
            return true;
    // A record whose value equals its base gives the same result for any source, so it does not
    // count as listening.
    auto moved = [] (const PerNoteValue& v) { return v.value != v.base; };
    for (int k = 0; k < 6; ++k)
        if (settings.sixOperatorModulation[k].perNote || moved (settings.sixOperatorOutputLevels[k]))
            return true;
    if (settings.sixOperatorRoutingPerNote || settings.twoOperatorRoutingModulated)
        return true;
    const auto& ops = settings.fourOperator;
    for (int i = 0; i < 4; ++i)
    {
        if (moved (ops.ratio[i]) || moved (ops.detune[i]) || moved (ops.offsetHz[i]) || moved (ops.drift[i]) ||
            moved (ops.level[i]) || moved (ops.attackMs[i]) || moved (ops.decayMs[i]) || moved (ops.sustain[i]) ||
            moved (ops.releaseSec[i]) || moved (ops.keyTrack[i]))
            return true;
        for (int m = 0; m < 4; ++m)
            if (moved (settings.fourOperatorRoutingValues[i][m]))
                return true;
    }
    return false;
}

// Has to match the vibrato branch of updateExpressionInto: true when that branch leaves the
// multiplier at exactly 1 on the following samples too. The frame must already hold the current
// expression values.
bool vibratoStandsStill (const EngineSettings& settings, const FMVoiceControlFrame& frame, double seconds) noexcept
{
    const int vibrato = EngineSettings::vibratoSlot;
    if (!settings.slotHasPerNoteFlag (vibrato) && !settings.slotActive[vibrato])
        return true;
    // The finite tests are needed because a zero depth times the sine of a non-finite phase is
    // NaN, not 0.
    return modulationSlotVoiceValue (settings, frame, vibrato) == 0.0 && std::isfinite (seconds) &&
           std::isfinite (settings.vibratoRateHz);
}

namespace
{

// Works out a new four-operator control step from the frame of the current sample.
void beginFourOperatorStep (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                            double sampleRate, int length, const FourOperatorParameters* reads) noexcept
{
    // Gathers what stays fixed until the next step: operator values, computing order, modulator
    // lists, depth target, unison and width mix, and output controls. The frame must hold this
    // sample's expression. Smoothing of depth and routing towards the targets stored here is left
    // to the block loop.
    FourOperatorControlStep& step = voice.fourOperatorStep;
    auto& p = frame.fourOperator;
    // Plain values are copied from the voice's stored reads. The plan is looked up in both cases
    // because the connections and outputs are not part of those reads.
    if (reads != nullptr)
    {
        std::memcpy (p.ratio, reads->ratio, sizeof (p.ratio));
        std::memcpy (p.offsetHz, reads->offsetHz, sizeof (p.offsetHz));
        std::memcpy (p.level, reads->level, sizeof (p.level));
        std::memcpy (p.modulation, reads->modulation, sizeof (p.modulation));
        readFourOperatorPlan (settings, voice, p);
    }
    else
    {
        readFourOperatorSampleParameters (settings, frame, voice, p);
    }
    for (int i = 0; i < 4; ++i)
    {
        step.ratio[i] = p.ratio[i];
        step.offsetHz[i] = p.offsetHz[i];
        step.level[i] = p.level[i];
        // The order indexes the operator arrays for every sample that follows, so it is held to
        // 0..3 before it is narrowed to a byte.
        step.order[i] = static_cast<int8_t> (std::clamp (static_cast<int> (p.order[i]), 0, 3));
        for (int m = 0; m < 4; ++m)
        {
            step.modulationTarget[i][m] = p.modulation[i][m];
            step.feedbackEdge[i][m] = p.feedbackEdge[i][m];
        }
    }
    step.carrierMask = p.carrierMask;
    step.carrierGain = carrierGain (p.carrierMask);

    // The routing smoothing has nothing left to do once another step of it
    // changes no entry.
    const double k3 =
        voice.caches.smoothing3ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
    // Both depend only on the smoothed routing, its targets, the order and
    // k3: the last step's results while those are the same bit for bit.
    const bool known = step.listsValid && voice.smoothedModulationState == 4 && step.listsK3 == k3 &&
                       std::memcmp (step.listsTarget, step.modulationTarget, sizeof (step.listsTarget)) == 0 &&
                       std::memcmp (step.listsModulation, voice.smoothedModulation, sizeof (step.listsModulation)) == 0 &&
                       std::memcmp (step.listsOrder, step.order, sizeof (step.listsOrder)) == 0;
    // Without history in the smoothed matrix the first smoothing still has to copy the targets
    // over, so the routing cannot count as settled.
    bool settled = voice.smoothedModulationState == 4;
    if (known)
    {
        settled = step.listsSettled;
    }
    else
    {
        for (int n = 0; n < 4 && settled; ++n)
            for (int m = 0; m < 4 && settled; ++m)
            {
                const double x = voice.smoothedModulation[n][m];
                // The test asks for no change at all rather than a small distance. At 48 kHz an
                // entry of 0.5 stops moving once the gap is somewhat below 1e-14, because the
                // increment then rounds away. Skipping the smoothing from there on gives the same
                // bits.
                settled = x + k3 * (step.modulationTarget[n][m] - x) == x;
            }

        // Modulator lists: an entry that is zero and stays zero is left out.
        for (int s = 0; s < 4; ++s)
        {
            // s is a place in the computing order and i the operator computed there; termSource
            // and termCount are indexed by place, not by operator.
            const int i = step.order[s];
            int count = 0;
            for (int j = 0; j < 4; ++j)
            {
                // Before the matrix has history its entries say nothing, so all four sources are
                // listed. Otherwise an entry still fading to 0 stays in the list, since dropping
                // it would cut its modulation off with a click.
                const bool current =
                    voice.smoothedModulationState == 4 ? voice.smoothedModulation[j][i] != 0.0 : true;
                if (current || step.modulationTarget[j][i] != 0.0)
                    step.termSource[s][count++] = static_cast<int8_t> (j);
            }
            step.termCount[s] = static_cast<int8_t> (count);
        }

        // Lists made without history are marked as not reusable; the next step then builds shorter
        // ones.
        step.listsValid = voice.smoothedModulationState == 4;
        step.listsK3 = k3;
        step.listsSettled = settled;
        // The comparison needs the inputs as they were when the lists were made, so these are
        // copies: the voice goes on smoothing its own matrix after this.
        std::memcpy (step.listsTarget, step.modulationTarget, sizeof (step.listsTarget));
        std::memcpy (step.listsModulation, voice.smoothedModulation, sizeof (step.listsModulation));
        std::memcpy (step.listsOrder, step.order, sizeof (step.listsOrder));
    }
    // A step of one sample means that per-note sources are moving, so the routing is smoothed on
    // every such step and the note is not treated as still.
    step.routingSettled = settled && length > 1;

    // The same depth as in buildControlFrame, but stored as a target: the smoothing has to run per
    // sample, not once per step.
    double depth = static_cast<double> (settings.modAmount) * 100.0;
    if (settings.slotHasPerNoteFlag (EngineSettings::modSlot))
        depth = settings.voiceModulatedValue (EngineSettings::modSlot, frame,
                                              settings.slotBase[EngineSettings::modSlot], depth);
    step.depthTarget = std::clamp (depth * 0.01, 0.0, 1.0) * 6.0;
    step.harmonicSolo = modulationSlotVoiceValue (settings, frame, EngineSettings::harmonicSoloSlot) * 0.01;

    // A slot value of 100 gives 36 cents to either side. Below 0.75 cents, a slot value of about
    // 2.1, the extra sub-voices are switched off.
    const double spreadCents =
        modulationSlotVoiceValue (settings, frame, EngineSettings::detuneSpreadSlot) * 0.01 * 36.0;
    step.unisonOn = spreadCents >= 0.75;
    // 36 cents give about 1.021; the side sub-voices play at the pitch times this ratio and
    // divided by it.
    step.unisonRatio =
        voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });

    // Width mix: c + a + b = 1; width 0 keeps 0.55 in the centre, width 1 puts 0.85 of one side on each channel.
    const double w = modulationSlotVoiceValue (settings, frame, EngineSettings::stereoWidthSlot) * 0.01;
    // A width of 0.5 gives c = 0.35, a = 0.4875 and b = 0.1625, which add up to 1.
    step.widthC = 0.55 - 0.4 * w;
    step.widthA = (1.0 + w) * (1.0 - step.widthC) / 2.0;
    step.widthB = (1.0 - w) * (1.0 - step.widthC) / 2.0;
    step.pwm = modulationSlotVoiceValue (settings, frame, EngineSettings::pwmSlot) * 0.01;
    step.output = voiceOutputControls (settings, voice, frame, sampleRate);
    step.countdown = length;
}

// One sample of one sub-voice on the step's lists.
inline double renderFourOperatorSubVoiceOnLists (const FourOperatorControlStep& step, const FMVoice& voice,
                                                 const FMVoiceControlFrame& frame, double (&phases)[4],
                                                 double (&previousOutputs)[4], double basePitch, int subVoice,
                                                 const double (&levels)[4], double phasePerHz) noexcept
{
    // Starts at zero because operators at level 0 are skipped below and must still read as silent
    // for those they modulate.
    double out[4] = {};
    const double* keyScales = voice.keyScaleCurrent[subVoice];
    for (int s = 0; s < 4; ++s)
    {
        const int i = step.order[s];
        // The block has already worked out the voice's current ratio for this sample; the ramps
        // move on after all sub-voices have read them.
        const double frequency = std::max (basePitch * voice.ratioCurrent[subVoice][i] + step.offsetHz[i], 0.1);
        double phase = phases[i] + frequency * phasePerHz;
        // One subtraction is enough below two turns; fmod handles larger steps. A phase of exactly
        // one turn is kept, and the vector version in renderFourOperatorRun compares in the same
        // way.
        if (phase >= 2.0 * twoPi)
            phase = std::fmod (phase, twoPi);
        else if (phase > twoPi)
            phase -= twoPi;
        phases[i] = phase;
        // The phase has moved already, so an operator that is faded in again comes back at the
        // place it would have had.
        if (levels[i] == 0.0)
            continue;

        double x = 0.0;
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            const int j = step.termSource[s][t];
            const double m = voice.smoothedModulation[j][i];
            // Feedback is not scaled by the modulation depth.
            const double amount = j == i ? keyScales[j] * m * pi : keyScales[j] * m * frame.modulationScale;
            // Amounts this small add next to nothing to the phase and would still cost a
            // multiplication or a tanh.
            if (std::abs (amount) <= 0.000001)
                continue;
            // On a feedback edge the source comes later in the order, or is the operator itself,
            // so its previous sample is read; otherwise out[j] is already done for this one.
            const double y = step.feedbackEdge[j][i] ? previousOutputs[j] : out[j];
            if (j == i)
                x += std::tanh (y * amount);
            else
                x += y * amount;
        }
        out[i] = fastSine (phase + x) * levels[i];
    }

    double carrierSum = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        // Stored after the whole loop: an operator early in the order must see the previous
        // outputs of later ones, not a mix of both samples.
        previousOutputs[i] = out[i];
        if ((step.carrierMask >> i) & 1u)
            carrierSum += out[i];
    }
    if (step.carrierMask == 0)
        return 0.0;
    return carrierSum * step.carrierGain;
}

// Whether a run of samples can be rendered operator by operator: every
// modulator an operator reads on the current sample was computed before it
// (a cycle other than an operator's own feedback needs the sample-by-sample
// order).
bool fourOperatorListsRunOperatorByOperator (const FourOperatorControlStep& step) noexcept
{
    // An operator's own feedback is allowed because its loop can carry the last output along. A
    // feedback edge between two operators would need samples of the second before its turn has
    // come.
    for (int s = 0; s < 4; ++s)
    {
        const int i = step.order[s];
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            const int j = step.termSource[s][t];
            if (j != i && step.feedbackEdge[j][i])
                return false;
        }
    }
    return true;
}

// Also the size of the stack buffers in renderFourOperatorRun, so a run must not be longer.
constexpr int longestRun = FourOperatorControlStep::longLength;

// A run of samples in which sub-voice 0 alone sounds and the expression,
// pitch, ratios, routing and modulation depth stand still: the envelopes first,
// then each operator over the whole run in computing order, then the carriers
// and the output stage. Every value is computed by the same operations as on
// the sample-by-sample path, so the output is the same.
void renderFourOperatorRun (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                            double secondsSinceStart, double sampleRate, double phasePerHz, uint8_t heard,
                            const FourOperatorParameters* reads, const FourOperatorEnvelopeShape (*shapes)[4],
                            float* left, float* right, int first, int length) noexcept
{
    // The caller has checked that the note is steady, and limits the length to the remaining
    // control and ratio steps, so step values are read once and used throughout. first is the
    // run's offset in the block, length its number of samples.
    FourOperatorControlStep& step = voice.fourOperatorStep;
    alignas (16) double envelope[4][longestRun];
    auto secondsAt = [&] (int k) {
        const int n = first + k;
        // The block's first sample uses the time passed in rather than computing it, as the block
        // loop does; the two could differ in the last bits.
        return n == 0 ? secondsSinceStart : (voice.samplesSinceStart + n) / sampleRate;
    };
    // The envelopes: a new control step where one is due, and between them the
    // ramps, each gain its own chain of additions as on the sample path.
    auto& block = voice.envelopeBlock;
    for (int k = 0; k < length;)
    {
        if (fourOperatorEnvelopesDue (voice, frame))
        {
            frame.envelopeTime = secondsAt (k);
            // The release clock counts on inside the block only while the voice is released.
            frame.releaseTime = (voice.samplesSinceRelease + (voice.released ? first + k : 0)) / sampleRate;
            advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, heard, reads, shapes);
            for (int op = 0; op < 4; ++op)
                envelope[op][k] = frame.envelopeValues[op];
            // The call has written this sample's values and moved the ramps, so the loop goes on
            // from the next sample with a countdown of 7.
            ++k;
            continue;
        }
        // Up to the end of the ramp or of the run: a countdown of 7 at k = 1 in a run of 32 ends
        // at 8. It is at least one sample, since a countdown of 0 took the branch above.
        const int end = std::min (length, k + static_cast<int> (block.countdown));
        for (int op = 0; op < 4; ++op)
        {
            // Added up step by step on purpose: current plus j times the increment would round
            // differently from the sample path.
            double current = block.current[op];
            const double increment = block.increment[op];
            // An operator that is not heard is silent in the run: its gain is
            // not read, and a resting one keeps its value.
            if (((heard >> op) & 1u) == 0 && increment == 0.0)
            {
                // The operator's row in envelope stays unwritten here, so nothing below may read
                // it. The operator loop keeps to that by skipping operators whose level is 0.
                frame.envelopeValues[op] = current;
                continue;
            }
            double* e = envelope[op];
            for (int j = k; j < end; ++j)
            {
                e[j] = current;
                current += increment;
            }
            frame.envelopeValues[op] = e[end - 1];
            // The ramp is left ready for the sample after this stretch, while the frame keeps the
            // last one used.
            block.current[op] = current;
        }
        block.countdown -= end - k;
        block.releasedSeen = frame.released;
        k = end;
    }
    // The control step has counted the run's first sample already.
    step.countdown -= length - 1;
    // The ratio countdown has not been touched for the first sample, so it loses the full length.
    // The run is no longer than that countdown, so it cannot go below 0.
    voice.ratioCountdown -= length;
    frame.harmonicSolo = step.harmonicSolo;

    alignas (16) double out[4][longestRun];
    // Stands in for the output of an operator that is silent or not computed, whose row in out
    // holds no valid numbers.
    alignas (16) static const double silence[longestRun] = {};
    bool computed[4] = {};
    bool silent[4] = {};
    const double* keyScales = voice.keyScaleCurrent[0];
    // Rounds down to an even number, 31 to 30; a last odd sample is done by the scalar loops.
    const int pairs = length & ~1;

    // The phases of the four operators, two operators to a register: each
    // lane adds and wraps as the sample path does (a phase past two turns
    // goes through fmod there and here).
    alignas (16) double phases[4][longestRun];
    {
        alignas (16) double increments[4];
        for (int i = 0; i < 4; ++i)
        {
            // Pitch, ratio and offset stand still in a run, so one increment per operator covers
            // all of it.
            const double frequency = std::max (frame.pitch * voice.ratioCurrent[0][i] + step.offsetHz[i], 0.1);
            increments[i] = frequency * phasePerHz;
        }
        const __m128d turn = _mm_set1_pd (twoPi);
        const __m128d twoTurns = _mm_set1_pd (2.0 * twoPi);
        // From a phase of at most a turn, a step of at most half a turn stays
        // below two turns, and the wrap keeps the phase at most a turn: no
        // phase of the run reaches the fmod path.
        bool belowTwoTurns = true;
        // An increment of at most half a turn means a frequency of at most half the sample rate,
        // 24 kHz at 48 kHz. If one operator fails the test, the slower loop is used for both
        // pairs.
        for (int i = 0; i < 4; ++i)
            belowTwoTurns = belowTwoTurns && voice.operatorPhases[0][i] <= twoPi && increments[i] <= pi;
        for (int half = 0; half < 2; ++half)
        {
            double* a = phases[2 * half];
            double* b = phases[2 * half + 1];
            const __m128d increment = _mm_load_pd (increments + 2 * half);
            __m128d ph = _mm_loadu_pd (voice.operatorPhases[0] + 2 * half);
            if (belowTwoTurns)
            {
                for (int k = 0; k < length; ++k)
                {
                    ph = _mm_add_pd (ph, increment);
                    // The comparison gives a mask of all ones in lanes beyond a turn; combined
                    // with the turn it subtracts one turn there and 0 in the other lane.
                    ph = _mm_sub_pd (ph, _mm_and_pd (_mm_cmpgt_pd (ph, turn), turn));
                    _mm_storel_pd (a + k, ph);
                    _mm_storeh_pd (b + k, ph);
                }
                _mm_storeu_pd (voice.operatorPhases[0] + 2 * half, ph);
                continue;
            }
            for (int k = 0; k < length; ++k)
            {
                ph = _mm_add_pd (ph, increment);
                // If one lane needs fmod, both go through the scalar code, which gives the other
                // lane the same result as the ordinary wrap.
                if (_mm_movemask_pd (_mm_cmpge_pd (ph, twoTurns)) != 0)
                {
                    alignas (16) double lanes[2];
                    _mm_store_pd (lanes, ph);
                    for (double& x : lanes)
                    {
                        if (x >= 2.0 * twoPi)
                            x = std::fmod (x, twoPi);
                        else if (x > twoPi)
                            x -= twoPi;
                    }
                    ph = _mm_load_pd (lanes);
                }
                else
                {
                    ph = _mm_sub_pd (ph, _mm_and_pd (_mm_cmpgt_pd (ph, turn), turn));
                }
                _mm_storel_pd (a + k, ph);
                _mm_storeh_pd (b + k, ph);
            }
            // The last phase goes back to the voice, where the next sample or run picks it up.
            _mm_storeu_pd (voice.operatorPhases[0] + 2 * half, ph);
        }
    }

    for (int s = 0; s < 4; ++s)
    {
        // Going by the computing order means that a modulator's whole row is finished before an
        // operator that reads it begins.
        const int i = step.order[s];
        const double soloBoost = 1.0 + frame.harmonicSolo * (i == 3 ? 1.5 : 0.3);
        const double scale = settings.fourOperatorOutputs[i] ? 1.0 : frame.modulatorLevelScale;
        const double* phase = phases[i];
        // An operator at level 0 is silent on every sample of the run.
        if (step.level[i] == 0.0)
        {
            // The sample path leaves a 0 here too. Without it, feedback would start from an old
            // output once the level comes back.
            voice.previousOutputs[0][i] = 0.0;
            silent[i] = true;
            continue;
        }
        alignas (16) double level[longestRun];
        for (int k = 0; k < length; ++k)
            level[k] = step.level[i] * envelope[i][k] * soloBoost * scale;

        // The terms that act, in list order; the own feedback reads the
        // previous sample's output through tanh.
        const double* source[4];
        double amount[4];
        bool self[4];
        bool anySelf = false;
        int terms = 0;
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            const int j = step.termSource[s][t];
            const double m = voice.smoothedModulation[j][i];
            const double a = j == i ? keyScales[j] * m * pi : keyScales[j] * m * frame.modulationScale;
            // The same threshold as on the sample path. Testing once per run is enough because the
            // amounts do not change within it.
            if (std::abs (a) <= 0.000001)
                continue;
            // For the operator's own term the row is not computed yet, so this is the silence row;
            // that term reads the carried output instead.
            source[terms] = computed[j] && !silent[j] ? out[j] : silence;
            amount[terms] = a;
            self[terms] = j == i;
            anySelf = anySelf || j == i;
            ++terms;
        }

        double* o = out[i];
        if (anySelf)
        {
            // Self-feedback needs the sample just before, so these samples depend on one another
            // and cannot be done in pairs.
            double previous = voice.previousOutputs[0][i];
            for (int k = 0; k < length; ++k)
            {
                if (level[k] == 0.0)
                {
                    o[k] = 0.0;
                    // A silent sample also clears the carried output, as the sample path does by
                    // storing 0.
                    previous = 0.0;
                    continue;
                }
                double x = 0.0;
                for (int t = 0; t < terms; ++t)
                    x += self[t] ? std::tanh (previous * amount[t]) : source[t][k] * amount[t];
                o[k] = fastSine (phase[k] + x) * level[k];
                previous = o[k];
            }
        }
        else
        {
            const __m128d zero = _mm_setzero_pd ();
            int k = 0;
            for (; k < pairs; k += 2)
            {
                // No term depends on this operator's own output here, so two neighbouring samples
                // can be worked out together, with the terms added in list order.
                __m128d x = zero;
                for (int t = 0; t < terms; ++t)
                    x = _mm_add_pd (x, _mm_mul_pd (_mm_load_pd (source[t] + k), _mm_set1_pd (amount[t])));
                const __m128d l = _mm_load_pd (level + k);
                const __m128d y = _mm_mul_pd (fastSinePair ({_mm_add_pd (_mm_load_pd (phase + k), x)}).v, l);
                // Forces an exact 0 in lanes where the level is 0, as the scalar path does,
                // whatever the sine of that lane gave.
                _mm_store_pd (o + k, _mm_andnot_pd (_mm_cmpeq_pd (l, zero), y));
            }
            for (; k < length; ++k)
            {
                double x = 0.0;
                for (int t = 0; t < terms; ++t)
                    x += source[t][k] * amount[t];
                o[k] = level[k] == 0.0 ? 0.0 : fastSine (phase[k] + x) * level[k];
            }
        }
        // The value the next sample reads as feedback, be it in another run or on the sample path.
        voice.previousOutputs[0][i] = o[length - 1];
        computed[i] = true;
    }

    const double gain = step.carrierGain;
    const double velocityGain = voice.smoothedVelocity;
    alignas (16) double input[longestRun];
    // The zero is still multiplied by the velocity gain, so a gain that is not finite gives the
    // same outcome as on the sample path.
    if (step.carrierMask == 0)
        std::fill (input, input + length, 0.0 * velocityGain * 0.5);
    else
    {
        const double* carriers[4];
        int carrierCount = 0;
        // A silent carrier is replaced by the silence row because its own row was not written.
        for (int i = 0; i < 4; ++i)
            if ((step.carrierMask >> i) & 1u)
                carriers[carrierCount++] = silent[i] ? silence : out[i];
        // Two samples to a register, each lane summing from 0 in carrier order.
        const __m128d gains = _mm_set1_pd (gain);
        const __m128d velocities = _mm_set1_pd (velocityGain);
        const __m128d halves = _mm_set1_pd (0.5);
        int k = 0;
        for (; k < pairs; k += 2)
        {
            __m128d carrierSum = _mm_setzero_pd ();
            for (int c = 0; c < carrierCount; ++c)
                carrierSum = _mm_add_pd (carrierSum, _mm_load_pd (carriers[c] + k));
            // Gain, then velocity, then one half: the order in which the sample path applies them.
            _mm_store_pd (input + k, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (carrierSum, gains), velocities), halves));
        }
        for (; k < length; ++k)
        {
            double carrierSum = 0.0;
            for (int c = 0; c < carrierCount; ++c)
                carrierSum += carriers[c][k];
            input[k] = carrierSum * gain * velocityGain * 0.5;
        }
    }
    // The start fade: the clock only grows, so a run that starts after the
    // fade has none of it.
    alignas (16) double seconds[longestRun];
    // The negated comparison makes a NaN time count as fading. At 48 kHz the fade covers the first
    // 96 samples.
    const bool fading = !(secondsAt (0) >= 0.002);
    if (fading)
        for (int k = 0; k < length; ++k)
            seconds[k] = secondsAt (k);
    // Both channels receive the same input in a run because no side sub-voice sounds, so the mono
    // renderer takes it once. Otherwise the output stage runs sample by sample for left and right.
    if (voiceOutputStatesMono (voice))
        renderVoiceOutputMonoRun (step.output, voice, fading ? seconds : nullptr, input, left + first, right + first,
                                  length);
    else
        for (int k = 0; k < length; ++k)
            renderVoiceOutputSample (step.output, voice, fading ? seconds[k] : secondsAt (k), input[k], input[k],
                                     left[first + k], right[first + k]);
    // The side sub-voices were not rendered, so they have to take over the phases of sub-voice 0
    // before they are next heard.
    step.subVoicesFollow = true;
}
} // namespace

// samplesSinceStart and samplesSinceRelease are taken as the counts at the start of the block,
// with n added to them here. Control steps and ramps carry over from one block to the next through
// the voice, so a block may end in the middle of one.
void renderFourOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float* left, float* right, int numSamples) noexcept
{
    FourOperatorControlStep& step = voice.fourOperatorStep;
    const double phasePerHz = twoPi / sampleRate;
    const double k3 =
        voice.caches.smoothing3ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });
    const double k8 =
        voice.caches.smoothing8ms.get ({sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.008 * sampleRate)); });
    FMVoiceControlFrame frame;
    auto& p = frame.fourOperator;
    // The frame is new in each block while the control step may still be running, so its ratios
    // are put back; a ratio step that falls due before the next control step reads them.
    for (int i = 0; i < 4; ++i)
        p.ratio[i] = step.ratio[i];
    // The operator and routing values, read once while no per-note source moves them.
    const FourOperatorParameters* reads =
        fourOperatorReadsArePlain (settings, voice) ? &voice.fourOperatorReads.values : nullptr;
    // Their envelope shapes, made with the release scale the frame takes below.
    const FourOperatorEnvelopeShape(*shapes)[4] = reads != nullptr ? &voice.fourOperatorReads.shapes : nullptr;
    // Called just where a ratio step is due, since nothing else uses these three groups.
    auto readPitchParameters = [&] {
        if (reads == nullptr)
        {
            readFourOperatorPitchParameters (settings, frame, p);
            return;
        }
        std::memcpy (p.detuneCents, reads->detuneCents, sizeof (p.detuneCents));
        std::memcpy (p.drift, reads->drift, sizeof (p.drift));
        std::memcpy (p.keyTrack, reads->keyTrack, sizeof (p.keyTrack));
    };

    // While the expression, glide, bends, velocity and modulation depth stand
    // still (a sample that smoothed them changed none of them, and no vibrato
    // moves the pitch), the next samples keep the frame's values.
    bool steady = false;
    // While every sub-voice's ratio and key scale increment is zero, moving them
    // changes nothing (they are positive, and adding zero keeps them).
    auto ratiosStandStill = [&voice] {
        const __m128d zero = _mm_setzero_pd ();
        __m128d moving = zero;
        for (int j = 0; j < FMVoice::unisonSubVoices * 4; j += 2)
        {
            // Collects the lanes that differ from zero; no bit left at the end means that nothing
            // moves. NaN differs from zero too and therefore counts as moving.
            moving = _mm_or_pd (moving, _mm_cmpneq_pd (_mm_loadu_pd (&voice.ratioIncrement[0][0] + j), zero));
            moving = _mm_or_pd (moving, _mm_cmpneq_pd (_mm_loadu_pd (&voice.keyScaleIncrement[0][0] + j), zero));
        }
        return _mm_movemask_pd (moving) == 0;
    };
    // The increments may come from a ratio step of the previous block, so they are looked at once
    // before the first sample.
    bool ratiosStill = ratiosStandStill ();
    for (int n = 0; n < numSamples; ++n)
    {
        const double t = n == 0 ? secondsSinceStart : (voice.samplesSinceStart + n) / sampleRate;
        const double releasedSamples = voice.samplesSinceRelease + (voice.released ? n : 0);

        // The control frame, as buildControlFrame makes it.
        const bool wasSteady = steady;
        // Taken before the smoothing so that the comparison further down can tell whether this
        // sample still moved any of the six.
        const double before[] = {voice.pressure,  voice.slide,    voice.pan,
                                 voice.frequency, voice.noteBend, voice.smoothedVelocity};
        if (!steady)
        {
            // On a steady sample this part is skipped and the frame keeps its values from the
            // sample before, which the same calculation would give again.
            FMVoice::updateExpressionInto (settings, voice, t, sampleRate, frame);
            frame.releaseScale = settings.releaseScale;
            const double glide = settings.glideEnabled ? glideCoefficient (settings, voice, sampleRate) : 0.0;
            voice.frequency = (voice.frequency - voice.targetFrequency) * glide + voice.targetFrequency;
            voice.noteBend += (voice.noteBendTarget - voice.noteBend) * 0.0015;
            frame.pitch = voice.frequency * frame.pitchMultiplier * noteBendFactor (voice);
            voice.smoothedVelocity += k8 * (voice.velocity - voice.smoothedVelocity);
            frame.smoothedVelocity = voice.smoothedVelocity;
            frame.modulatorLevelScale = 1.0 + 0.6 * (voice.smoothedVelocity - 0.7);
        }
        // The clocks run on even in a still note, because a new envelope block reads its position
        // from them.
        frame.envelopeTime = t;
        frame.releaseTime = releasedSamples / sampleRate;

        // A changed note, velocity or routing starts a step at once instead of waiting for the
        // countdown.
        if (step.countdown <= 0 || voice.note != step.noteSeen || voice.velocity != step.velocitySeen ||
            settings.routingSignature != step.routingSeen)
        {
            step.noteSeen = voice.note;
            step.velocitySeen = voice.velocity;
            step.routingSeen = settings.routingSignature;
            // Moving per-note sources need fresh values on each sample; otherwise a step lasts the
            // full length.
            const int length = perNoteControlsMoving (settings, voice) ? 1 : FourOperatorControlStep::longLength;
            beginFourOperatorStep (settings, voice, frame, sampleRate, length, reads);
            for (int i = 0; i < 4; ++i)
                p.ratio[i] = step.ratio[i];
            // The new step may move the modulation depth or the routing; one
            // that leaves both where they are keeps a still note still.
            const double m = voice.modulationScaleState;
            // The depth must be set, that is not negative, and one more smoothing step towards the
            // new target must leave it exactly as it is.
            steady = steady && step.routingSettled && m >= 0.0 && m + k3 * (step.depthTarget - m) == m;
        }
        step.countdown -= 1;
        frame.harmonicSolo = step.harmonicSolo;
        double& modulationScale = voice.modulationScaleState;
        if (!steady)
        {
            const double depthBefore = modulationScale;
            if (modulationScale < 0.0)
                modulationScale = step.depthTarget;
            else
                modulationScale += k3 * (step.depthTarget - modulationScale);
            frame.modulationScale = modulationScale;

            // When the sample began as steady, the expression update was skipped and before and
            // after would agree without proving anything. The note then waits for the next sample,
            // which does the full update, to be judged again.
            if (!wasSteady)
            {
                const double after[] = {voice.pressure,  voice.slide,    voice.pan,
                                        voice.frequency, voice.noteBend, voice.smoothedVelocity};
                // All must hold: routing and depth at rest, no vibrato, and none of the six
                // smoothed values changed. Comparing for equality rather than closeness is what
                // lets later samples reuse the frame.
                steady = step.routingSettled && depthBefore == modulationScale && vibratoStandsStill (settings, frame, t);
                for (std::size_t k = 0; k < std::size (before) && steady; ++k)
                    steady = before[k] == after[k];
            }
        }

        if (!step.routingSettled)
        {
            if (voice.smoothedModulationState != 4)
            {
                // A first pass takes the targets directly; fading in from an old matrix would let
                // another sound's routing through.
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        voice.smoothedModulation[a][b] = step.modulationTarget[a][b];
            }
            else
            {
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        voice.smoothedModulation[a][b] +=
                            k3 * (step.modulationTarget[a][b] - voice.smoothedModulation[a][b]);
            }
            voice.smoothedModulationState = 4;
        }

        // A still note: a ratio step that is due is worked out as below, and
        // this sample and the next ones go in a run.
        if (steady && voice.ratioCountdown <= 0 && step.routingSettled && ratiosStill && !step.unisonOn &&
            voice.unisonRamp == 0.0 && !(step.pwm > 0.0))
        {
            const double r = step.unisonRatio;
            const double pitches[3] = {frame.pitch, frame.pitch * r, frame.pitch / r};
            readPitchParameters ();
            // Done ahead of the run test because the run length is limited by the ratio countdown,
            // which is 0 at this point and would leave no samples.
            beginSubVoiceRatioStep (voice, p, t, pitches);
            ratiosStill = ratiosStandStill ();
        }
        if (steady && step.routingSettled && ratiosStill && !step.unisonOn && voice.unisonRamp == 0.0 &&
            !(step.pwm > 0.0) && voice.note == step.noteSeen && voice.velocity == step.velocitySeen &&
            settings.routingSignature == step.routingSeen)
        {
            // The remaining control step counts one more, since this sample is already deducted:
            // with 20 left on it, 12 on the ratio countdown and 40 samples in the block, the run
            // gets 12.
            const int length =
                std::min ({numSamples - n, static_cast<int> (step.countdown) + 1, static_cast<int> (voice.ratioCountdown),
                           longestRun});
            if (length >= 2 && fourOperatorListsRunOperatorByOperator (step))
            {
                // The same mask as on the sample path below, so both treat the skipped envelopes
                // alike.
                uint8_t heard = 1;
                for (int i = 1; i < 4; ++i)
                    if (step.level[i] != 0.0)
                        heard = static_cast<uint8_t> (heard | (1u << i));
                renderFourOperatorRun (settings, voice, frame, secondsSinceStart, sampleRate, phasePerHz, heard, reads,
                                       shapes, left, right, n, length);
                // The loop's own increment adds the last sample of the run.
                n += length - 1;
                continue;
            }
        }

        // The envelope and pitch values are read only on the samples that compute
        // a new control step from them.
        // An operator at level 0 is silent whatever its envelope; operator 1's
        // envelope also shapes the pulse.
        uint8_t heard = 1;
        for (int i = 1; i < 4; ++i)
            if (step.level[i] != 0.0)
                heard = static_cast<uint8_t> (heard | (1u << i));
        advanceFourOperatorEnvelopesOnRamp (settings, voice, frame, sampleRate, heard, reads, shapes);

        // After unison is switched off the ramp is still above 0 for 2 ms, and extraOn keeps the
        // side sub-voices sounding until it is done.
        unisonRampStep (voice.unisonRamp, step.unisonOn, sampleRate);
        const bool extraOn = step.unisonOn || voice.unisonRamp > 0.0;
        const double r = step.unisonRatio;
        const double pitches[3] = {frame.pitch, frame.pitch * r, frame.pitch / r};
        // frame.fourOperator holds detune, drift and key tracking for beginSubVoiceRatioStep, so
        // they are refreshed right before it.
        if (voice.ratioCountdown <= 0)
            readPitchParameters ();
        // A new ratio step; its move to the next sample comes after the
        // sub-voices, which read the voice's current values.
        if (voice.ratioCountdown <= 0)
        {
            beginSubVoiceRatioStep (voice, p, t, pitches);
            ratiosStill = ratiosStandStill ();
        }

        double levels[4];
        for (int i = 0; i < 4; ++i)
        {
            const double soloBoost = 1.0 + frame.harmonicSolo * (i == 3 ? 1.5 : 0.3);
            // Worked out once per sample and shared by the sub-voices, which differ in pitch,
            // phase and key scale but not in level.
            levels[i] = step.level[i] * frame.envelopeValues[i] * soloBoost *
                        (settings.fourOperatorOutputs[i] ? 1.0 : frame.modulatorLevelScale);
        }

        // True on the first sample on which the side sub-voices sound. Taking over the phases
        // there keeps the onset from jumping.
        if (extraOn && step.subVoicesFollow)
        {
            // Idle sub-voices follow sub-voice 0 so that they start in phase.
            for (int s = 1; s < FMVoice::unisonSubVoices; ++s)
                for (int i = 0; i < 4; ++i)
                {
                    voice.operatorPhases[s][i] = voice.operatorPhases[0][i];
                    voice.previousOutputs[s][i] = voice.previousOutputs[0][i];
                }
        }
        // While the side sub-voices sound they keep phases of their own, so copying has to stop
        // until they are idle again.
        step.subVoicesFollow = !extraOn;

        const double out0 = renderFourOperatorSubVoiceOnLists (step, voice, frame, voice.operatorPhases[0],
                                                               voice.previousOutputs[0], pitches[0], 0, levels,
                                                               phasePerHz);
        double l = out0;
        double rr = out0;
        if (extraOn)
        {
            const double out1 = renderFourOperatorSubVoiceOnLists (step, voice, frame, voice.operatorPhases[1],
                                                                   voice.previousOutputs[1], pitches[1], 1, levels,
                                                                   phasePerHz);
            const double out2 = renderFourOperatorSubVoiceOnLists (step, voice, frame, voice.operatorPhases[2],
                                                                   voice.previousOutputs[2], pitches[2], 2, levels,
                                                                   phasePerHz);
            const double a = step.widthA, b = step.widthB, c = step.widthC;
            const double ramp = voice.unisonRamp;
            // At ramp 0 this is out0 and at ramp 1 the full mix. The weights a and b change places
            // between the channels, so sub-voice 1 leans left and sub-voice 2 right.
            l = out0 + (a * out1 + c * out0 + b * out2 - out0) * ramp;
            rr = out0 + (a * out2 + c * out0 + b * out1 - out0) * ramp;
        }
        // The ratio interpolation moves on after the sample, as in updateSubVoiceRatios.
        if (!ratiosStill)
            for (int s = 0; s < FMVoice::unisonSubVoices; ++s)
                for (int i = 0; i < 4; ++i)
                {
                    voice.ratioCurrent[s][i] += voice.ratioIncrement[s][i];
                    voice.keyScaleCurrent[s][i] += voice.keyScaleIncrement[s][i];
                }
        // Counted for every sample on this path, even when the ramps stand still, so that the next
        // ratio step comes on time.
        voice.ratioCountdown -= 1;

        if (step.pwm > 0.0)
        {
            // Cycles per sample of the operator with index 0: ratio 2 at 440 Hz and 48 kHz gives
            // about 0.018. The pulse shares that operator's phase and envelope.
            const double dt = step.ratio[0] * frame.pitch / sampleRate;
            // The slot sets both the width and the level: at 1 the width is 0.2 and the gain 0.15,
            // at 0.5 they are 0.35 and 0.075.
            const double pulse = polyBlepPulse (voice.operatorPhases[0][0], dt, 0.5 - 0.3 * step.pwm) * step.pwm *
                                 0.15 * frame.envelopeValues[0];
            l += pulse;
            rr += pulse;
        }

        // Velocity gain and one half are applied to the pulse as well, since it was added before.
        renderVoiceOutputSample (step.output, voice, t, l * voice.smoothedVelocity * 0.5,
                                 rr * voice.smoothedVelocity * 0.5, left[n], right[n]);
    }

    // Idle sub-voices are brought along with sub-voice 0 once per block.
    if (step.subVoicesFollow)
        for (int s = 1; s < FMVoice::unisonSubVoices; ++s)
            for (int i = 0; i < 4; ++i)
            {
                // The next block may be the one that needs these phases, and subVoicesFollow stays
                // set, so the copy at the start of unison still happens.
                voice.operatorPhases[s][i] = voice.operatorPhases[0][i];
                voice.previousOutputs[s][i] = voice.previousOutputs[0][i];
            }
}
} // namespace kelvo
