/*
 * Renders a six-operator FM voice to stereo, block by block. Slow work (envelope gains, frequency
 * factors, routing lists, smoothing targets) is done ahead by beginStep for a control step of one
 * or longLength samples, and renderSixOperatorBlock then plays the step. It goes sample by sample
 * through renderSubVoice while controls move, and hands the rest of the step to
 * renderSixOperatorRun once they stand still. Both paths share the phases, previous outputs,
 * feedback history and step in the voice and must produce identical results, so a change to the
 * arithmetic of one belongs in the other too.
 */
#include "fm/SixOperatorEngine.h"

#include "engine/EngineSettings.h"
#include "fm/FMSixOperatorRecipes.h"
#include "fm/FMVoice.h"
#include "fm/FastSine.h"
#include "fm/FourOperatorEngine.h"
#include "fm/SixOperatorOutputRun.h"
#include "fm/TwoOperatorPairs.h"
#include "fm/VoiceOutputStage.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// Phase deviation in radians at full modulation depth. Twice this value is also the limit from
// which a phase is wrapped by fmod instead of one subtraction.
constexpr double fourPi = 2.0 * twoPi;
constexpr int subVoices = FMVoice::unisonSubVoices;
// Envelope and output levels at or below this are silent.
constexpr double silenceDecibels = -95.0;
// Per-sample coefficient of the per-note bend smoothing (as in the control frame).
constexpr double bendSmoothing = 0.0015;

double decibelsToGain (double decibels) noexcept
{
    // Returns an exact 0 at the threshold and below, which the renderers test for to skip an
    // operator. For example, -20 dB gives 0.1 and -95 dB gives 0.
    return decibels > silenceDecibels ? std::pow (10.0, decibels / 20.0) : 0.0;
}

void resetSixOperatorState (FMVoice& voice) noexcept
{
    // All sub-voices are cleared, including the idle ones, so a spread that starts later finds
    // nothing of the previous note. The result caches need no reset because they compare their
    // inputs on each call.
    for (int s = 0; s < subVoices; ++s)
    {
        for (int i = 0; i < 6; ++i)
        {
            voice.sixOperatorPhases[s][i] = 0.0;
            voice.sixOperatorPreviousOutputs[s][i] = 0.0;
        }
        voice.feedbackHistory[s][0] = voice.feedbackHistory[s][1] = 0.0;
    }
    for (int i = 0; i < 6; ++i)
    {
        voice.sixOperatorEnvelopes[i].reset ();
        voice.outputLevelDecibelsAtStart[i] = 0.0;
        voice.scalingDecibelsAtStart[i] = 0.0;
    }
    voice.sixOperatorStep = SixOperatorControlStep{};
}

// The operator's output level in dB after its velocity sensitivity.
double velocityLevelDecibels (double outputLevel, double sensitivity, double velocity) noexcept
{
    return outputLevelDecibels (velocityScaledLevel (outputLevel, sensitivity, velocity));
}
} // namespace

SixOperatorValues readSixOperatorValues (const EngineSettings& settings, int op,
                                         const FMVoiceControlFrame& expression) noexcept
{
    // Starts from the transferred values, so fields not overwritten below, such as outputLevel and
    // fixed, stay the same for all notes. beginStep relies on this when it compares outputLevel
    // with the per-note output level.
    SixOperatorValues v = settings.sixOperatorValues[op];
    const SixOperatorModulation& m = settings.sixOperatorModulation[op];
    if (!m.perNote)
        return v;

    v.ratio = operatorParameterVoiceValue (m.ratio, expression);
    v.detune = operatorParameterVoiceValue (m.detune, expression);
    v.rateScaling = operatorParameterVoiceValue (m.rateScaling, expression);
    v.breakPoint = operatorParameterVoiceValue (m.breakPoint, expression);
    v.rightDepth = operatorParameterVoiceValue (m.rightDepth, expression);
    v.leftDepth = operatorParameterVoiceValue (m.leftDepth, expression);
    v.fixedHz = operatorParameterVoiceValue (m.fixedHz, expression);
    for (int k = 0; k < 4; ++k)
    {
        v.rate[k] = operatorParameterVoiceValue (m.rate[k], expression);
        v.level[k] = operatorParameterVoiceValue (m.level[k], expression);
    }
    return v;
}

namespace
{
// The routing of the step as lists of modulators per operator, in computing order.
void prepareRouting (const EngineSettings& settings, const FMVoiceControlFrame& expression,
                     SixOperatorControlStep& step) noexcept
{
    // A fixed algorithm's lists depend only on its number and feedback step.
    const int32_t key = settings.sixOperatorCustom
                            ? -1
                            : std::clamp (static_cast<int> (settings.sixOperatorAlgorithmNumber), 1, 32) * 8 +
                                  std::clamp (static_cast<int> (settings.sixOperatorFeedbackLevel), 0, 7);
    // Algorithm 5 with feedback 7 gives key 5 * 8 + 7 = 47, and keys of fixed algorithms run from
    // 8 to 263 without collisions. A custom routing has key -1 and is rebuilt at each step,
    // because its amounts can change without any number here changing.
    if (key >= 0 && key == step.routingKey)
        return;
    step.routingKey = key;

    SixOperatorPlan custom;
    const SixOperatorPlan* plan = nullptr;
    if (settings.sixOperatorCustom)
    {
        custom = settings.sixOperatorPlan;
        // Percent becomes a factor: 50 gives 0.5 between two operators, which modulationScale
        // later turns into radians, but pi on the diagonal, which is not scaled again. Just the
        // amounts are replaced; the computing order and the feedback edges remain those of the
        // transferred plan.
        if (settings.sixOperatorRoutingPerNote)
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 6; ++c)
                    custom.modulation[r][c] =
                        operatorParameterVoiceValue (settings.sixOperatorRoutingValues[r][c], expression) * 0.01 *
                        (r == c ? twoPi : 1.0);
        plan = &custom;
        // A custom routing expresses self-modulation through the diagonal of its matrix, so the
        // averaged two-sample feedback is switched off. With -1 the history is neither read nor
        // written.
        step.feedbackOperator = -1;
        step.feedbackScale = 0.0;
    }
    else
    {
        const SixOperatorRecipe& recipe = sixOperatorRecipe (settings.sixOperatorAlgorithmNumber);
        plan = &recipe.plan;
        step.feedbackOperator = recipe.feedbackOperator;
        // Level 0 needs its own case, since the formula would still give twoPi / 128. Level 5
        // gives twoPi / 4 and level 7 the full twoPi.
        const int feedback = std::clamp (static_cast<int> (settings.sixOperatorFeedbackLevel), 0, 7);
        // twoPi * 2^(feedback - 7): halving by a power of two is exact.
        step.feedbackScale = feedback == 0 ? 0.0 : twoPi / static_cast<double> (1u << (7 - feedback));
    }

    // The term lists are indexed by position s in the computing order, not by operator number,
    // while termSource and order hold operator numbers. Each list has room for all six sources,
    // the operator itself included.
    for (int s = 0; s < 6; ++s)
    {
        const int i = std::clamp (static_cast<int> (plan->order[s]), 0, 5);
        step.order[s] = static_cast<int8_t> (i);
        int count = 0;
        for (int j = 0; j < 6; ++j)
        {
            const double amount = plan->modulation[j][i];
            // The absolute value keeps negative amounts, which invert the modulator. Entries this
            // close to zero are dropped so that the inner loops of the renderers run over real
            // connections.
            if (std::abs (amount) <= 0.000001)
                continue;
            // A feedback edge reads the source's output of the previous sample, the other edges
            // that of the current one. A term marked as self passes through tanh in the renderers
            // and does not follow the modulation depth.
            step.termSource[s][count] = static_cast<int8_t> (j);
            step.termPrevious[s][count] = plan->feedbackEdge[j][i];
            step.termSelf[s][count] = j == i && plan->selfModulation[i];
            step.termAmount[s][count] = amount;
            ++count;
        }
        step.termCount[s] = static_cast<int8_t> (count);
    }
    // The value 6 marks an operator missing from the order; it lies beyond each position, so a
    // term that reads such an operator fails the test below. The downward walk leaves the first
    // position of an operator that appears twice, which makes its later position mismatch.
    int position[6] = {6, 6, 6, 6, 6, 6};
    for (int s = 5; s >= 0; --s)
        position[step.order[s]] = s;
    step.operatorsInRuns = true;
    for (int s = 0; s < 6; ++s)
    {
        // An operator that appears twice in the order runs sample by sample.
        if (position[step.order[s]] != s)
            step.operatorsInRuns = false;
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            // A run finishes one operator for all its samples before starting the next. A
            // current-sample source must therefore come earlier in the order, and a
            // previous-sample source earlier or at the same place. With order 5, 4, 3, 2, 1, 0 and
            // feedback from 0 to 5, position[0] is 5 while s is 0, so the routing is rendered
            // sample by sample.
            const int j = step.termSource[s][t];
            if (!(step.termPrevious[s][t] ? position[j] <= s : position[j] < s))
                step.operatorsInRuns = false;
        }
    }
    // Unpacks the mask once per routing so that the renderers loop over carriers alone: 0x05 gives
    // carriers 0 and 2 and a count of 2.
    step.carrierMask = plan->carrierMask;
    step.carrierCount = 0;
    for (int i = 0; i < 6; ++i)
        if ((plan->carrierMask >> i) & 1u)
            step.carriers[step.carrierCount++] = static_cast<int8_t> (i);
}

// One sample of one sub-voice; returns the carrier sum (not divided by the
// number of carriers).
inline double renderSubVoice (const SixOperatorControlStep& step, double (&phases)[6], double (&previousOutputs)[6],
                              double (&history)[2], const double (&increments)[6], const double (&amplitudes)[6],
                              double modulationScale) noexcept
{
    // Zeroed because an operator with amplitude 0 is skipped below; its modulation targets, the
    // carrier sum and the next sample's feedback then read 0 instead of an old value.
    double out[6] = {};
    const int f = step.feedbackOperator;
    for (int s = 0; s < 6; ++s)
    {
        const int i = step.order[s];
        double phase = phases[i] + increments[i];
        // One subtraction covers the ordinary case, such as 3 pi to pi, and fmod covers large
        // jumps, such as 9 pi to pi. The comparison is strict, so a phase of exactly 2 pi stays.
        // renderSubVoiceRun uses the same limits and has to keep doing so to match bit for bit.
        if (phase >= 2.0 * fourPi)
            phase = std::fmod (phase, twoPi);
        else if (phase > twoPi)
            phase -= twoPi;
        phases[i] = phase;

        const double amplitude = amplitudes[i];
        // The phase has already been advanced and stored, so a silent operator keeps running and
        // comes back at the right place in its cycle.
        if (amplitude == 0.0)
            continue;

        // The feedback operator is modulated by the average of its last two
        // outputs, which keeps strong feedback from chattering.
        double x = (i == f && step.feedbackScale != 0.0) ? (history[0] + history[1]) / 2.0 * step.feedbackScale : 0.0;
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            const int j = step.termSource[s][t];
            const double y = step.termPrevious[s][t] ? previousOutputs[j] : out[j];
            // The tanh bounds a self term to one radian either way however large its amount is,
            // which keeps the loop from running away. Terms from other operators are scaled by the
            // smoothed modulation depth instead.
            if (step.termSelf[s][t])
                x += std::tanh (y * step.termAmount[s][t]);
            else
                x += y * step.termAmount[s][t] * modulationScale;
        }
        out[i] = fastSine (phase + x) * amplitude;
    }

    double carrierSum = 0.0;
    for (int c = 0; c < step.carrierCount; ++c)
        carrierSum += out[step.carriers[c]];
    // Stored after the whole order has been computed, because feedback edges in the loop above
    // still need the outputs of the sample before.
    for (int i = 0; i < 6; ++i)
        previousOutputs[i] = out[i];
    if (f >= 0)
    {
        // The older entry has to be moved first, or both would hold the new output and the average
        // over two samples would be lost. A silent feedback operator shifts in 0.
        history[1] = history[0];
        history[0] = out[f];
    }
    return carrierSum;
}

// A run stays inside one control step, and its length is limited by the step's countdown, so
// buffers of longLength samples are enough.
constexpr int runLimit = SixOperatorControlStep::longLength;

// What the samples of a run inside one control step share: per sample the
// operators' amplitudes and the modulation scale; an operator silent in every
// sample of the run is marked.
struct SixOperatorRunInputs
{
    // The rows lie runLimit doubles apart, so the alignment of the array reaches each row just
    // when runLimit is even. The aligned pair loads and stores in renderSubVoiceRun depend on that
    // for this array and for their local ones.
    alignas (16) double amplitudes[6][runLimit];
    alignas (16) double modulation[runLimit];
    // The amplitudes of an operator marked silent are not filled in, so this flag must be tested
    // before they are read.
    bool silent[6];
    int length;
};

// renderSubVoice over a run of samples, one operator after the other in
// computing order (the routing must allow it: operatorsInRuns). Each sample
// gets the same arithmetic in the same order as renderSubVoice gives it, so the
// results are the same; the sines of an operator that does not feed itself run
// two samples at a time. carrierSums receives the carrier sum of each sample,
// phasesOfFirst (when not null) the phase of the first operator.
void renderSubVoiceRun (const SixOperatorControlStep& step, double (&phases)[6], double (&previousOutputs)[6],
                        double (&history)[2], const double (&increments)[6], const SixOperatorRunInputs& in,
                        double* carrierSums, double* phasesOfFirst) noexcept
{
    // Must be at least 1, because the end of the function reads out[i][length - 1], and at most
    // runLimit.
    const int length = in.length;
    alignas (16) double out[6][runLimit];
    alignas (16) double allPhases[6][runLimit];
    alignas (16) double x[runLimit];
    const int f = step.feedbackOperator;

    // The phases of every operator first. While every increment lies in
    // (0, 2 pi] and every phase is at most 2 pi, a phase never needs more than
    // one turn taken off, and two operators move side by side.
    bool oneTurn = true;
    for (int i = 0; i < 6; ++i)
        oneTurn = oneTurn && increments[i] > 0.0 && increments[i] <= twoPi && phases[i] <= twoPi;
#if defined(__SSE2__)
    if (oneTurn)
    {
        // Operators move in pairs 0 and 1, 2 and 3, 4 and 5, the even one in the lower lane. This
        // works regardless of the computing order, because phases do not depend on modulation.
        const PairConstants& c = pairConstants;
        for (int i = 0; i < 6; i += 2)
        {
            __m128d p = _mm_set_pd (phases[i + 1], phases[i]);
            const __m128d increment = _mm_set_pd (increments[i + 1], increments[i]);
            for (int k = 0; k < length; ++k)
            {
                p = _mm_add_pd (p, increment);
                // The comparison gives a mask of all ones or all zeros per lane, so the AND yields
                // either minus 2 pi or 0. A lane at 3 pi becomes pi while its neighbour at pi
                // stays, without a branch.
                p = _mm_add_pd (p, _mm_and_pd (_mm_cmpgt_pd (p, c.twoPi), c.minusTwoPi));
                _mm_storel_pd (allPhases[i] + k, p);
                _mm_storeh_pd (allPhases[i + 1] + k, p);
            }
            phases[i] = _mm_cvtsd_f64 (p);
            phases[i + 1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p));
        }
    }
    else
#endif
    {
        for (int i = 0; i < 6; ++i)
        {
            double p = phases[i];
            const double increment = increments[i];
            for (int k = 0; k < length; ++k)
            {
                p += increment;
                // Taken for zero, negative or very large increments, or for a phase still above 2
                // pi, and for all input where SSE2 is not available. Limits and order of tests
                // match renderSubVoice.
                if (p >= 2.0 * fourPi)
                    p = std::fmod (p, twoPi);
                else if (p > twoPi)
                    p -= twoPi;
                allPhases[i][k] = p;
            }
            phases[i] = p;
        }
    }
    // These are the phases after each sample's advance, the same ones the single-sample path finds
    // in sixOperatorPhases[0][0] after renderSubVoice. The pulse is built from them.
    if (phasesOfFirst != nullptr)
        std::copy (allPhases[0], allPhases[0] + length, phasesOfFirst);

    for (int s = 0; s < 6; ++s)
    {
        const int i = step.order[s];
        const double* phase = allPhases[i];

        double* o = out[i];
        if (in.silent[i])
        {
            // The zeros have to be written even though nothing is heard: a previous-sample term
            // reads out[j][k - 1] without checking the silent flag, and previousOutputs takes the
            // last sample at the end.
            std::fill (o, o + length, 0.0);
            continue;
        }
        const double* amplitude = in.amplitudes[i];
        const bool feedback = i == f && step.feedbackScale != 0.0;
        bool recurrent = feedback;
        // A self term makes each sample depend on the one before, which rules out two samples at a
        // time. Terms from the previous sample of another operator do not, because that operator's
        // whole run is already in out.
        for (int t = 0; t < step.termCount[s]; ++t)
            recurrent = recurrent || (step.termPrevious[s][t] && step.termSource[s][t] == i);

        if (recurrent)
        {
            // The operator reads its own earlier outputs: sample by sample.
            double h0 = history[0], h1 = history[1];
            // Works on copies because the voice's own history and previousOutputs are updated from
            // out after all operators are done. Writing them here would disturb operators that
            // still need the values from before the run.
            double own = previousOutputs[i];
            for (int k = 0; k < length; ++k)
            {
                double value = 0.0;
                const double a = amplitude[k];
                // An amplitude of 0 makes the value an exact 0 and shifts it through own, h0 and
                // h1, as renderSubVoice does with a skipped operator.
                if (a != 0.0)
                {
                    double sum = feedback ? (h0 + h1) / 2.0 * step.feedbackScale : 0.0;
                    for (int t = 0; t < step.termCount[s]; ++t)
                    {
                        const int j = step.termSource[s][t];
                        // Four sources in order of test: the current sample of an operator already
                        // rendered, this operator's last output, the output carried over from
                        // before the run at k = 0, and otherwise the sample before within the run.
                        const double y = !step.termPrevious[s][t] ? out[j][k]
                                         : j == i                 ? own
                                         : k == 0                 ? previousOutputs[j]
                                                                  : out[j][k - 1];
                        if (step.termSelf[s][t])
                            sum += std::tanh (y * step.termAmount[s][t]);
                        else
                            sum += y * step.termAmount[s][t] * in.modulation[k];
                    }
                    value = fastSine (phase[k] + sum) * a;
                }
                o[k] = value;
                own = value;
                h1 = h0;
                h0 = value;
            }
            continue;
        }

        // The modulators' terms of every sample, then the sines. A modulator
        // silent in the whole run adds nothing: a sum that starts at +0 never
        // becomes -0, so leaving out a zero term changes no bit.
        std::fill (x, x + length, 0.0);
        for (int t = 0; t < step.termCount[s]; ++t)
        {
            // Terms are added in list order for each sample and multiplied in the same sequence as
            // in renderSubVoice. Regrouping the products or swapping terms would change the
            // rounding and break the match between the two paths.
            const int j = step.termSource[s][t];
            const double amount = step.termAmount[s][t];
            if (step.termPrevious[s][t])
            {
                // The first sample reads what was left from before the run. A modulator silent
                // during this run may still have a last output other than 0, which is why this
                // branch does not skip silent sources. No tanh is needed here, since self terms
                // read the previous sample and have gone through the recurrent branch.
                x[0] += previousOutputs[j] * amount * in.modulation[0];
                for (int k = 1; k < length; ++k)
                    x[k] += out[j][k - 1] * amount * in.modulation[k];
            }
            else if (!in.silent[j])
            {
                for (int k = 0; k < length; ++k)
                    x[k] += out[j][k] * amount * in.modulation[k];
            }
        }
        int k = 0;
#if defined(__SSE2__)
        for (; k + 1 < length; k += 2)
        {
            const __m128d a = _mm_load_pd (amplitude + k);
            const DoublePair y = fastSinePair ({_mm_add_pd (_mm_load_pd (phase + k), _mm_load_pd (x + k))});
            // A lane whose amplitude is 0 stays +0, as a skipped operator does.
            _mm_store_pd (o + k, _mm_and_pd (_mm_cmpneq_pd (a, _mm_setzero_pd ()), _mm_mul_pd (y.v, a)));
        }
#endif
        // Takes the odd sample left over by the pairs, such as sample 6 of a run of 7, or the
        // whole run without SSE2.
        for (; k < length; ++k)
            o[k] = amplitude[k] == 0.0 ? 0.0 : fastSine (phase[k] + x[k]) * amplitude[k];
    }

    std::fill (carrierSums, carrierSums + length, 0.0);
    for (int c = 0; c < step.carrierCount; ++c)
    {
        const int j = step.carriers[c];
        if (in.silent[j])
            continue;
        for (int k = 0; k < length; ++k)
            carrierSums[k] += out[j][k];
    }
    // Done after the operator loop, because the samples at k = 0 there still read the outputs from
    // before the run.
    for (int i = 0; i < 6; ++i)
        previousOutputs[i] = out[i][length - 1];
    if (f >= 0)
    {
        // A run of one sample moves the old newest entry back, as the per-sample shift does.
        // Longer runs have both entries in their own output. history[1] comes first, since it may
        // need history[0] before that is overwritten.
        history[1] = length >= 2 ? out[f][length - 2] : history[0];
        history[0] = out[f][length - 1];
    }
}

// The gains of a step's envelope levels. While the levels run straight in dB,
// the gain moves by the same factor every sample.
void envelopeGains (LastResultCache<1>& cache, double startLevel, const double* levels, int length, bool held,
                    double* gains) noexcept
{
    // The gain of the last level is computed exactly and cached, so an envelope resting at one
    // level costs a comparison per step instead of a pow.
    const double last = levels[length - 1];
    const double end = cache.get ({last}, [&] { return decibelsToGain (last); });
    if (held)
    {
        for (int j = 0; j < length; ++j)
            gains[j] = end;
        return;
    }
    const double delta = levels[0] - startLevel;
    // Multiplying by a factor can neither start from a gain of 0 nor arrive at one, so a step that
    // touches the silence threshold at its start or end is converted level by level.
    bool straight = startLevel > silenceDecibels && last > silenceDecibels && levels[0] > silenceDecibels;
    // Each difference is compared with the first one, with a tolerance for rounding, and the loop
    // stops at the first bend. An envelope that changes stage inside the step therefore takes the
    // slow branch.
    for (int j = 1; j < length && straight; ++j)
        straight = std::abs ((levels[j] - levels[j - 1]) - delta) <= 0.000000001;
    if (delta == 0.0 && straight)
    {
        for (int j = 0; j < length; ++j)
            gains[j] = end;
    }
    else if (straight)
    {
        // A change of -0.5 dB per sample gives a factor of about 0.944. The start gain belongs to
        // the sample before the step, so the first multiplication lands on levels[0].
        const double factor = std::pow (10.0, delta / 20.0);
        double gain = decibelsToGain (startLevel);
        for (int j = 0; j < length - 1; ++j)
            gains[j] = gain *= factor;
        // Setting the exact gain here ends the rounding error of the repeated multiplication with
        // the step.
        gains[length - 1] = end;
    }
    else
    {
        for (int j = 0; j < length - 1; ++j)
            gains[j] = decibelsToGain (levels[j]);
        gains[length - 1] = end;
    }
}

// Works out a new control step at the current sample.
void beginStep (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& expression, double pitch,
                bool firstSample, double sampleRate) noexcept
{
    SixOperatorControlStep& step = voice.sixOperatorStep;
    // While per-note controls move, a step lasts a single sample, so values held for a step still
    // follow them at once.
    const int length = perNoteControlsMoving (settings, voice) ? 1 : SixOperatorControlStep::longLength;
    const double dt = 1.0 / sampleRate;
    const double velocity = std::clamp (voice.velocity, 0.0, 1.0);
    // Converts Hz to a fractional note number: 440 gives 69 and 880 gives 81. The caller keeps the
    // pitch at 1 or above, so the logarithm stays finite.
    const double note =
        voice.caches.noteNumber.get ({pitch}, [&] { return 12.0 * std::log2 (pitch / 440.0) + 69.0; });

    // An operator without per-note sources reads the transferred values in place.
    // Storage for the per-note ones only: an untouched record costs nothing.
    alignas (SixOperatorValues) unsigned char perNoteStorage[6][sizeof (SixOperatorValues)];
    // The pointers lead either into the settings or into the local storage above and are valid
    // just during this call. Whatever later samples need is copied into the step. No destructor is
    // called for the records built in place, so the type must not need one.
    const SixOperatorValues* values[6];
    for (int k = 0; k < 6; ++k)
    {
        if (settings.sixOperatorModulation[k].perNote)
            values[k] = new (perNoteStorage[k]) SixOperatorValues (readSixOperatorValues (settings, k, expression));
        else
            values[k] = &settings.sixOperatorValues[k];
    }

    // Output levels with velocity and keyboard scaling are fixed for the note.
    if (firstSample)
        for (int k = 0; k < 6; ++k)
        {
            // The scaling is also stored by itself, so that a modulated scaling can later replace
            // this part without touching the velocity part.
            voice.scalingDecibelsAtStart[k] = keyboardScalingDecibels (*values[k], note);
            voice.outputLevelDecibelsAtStart[k] =
                velocityLevelDecibels (values[k]->outputLevel, settings.velocitySensitivities[k], velocity) +
                voice.scalingDecibelsAtStart[k];
        }

    double offsets[6];
    for (int k = 0; k < 6; ++k)
    {
        // Swaps the scaling fixed at the start for the current one. With a velocity level of -10
        // dB and scaling of -2 dB at the start, the stored sum is -12; if the scaling is now -5,
        // then -12 + (-5 + 2) = -15, which is -10 - 5.
        offsets[k] = voice.outputLevelDecibelsAtStart[k];
        // A modulated scaling follows the gliding and bending pitch.
        if (settings.sixOperatorModulation[k].scalingModulated)
            offsets[k] += keyboardScalingDecibels (*values[k], note) - voice.scalingDecibelsAtStart[k];
    }

    // A step cut short (by a release, a new note value or velocity, or a new
    // routing): the envelopes go back to the step's start and replay, with the
    // step's release state, the samples already played.
    if (step.primed && step.countdown > 0)
        for (int k = 0; k < 6; ++k)
        {
            // The envelope was advanced to the step's end when the step began. Without going back,
            // a step cut after 5 samples would leave it ahead of the sound. The null pointer asks
            // for the state alone, since the gains of those samples have been used.
            voice.sixOperatorEnvelopes[k] = step.envelopesAtStart[k];
            advanceSixOperatorEnvelope (voice.sixOperatorEnvelopes[k], *values[k], settings, step.releasedSeen,
                                        offsets[k], step.note, dt, step.samplesDone, nullptr);
        }

    const double solo = modulationSlotVoiceValue (settings, expression, EngineSettings::harmonicSoloSlot) * 0.01;
    step.perNoteFrequencies = false;
    for (int k = 0; k < 6; ++k)
    {
        const SixOperatorValues& v = *values[k];
        // Taken after a possible replay and before the advance below, so the next cut step returns
        // to exactly this point.
        step.envelopesAtStart[k] = voice.sixOperatorEnvelopes[k];

        // A per-note output level moves the operator relative to the level fixed
        // at note start.
        double relative = 1.0;
        const double modulatedLevel = operatorParameterVoiceValue (settings.sixOperatorOutputLevels[k], expression);
        // Equal levels keep the factor at exactly 1 and skip both conversions. Otherwise the
        // difference in dB becomes a gain, so a level 20 dB lower gives 0.1, and a drop of 95 dB
        // or more gives 0.
        if (modulatedLevel != v.outputLevel)
        {
            const double sensitivity = settings.velocitySensitivities[k];
            relative = decibelsToGain (velocityLevelDecibels (modulatedLevel, sensitivity, velocity) -
                                       velocityLevelDecibels (v.outputLevel, sensitivity, velocity));
        }
        const double startLevel = voice.sixOperatorEnvelopes[k].level;
        double levels[SixOperatorControlStep::longLength];
        // Runs the envelope ahead over the whole step with the release state of this moment. That
        // is why the block loop has to start a new step as soon as the voice is released.
        const bool held = advanceSixOperatorEnvelope (voice.sixOperatorEnvelopes[k], v, settings, voice.released,
                                                      offsets[k], note, dt, length, levels);
        step.relativeLevel[k] = relative;
        // Raises the last operator most: a solo of 1 gives it a factor of 2.5 and the others 1.3,
        // and a solo of 0 leaves all at 1.
        step.soloFactor[k] = 1.0 + solo * (k == 5 ? 1.5 : 0.3);
        envelopeGains (voice.caches.envelopeGain[k], startLevel, levels, length, held, step.envelopeGains[k]);

        const double cents = v.detune;
        step.ratio[k] = v.ratio;
        step.fixed[k] = v.fixed;
        step.fixedHz[k] = v.fixedHz;
        step.detuneFactor[k] =
            cents != 0.0 ? voice.caches.detune[k].get ({cents}, [&] { return std::pow (2.0, cents / 1200.0); }) : 1.0;
        // Phase increment = base pitch * scale + offset.
        const double phasePerHz = twoPi / sampleRate;
        // One of the two terms is 0, so a single formula serves both kinds of operator. With ratio
        // 2, no detune, a pitch of 440 Hz and 48000 samples per second, the increment is about
        // 0.1152. A fixed operator ignores the pitch and so is not spread by unison either.
        step.incrementScale[k] = v.fixed ? 0.0 : v.ratio * step.detuneFactor[k] * phasePerHz;
        step.incrementOffset[k] = v.fixed ? v.fixedHz * step.detuneFactor[k] * phasePerHz : 0.0;
        // One operator with per-note sources is enough to switch all six to the longer increment
        // formula, which reads separate factors.
        if (settings.sixOperatorModulation[k].perNote)
            step.perNoteFrequencies = true;
    }

    double depth = static_cast<double> (settings.modAmount) * 100.0;
    if (settings.slotHasPerNoteFlag (EngineSettings::modSlot))
        depth = settings.voiceModulatedValue (EngineSettings::modSlot, expression,
                                              settings.slotBase[EngineSettings::modSlot], depth);
    // The depth is limited to 0 to 100 percent before it becomes radians, so 50 gives 2 pi. The
    // value is a target that the renderers approach sample by sample.
    step.modulationTarget = std::clamp (depth * 0.01, 0.0, 1.0) * fourPi;
    // One-pole smoothing with a time constant of 3 ms: at 48000 samples per second each sample
    // closes about 0.0069 of the remaining distance.
    step.modulationCoefficient = voice.caches.smoothing3ms.get (
        {sampleRate}, [&] { return 1.0 - std::exp (-1.0 / (0.003 * sampleRate)); });

    prepareRouting (settings, expression, step);

    // Unison as in the four-operator engine: below 0.75 cent of spread the extra
    // sub-voices fade out and then follow sub-voice 0.
    const double spreadCents =
        modulationSlotVoiceValue (settings, expression, EngineSettings::detuneSpreadSlot) * 0.01 * 36.0;
    // A slot value of 100 gives 36 cents, so the extra sub-voices switch on from a value of about
    // 2.1. The ratio for 36 cents is about 1.021.
    step.unisonOn = spreadCents >= 0.75;
    step.unisonRatio =
        voice.caches.unisonSpread.get ({spreadCents}, [&] { return std::pow (2.0, spreadCents / 1200.0); });

    const double w = modulationSlotVoiceValue (settings, expression, EngineSettings::stereoWidthSlot) * 0.01;
    // The three weights add up to 1 at any width, so the level does not depend on the width for
    // equal signals. A width of 0 gives 0.225, 0.225 and 0.55, the same on both sides; a width of
    // 1 gives 0.85, 0 and 0.15, which keeps the far sub-voice out of each channel.
    step.widthC = 0.55 - 0.4 * w;
    step.widthA = (1.0 + w) * (1.0 - step.widthC) / 2.0;
    step.widthB = (1.0 - w) * (1.0 - step.widthC) / 2.0;

    step.pwm = modulationSlotVoiceValue (settings, expression, EngineSettings::pwmSlot) * 0.01;
    step.gain = settings.sixOperatorGain;
    step.output = voiceOutputControls (settings, voice, expression, sampleRate);

    // Kept so that a replay of this step uses the note number it was computed with, even if the
    // pitch has moved since.
    step.note = note;
    step.length = length;
    step.countdown = length;
    step.samplesDone = 0;
    step.releasedSeen = voice.released;
    step.primed = true;
}
} // namespace

namespace
{
// The frequency factors of the operators, from the step or, for the operators
// with per-note sources, from the expression.
struct SixOperatorFrequencies
{
    double ratios[6], detunes[6], fixedHz[6];
};

void perNoteFrequencies (const EngineSettings& settings, FMVoice& voice, const SixOperatorControlStep& step,
                         const FMVoiceControlFrame& expression, SixOperatorFrequencies& f) noexcept
{
    // Called once per run, which is enough because the expression stands still there. The detune
    // cache is shared with beginStep: both compute the same function of cents for operator k, so
    // either may fill it.
    for (int k = 0; k < 6; ++k)
    {
        const SixOperatorModulation& m = settings.sixOperatorModulation[k];
        if (m.perNote)
        {
            f.ratios[k] = operatorParameterVoiceValue (m.ratio, expression);
            f.fixedHz[k] = operatorParameterVoiceValue (m.fixedHz, expression);
            const double cents = operatorParameterVoiceValue (m.detune, expression);
            f.detunes[k] =
                cents != 0.0 ? voice.caches.detune[k].get ({cents}, [&] { return std::pow (2.0, cents / 1200.0); })
                             : 1.0;
        }
        else
        {
            f.ratios[k] = step.ratio[k];
            f.fixedHz[k] = step.fixedHz[k];
            f.detunes[k] = step.detuneFactor[k];
        }
    }
}

void phaseIncrements (const SixOperatorControlStep& step, const SixOperatorFrequencies& f, double basePitch,
                      double phasePerHz, double (&increments)[6]) noexcept
{
    // The factors in f are set just when this flag is on, so they must not be read in the other
    // branch. The lambda incrementsAt in renderSixOperatorBlock uses the same formulas.
    if (step.perNoteFrequencies)
        for (int k = 0; k < 6; ++k)
            increments[k] = (step.fixed[k] ? f.fixedHz[k] : basePitch * f.ratios[k]) * f.detunes[k] * phasePerHz;
    else
        for (int k = 0; k < 6; ++k)
            increments[k] = basePitch * step.incrementScale[k] + step.incrementOffset[k];
}

// Samples first .. first + length - 1 of the block, all inside the current
// control step, while the expression and pitch stand still and the spread's
// fade either rests at 0 with the spread off or the spread is on: the same
// results as rendering them one by one.
void renderSixOperatorRun (const EngineSettings& settings, FMVoice& voice, const FMVoiceControlFrame& expression,
                           double pitch, double sampleRate, float* left, float* right, int first, int length) noexcept
{
    SixOperatorControlStep& step = voice.sixOperatorStep;
    const double phasePerHz = twoPi / sampleRate;
    // The position inside the step has to be saved before samplesDone moves on, because the
    // envelope gains are indexed from the step's start, not from the run's.
    const int index = step.samplesDone;
    step.countdown -= length;
    step.samplesDone += length;

    SixOperatorRunInputs in;
    in.length = length;
    double& modulationScale = voice.modulationScaleState;
    for (int k = 0; k < length; ++k)
    {
        // A negative scale means that no value has been set yet: it jumps to the target, so a note
        // does not begin with a sweep of its modulation.
        if (modulationScale < 0.0)
            modulationScale = step.modulationTarget;
        else
            modulationScale += step.modulationCoefficient * (step.modulationTarget - modulationScale);
        in.modulation[k] = modulationScale;
    }
    for (int i = 0; i < 6; ++i)
    {
        const double relative = step.relativeLevel[i];
        const double solo = step.soloFactor[i];
        // The test on the factors fails when one of them is infinite or NaN, since 0 times such a
        // value is NaN. The operator is then rendered, and the result matches the single-sample
        // path.
        const double* gains = step.envelopeGains[i] + index;
        // Silent when every gain of the run is 0 and the factors keep it 0.
        bool silent = relative * 0.0 * solo == 0.0;
        int k = 0;
#if defined(__SSE2__)
        __m128d sounding = _mm_setzero_pd ();
        // Collects in one mask whether any gain differs from 0; a NaN counts as different. The
        // loads are unaligned because a run can begin at an odd position in the step.
        for (; k + 1 < length && silent; k += 2)
            sounding = _mm_or_pd (sounding, _mm_cmpneq_pd (_mm_loadu_pd (gains + k), _mm_setzero_pd ()));
        silent = silent && _mm_movemask_pd (sounding) == 0;
#endif
        for (; k < length && silent; ++k)
            silent = gains[k] == 0.0;
        in.silent[i] = silent;
        // The product keeps the order of factors used in renderSixOperatorBlock, so the rounding
        // is the same.
        if (!silent)
            for (k = 0; k < length; ++k)
                in.amplitudes[i][k] = relative * gains[k] * solo;
    }

    SixOperatorFrequencies frequencies;
    if (step.perNoteFrequencies)
        perNoteFrequencies (settings, voice, step, expression, frequencies);

    const bool extraOn = step.unisonOn;
    alignas (16) double ramp[runLimit];
    if (extraOn)
    {
        // The fade is computed ahead for the whole run, because all three sub-voices are rendered
        // before they are mixed. It is stepped until it reaches 1 and then left alone.
        for (int k = 0; k < length; ++k)
            ramp[k] = voice.unisonRamp != 1.0 ? unisonRampStep (voice.unisonRamp, true, sampleRate) : 1.0;
        // The copy must come before sub-voice 0 is rendered below, since that moves its phases and
        // outputs to the end of the run.
        if (step.subVoicesFollow)
            for (int s = 1; s < subVoices; ++s)
            {
                for (int i = 0; i < 6; ++i)
                {
                    voice.sixOperatorPhases[s][i] = voice.sixOperatorPhases[0][i];
                    voice.sixOperatorPreviousOutputs[s][i] = voice.sixOperatorPreviousOutputs[0][i];
                }
                voice.feedbackHistory[s][0] = voice.feedbackHistory[0][0];
                voice.feedbackHistory[s][1] = voice.feedbackHistory[0][1];
            }
    }
    // Remembers for the next sample or run whether the extra sub-voices have state of their own.
    // While they are idle, their state is stale until it is copied again.
    step.subVoicesFollow = !extraOn;

    alignas (16) double sums[subVoices][runLimit];
    alignas (16) double firstPhases[runLimit];
    double increments[6];
    phaseIncrements (step, frequencies, pitch, phasePerHz, increments);
    renderSubVoiceRun (step, voice.sixOperatorPhases[0], voice.sixOperatorPreviousOutputs[0], voice.feedbackHistory[0],
                       increments, in, sums[0], step.pwm > 0.0 ? firstPhases : nullptr);
    if (extraOn)
    {
        // The extra sub-voices lie equally far above and below the pitch: 12 cents around 440 Hz
        // gives about 443.06 and 436.96 Hz.
        const double ratio = step.unisonRatio;
        phaseIncrements (step, frequencies, pitch * ratio, phasePerHz, increments);
        renderSubVoiceRun (step, voice.sixOperatorPhases[1], voice.sixOperatorPreviousOutputs[1],
                           voice.feedbackHistory[1], increments, in, sums[1], nullptr);
        phaseIncrements (step, frequencies, pitch / ratio, phasePerHz, increments);
        renderSubVoiceRun (step, voice.sixOperatorPhases[2], voice.sixOperatorPreviousOutputs[2],
                           voice.feedbackHistory[2], increments, in, sums[2], nullptr);
    }

    // Frequency of the first operator in Hz. Divided by the sample rate it is the step in cycles
    // per sample that the band-limited pulse needs to smooth its edges.
    double f1 = 0.0;
    if (step.pwm > 0.0)
        f1 = !step.perNoteFrequencies
                 ? (step.fixed[0] ? step.fixedHz[0] : pitch * step.ratio[0] * step.detuneFactor[0])
                 : (step.fixed[0] ? frequencies.fixedHz[0] : pitch * frequencies.ratios[0] * frequencies.detunes[0]);
    // The buffer is overwritten in place: a phase goes in and the pulse sample comes out. At full
    // pwm the width is 0.2 instead of 0.5 and the level factor 0.15, and the pulse follows the
    // first operator's envelope.
    if (step.pwm > 0.0)
        for (int k = 0; k < length; ++k)
            firstPhases[k] = polyBlepPulse (firstPhases[k], f1 / sampleRate, 0.5 - 0.3 * step.pwm) * step.pwm * 0.15 *
                             step.envelopeGains[0][index + k];
    if (extraOn)
    {
        const double a = step.widthA, b = step.widthB, c = step.widthC;
        for (int k = 0; k < length; ++k)
        {
            const int n = first + k;
            const double out0 = sums[0][k];
            const double out1 = sums[1][k];
            const double out2 = sums[2][k];
            // Crossfades from sub-voice 0 alone at a ramp of 0 to the weighted mix at 1, so
            // switching the spread causes no jump. The channels exchange the weights of sub-voices
            // 1 and 2.
            const double l = out0 + (a * out1 + c * out0 + b * out2 - out0) * ramp[k];
            const double r = out0 + (a * out2 + c * out0 + b * out1 - out0) * ramp[k];
            const double pulse = step.pwm > 0.0 ? firstPhases[k] : 0.0;
            renderVoiceOutputSample (step.output, voice, (voice.samplesSinceStart + n) / sampleRate,
                                     (l + pulse) * step.gain, (r + pulse) * step.gain, left[n], right[n]);
        }
    }
    else
    {
        // Without the spread both channels carry sub-voice 0.
        double* inputs = sums[1];
        // With the spread off, sums[1] holds no sub-voice and serves as the buffer for the mono
        // input.
        for (int k = 0; k < length; ++k)
            inputs[k] = (sums[0][k] + (step.pwm > 0.0 ? firstPhases[k] : 0.0)) * step.gain;
        renderVoiceOutputMonoRun (step.output, voice, voice.samplesSinceStart + first, sampleRate, inputs, length,
                                  left + first, right + first);
    }
    // Holds the time of the run's last sample, as if each had been rendered singly. Otherwise the
    // check for a clock running backwards would compare with an older time.
    voice.lastSecondsSinceStart = (voice.samplesSinceStart + (first + length - 1)) / sampleRate;
}
} // namespace

void renderSixOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept
{
    // A block of one sample uses the same step and voice state, so a step begun in one call
    // continues in the next.
    renderSixOperatorBlock (settings, voice, secondsSinceStart, sampleRate, &left, &right, 1);
}

void renderSixOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                             double sampleRate, float* left, float* right, int numSamples) noexcept
{
    SixOperatorControlStep& step = voice.sixOperatorStep;
    const double phasePerHz = twoPi / sampleRate;
    // Expression and pitch are kept across the samples of this block but not across calls. steady
    // starts out false, so they are computed on the first sample before anything reads them.
    FMVoiceControlFrame expression;
    double pitch = 1.0;

    // While the expression, glide and bends stand still (a sample that smoothed
    // them changed none of them, and no vibrato moves the pitch), the next
    // samples keep that sample's expression and pitch.
    bool steady = false;
    for (int n = 0; n < numSamples; ++n)
    {
        // While the controls stand still, the rest of the step runs operator by
        // operator (with the spread's fade at rest or on).
        if (steady && step.operatorsInRuns && step.countdown > 0 && voice.released == step.releasedSeen &&
            voice.note == step.noteSeen && voice.velocity == step.velocitySeen &&
            settings.routingSignature == step.routingSeen && (step.unisonOn || voice.unisonRamp == 0.0))
        {
            // Ends with the block or the step, whichever comes first: with 10 samples left in the
            // block and 16 in the step, 10 are rendered and the next call goes on from there.
            const int length = std::min (numSamples - n, static_cast<int> (step.countdown));
            renderSixOperatorRun (settings, voice, expression, pitch, sampleRate, left, right, n, length);
            // The loop itself adds the last one.
            n += length - 1;
            continue;
        }

        const double t = n == 0 ? secondsSinceStart : (voice.samplesSinceStart + n) / sampleRate;

        // The state belongs to one note: it is set up on the note's first sample,
        // and again whenever the clock runs backwards (a new note in the same voice).
        bool firstSample = false;
        if (!voice.sixOperatorInitialised || voice.lastSecondsSinceStart > t)
        {
            resetSixOperatorState (voice);
            voice.sixOperatorInitialised = true;
            firstSample = true;
        }
        voice.lastSecondsSinceStart = t;
        if (firstSample)
            steady = false;

        const bool wasSteady = steady;
        // Snapshot of the smoothed values before this sample updates them. The later comparison is
        // exact, so the controls count as still once another step of smoothing no longer changes a
        // single bit.
        const double before[] = {voice.pressure, voice.slide, voice.pan, voice.frequency, voice.noteBend};
        if (!steady)
        {
            FMVoice::updateExpressionInto (settings, voice, t, sampleRate, expression);

            // Glide and per-note bend, as the control frame of the other engines does them.
            const double glide = settings.glideEnabled ? glideCoefficient (settings, voice, sampleRate) : 0.0;
            // The distance to the target shrinks by the factor glide each sample; with glide off
            // the factor is 0 and the frequency jumps straight to the target.
            voice.frequency = (voice.frequency - voice.targetFrequency) * glide + voice.targetFrequency;
            voice.noteBend += (voice.noteBendTarget - voice.noteBend) * bendSmoothing;
            // The lower limit of 1 Hz also protects the logarithm in beginStep.
            pitch = std::max (voice.frequency * expression.pitchMultiplier * noteBendFactor (voice), 1.0);
            expression.pitch = pitch;
        }

        if (firstSample || step.countdown <= 0 || voice.released != step.releasedSeen ||
            voice.note != step.noteSeen || voice.velocity != step.velocitySeen ||
            settings.routingSignature != step.routingSeen)
        {
            // These are recorded here, while beginStep records the release state itself. Missing
            // one of them would restart the step on each sample.
            step.noteSeen = voice.note;
            step.velocitySeen = voice.velocity;
            step.routingSeen = settings.routingSignature;
            beginStep (settings, voice, expression, pitch, firstSample, sampleRate);
            // The sample that starts a step does not decide about stillness. The next one smooths
            // the controls again and compares.
            steady = false;
        }
        else if (!steady && !wasSteady)
        {
            const double after[] = {voice.pressure, voice.slide, voice.pan, voice.frequency, voice.noteBend};
            // Stillness also needs the vibrato at rest, because it moves the pitch without
            // changing any of the five compared values.
            steady = vibratoStandsStill (settings, expression, t);
            for (std::size_t k = 0; k < std::size (before) && steady; ++k)
                steady = before[k] == after[k];
            // The samples from this one to the step's end keep this sample's
            // controls: they can run operator by operator from here.
            if (steady && step.operatorsInRuns && step.countdown > 0 &&
                (step.unisonOn || voice.unisonRamp == 0.0))
            {
                // The run includes the current sample, whose controls are already updated but
                // which has not been rendered or counted yet.
                const int length = std::min (numSamples - n, static_cast<int> (step.countdown));
                renderSixOperatorRun (settings, voice, expression, pitch, sampleRate, left, right, n, length);
                n += length - 1;
                continue;
            }
        }
        step.countdown -= 1;
        step.samplesDone += 1;

        double& modulationScale = voice.modulationScaleState;
        if (modulationScale < 0.0)
            modulationScale = step.modulationTarget;
        else
            modulationScale += step.modulationCoefficient * (step.modulationTarget - modulationScale);

        // The counter has just been raised, so the first sample after beginStep reads gain 0. A
        // new step begins when countdown reaches 0, which keeps the index inside the gains that
        // were filled.
        const int index = step.samplesDone - 1;
        double amplitudes[6];
        for (int k = 0; k < 6; ++k)
            amplitudes[k] = step.relativeLevel[k] * step.envelopeGains[k][index] * step.soloFactor[k];

        // Frequency factors: the held ones, and per sample those of operators
        // with per-note sources.
        double ratios[6], detunes[6], fixedHz[6];
        // The arrays stay unset without the flag; the lambda and the pulse below test it before
        // reading them.
        if (step.perNoteFrequencies)
            for (int k = 0; k < 6; ++k)
            {
                const SixOperatorModulation& m = settings.sixOperatorModulation[k];
                if (m.perNote)
                {
                    ratios[k] = operatorParameterVoiceValue (m.ratio, expression);
                    fixedHz[k] = operatorParameterVoiceValue (m.fixedHz, expression);
                    const double cents = operatorParameterVoiceValue (m.detune, expression);
                    detunes[k] = cents != 0.0 ? voice.caches.detune[k].get (
                                                    {cents}, [&] { return std::pow (2.0, cents / 1200.0); })
                                              : 1.0;
                }
                else
                {
                    ratios[k] = step.ratio[k];
                    fixedHz[k] = step.fixedHz[k];
                    detunes[k] = step.detuneFactor[k];
                }
            }
        auto incrementsAt = [&] (double basePitch, double (&increments)[6]) {
            if (step.perNoteFrequencies)
                for (int k = 0; k < 6; ++k)
                    increments[k] = (step.fixed[k] ? fixedHz[k] : basePitch * ratios[k]) * detunes[k] * phasePerHz;
            else
                for (int k = 0; k < 6; ++k)
                    increments[k] = basePitch * step.incrementScale[k] + step.incrementOffset[k];
        };

        if (step.unisonOn ? voice.unisonRamp != 1.0 : voice.unisonRamp != 0.0)
            unisonRampStep (voice.unisonRamp, step.unisonOn, sampleRate);
        // When the spread is switched off, the extra sub-voices are rendered on until the ramp has
        // faded to 0, so they do not break off audibly.
        const bool extraOn = step.unisonOn || voice.unisonRamp > 0.0;
        if (extraOn && step.subVoicesFollow)
        {
            // Idle sub-voices follow sub-voice 0, so that they start in phase.
            for (int s = 1; s < subVoices; ++s)
            {
                for (int i = 0; i < 6; ++i)
                {
                    voice.sixOperatorPhases[s][i] = voice.sixOperatorPhases[0][i];
                    voice.sixOperatorPreviousOutputs[s][i] = voice.sixOperatorPreviousOutputs[0][i];
                }
                voice.feedbackHistory[s][0] = voice.feedbackHistory[0][0];
                voice.feedbackHistory[s][1] = voice.feedbackHistory[0][1];
            }
        }
        step.subVoicesFollow = !extraOn;

        double increments[6];
        incrementsAt (pitch, increments);
        // Sub-voice 0 is rendered whether or not the spread is on; the pulse below uses the phase
        // this call has just advanced.
        const double out0 = renderSubVoice (step, voice.sixOperatorPhases[0], voice.sixOperatorPreviousOutputs[0],
                                            voice.feedbackHistory[0], increments, amplitudes, modulationScale);
        double l = out0;
        double r = out0;
        if (extraOn)
        {
            const double ratio = step.unisonRatio;
            incrementsAt (pitch * ratio, increments);
            const double out1 = renderSubVoice (step, voice.sixOperatorPhases[1],
                                                voice.sixOperatorPreviousOutputs[1], voice.feedbackHistory[1],
                                                increments, amplitudes, modulationScale);
            incrementsAt (pitch / ratio, increments);
            const double out2 = renderSubVoice (step, voice.sixOperatorPhases[2],
                                                voice.sixOperatorPreviousOutputs[2], voice.feedbackHistory[2],
                                                increments, amplitudes, modulationScale);
            const double a = step.widthA, b = step.widthB, c = step.widthC;
            const double ramp = voice.unisonRamp;
            l = out0 + (a * out1 + c * out0 + b * out2 - out0) * ramp;
            r = out0 + (a * out2 + c * out0 + b * out1 - out0) * ramp;
        }

        double pulse = 0.0;
        if (step.pwm > 0.0)
        {
            // Same choice as in renderSixOperatorRun: the held factors, or the per-note ones when
            // an operator has per-note sources.
            const double f1 = !step.perNoteFrequencies
                                  ? (step.fixed[0] ? step.fixedHz[0] : pitch * step.ratio[0] * step.detuneFactor[0])
                                  : (step.fixed[0] ? fixedHz[0] : pitch * ratios[0] * detunes[0]);
            pulse = polyBlepPulse (voice.sixOperatorPhases[0][0], f1 / sampleRate, 0.5 - 0.3 * step.pwm) * step.pwm *
                    0.15 * step.envelopeGains[0][index];
        }

        // Velocity acts through the operators' sensitivities, not on the whole voice.
        renderVoiceOutputSample (step.output, voice, t, (l + pulse) * step.gain, (r + pulse) * step.gain, left[n],
                                 right[n]);
    }

    // Idle sub-voices are brought along with sub-voice 0 once per block.
    if (step.subVoicesFollow)
        for (int s = 1; s < subVoices; ++s)
        {
            // During the block the copies are not needed, because a spread that starts in the
            // middle copies the state itself first.
            for (int i = 0; i < 6; ++i)
            {
                voice.sixOperatorPhases[s][i] = voice.sixOperatorPhases[0][i];
                voice.sixOperatorPreviousOutputs[s][i] = voice.sixOperatorPreviousOutputs[0][i];
            }
            voice.feedbackHistory[s][0] = voice.feedbackHistory[0][0];
            voice.feedbackHistory[s][1] = voice.feedbackHistory[0][1];
        }
}
} // namespace kelvo
