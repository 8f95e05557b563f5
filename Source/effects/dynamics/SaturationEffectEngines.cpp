/*
 * Each engine drives a stereo sample through a tanh curve, filters the result and blends it with
 * the dry input. Tape and tube shape two points per channel and sample and join them in
 * twiceOversampled::finish, while console and transformer shape one. Constants are refreshed only
 * when settled.changed reports a change; followers and filters move on every call. Each curve is
 * shifted by a bias, and its value at rest is subtracted so that silence stays silent. Two free
 * functions offer the tape and tube curves with std::tanh through SaturationShaperState::run.
 */
#include "effects/dynamics/SaturationEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"
#include "effects/dynamics/TwiceOversampled.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Compensation (knob H) and trim (knob I) shared by every Saturation device.
float outputGain (float driveDb, float factor, float h, float i)
{
    // Takes back part of the drive as h rises. 24 dB of drive with factor 0.42 and h at 0.5 gives
    // -5.04 dB. The trim adds -6 to +6 dB, with 0 dB at i = 0.5.
    return gainFromDb (-driveDb * factor * h) * gainFromDb (i * 12.0f - 6.0f);
}

inline void followWithSteps (float& envelope, float input, float attackStep, float releaseStep)
{
    // The step depends on whether the input lies above the envelope, so rise and fall can have
    // different speeds.
    const float step = input > envelope ? attackStep : releaseStep;
    envelope = envelope + (input - envelope) * step;
}

} // namespace

int consoleStageCount (float knobD)
{
    const float d = (float)(std::min (std::max ((double)knobD, 0.0), 100.0) / 100.0);
    // The limits keep the count within 1 to 4, the size of the console engine's stage arrays. Knob
    // D at 50 gives 1.5, which rounds to 2 and makes three stages.
    return 1 + (int)std::min (std::max (std::lround (3.0f * d), 0L), 3L);
}

// Advances the memories of the engine that p points to, so the pointer must be valid and the call
// changes more than its outputs.
void tapeSaturationShaper (SaturationShaperState& state, float left, float right,
                           const TapeSaturationShaperParameters& p, float& outLeft, float& outRight)
{
    float* memories[2] = {&p.engine->memoryLeft, &p.engine->memoryRight};
    // A fixed fraction per shaped point, from 0.002 to 0.027, that does not depend on the sample
    // rate.
    const float follow = 0.002f + 0.025f * p.memory;
    // The direct and remembered shares add up to 1, so a constant input keeps its level once the
    // memory has caught up.
    const float direct = 1.0f - 0.25f * p.memory;
    const float remembered = 0.25f * p.memory;
    const float restOffset = std::tanh (1.4f * p.bias);
    state.run (
        left, right,
        [&] (float x, int channel)
        {
            // The channel number picks the memory, so it has to be 0 or 1.
            float& memory = *memories[channel];
            memory = memory + (x - memory) * follow;
            // The bias is added after all gains, so drive and compression do not move the resting
            // point that restOffset cancels.
            const float u = (x * direct + memory * remembered) * p.driveGain * p.compressionGain + p.bias;
            return std::tanh (1.4f * u) - restOffset;
        },
        outLeft, outRight);
}

// Two tanh stages in series with a blend between them. Both have their resting value removed, so
// zero input gives zero at any blend.
void tubeSaturationShaper (SaturationShaperState& state, float left, float right,
                           const TubeSaturationShaperParameters& p, float& outLeft, float& outRight)
{
    const float b = p.bias + 0.1f * p.evenAmount;
    const float offset1 = std::tanh (1.25f * b);
    const float offset2 = std::tanh (0.45f * b);
    state.run (
        left, right,
        [&] (float x, int)
        {
            const float y1 = std::tanh (1.25f * (x * p.driveGain * p.sagGain + b)) - offset1;
            // The second stage takes the first one's output, already free of its offset, and adds
            // its own smaller bias. Its resting input is therefore 0.45 * b, matching offset2.
            const float y2 = std::tanh (1.1f * y1 + 0.45f * b) - offset2;
            return p.stageBlend * y2 + (1.0f - p.stageBlend) * y1;
        },
        outLeft, outRight);
}

//==============================================================================
void TapeSaturationEngine::prepare (double sampleRate)
{
    *this = TapeSaturationEngine ();
    // Has to follow the reset, which would otherwise wipe what the shaper has just set up.
    shaper.prepare (sampleRate);
}

void TapeSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float e = knobFraction (settings, toneKnob::E);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        // Drive goes up to 24 dB. It is kept in dB as well, because the output compensation needs
        // it.
        const float driveDb = 24.0f * a;
        driveGain = gainFromDb (driveDb);
        // Centred at c = 0.5 and reaching 0.11 either way. At the centre the curve is symmetric.
        bias = (c - 0.5f) * 0.22f;
        follow = 0.002f + 0.025f * e;
        direct = 1.0f - 0.25f * e;
        remembered = 0.25f * e;
        // Goes through rationalTanh like the signal; a value from std::tanh could leave a small
        // constant at rest.
        restOffset = rationalTanh (1.4f * bias);
        compression = d;
        attackStep = followerStep (0.008, sampleRate);
        releaseStep = followerStep (0.12, sampleRate);
        bumpStep = clampedLowpassStep (95.0, sampleRate);
        bump = knobFraction (settings, toneKnob::G);
        // The corner rises exponentially from 3500 to 15750 Hz and is about 7425 Hz at b = 0.5.
        toneStep = clampedLowpassStep (3500.0 * std::pow (4.5, (double)b), sampleRate);
        gain = outputGain (driveDb, 0.42f, h, i);
        c2 = shaper.decimationStep ();
    }

    // The outputs overwrite the same references, so the input is kept for the dry side of the
    // blend.
    const float dryLeft = left, dryRight = right;
    followWithSteps (compressionEnvelope, peakOf (left, right), attackStep, releaseStep);
    // Louder input lowers the drive before the curve. With envelope and compression both at 1 the
    // factor is 1 / 2.6, about 0.38.
    const float compressionGain = 1.0f / (1.0f + compressionEnvelope * compression * 1.6f);

    // The tape memory moves with every sub-sample of its channel before that point is shaped.
    auto drive = [&] (float x, float& memory)
    {
        memory = memory + (x - memory) * follow;
        const float u = (x * direct + memory * remembered) * driveGain * compressionGain + bias;
        return 1.4f * u;
    };
    // The first point lies halfway between the shaper's previous input and the new one, the second
    // is the new input: 0.2 and 0.6 give 0.4 and 0.6. The halfway point must be driven first,
    // because each drive call moves the memory the next one reads.
    const float fromLeft = shaper.previousLeft, fromRight = shaper.previousRight;
    const float l1 = drive (fromLeft + (dryLeft - fromLeft) * 0.5f, memoryLeft);
    const float l2 = drive (fromLeft + (dryLeft - fromLeft) * 1.0f, memoryLeft);
    const float r1 = drive (fromRight + (dryRight - fromRight) * 0.5f, memoryRight);
    const float r2 = drive (fromRight + (dryRight - fromRight) * 1.0f, memoryRight);
    // _mm_set_ps takes the highest lane first, so the lanes hold left 1, left 2, right 1, right 2.
    // Changing this order would mix the channels.
    const __m128 shaped = _mm_sub_ps (rationalTanh (_mm_set_ps (r2, r1, l2, l1)), _mm_set1_ps (restOffset));
    float wetLeft, wetRight;
    twiceOversampled::finish (shaper, shaped, dryLeft, dryRight, c2, wetLeft, wetRight);

    // Follows the lows of the shaped signal. Up to 28 percent of them is added back before the
    // tone filter, a lift of about 2.1 dB at the very bottom.
    bumpLeft = bumpLeft + (wetLeft - bumpLeft) * bumpStep;
    bumpRight = bumpRight + (wetRight - bumpRight) * bumpStep;
    toneLeft = toneLeft + (wetLeft + bumpLeft * bump * 0.28f - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight + bumpRight * bump * 0.28f - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void TubeSaturationEngine::prepare (double sampleRate)
{
    *this = TubeSaturationEngine ();
    // Comes after the reset so that the shaper keeps its setup.
    shaper.prepare (sampleRate);
}

void TubeSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), tone = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 18.0f * a;
        driveGain = gainFromDb (driveDb);
        // Knob C shifts the bias by up to 0.13 either way and knob D adds up to 0.1, so b lies
        // between -0.13 and 0.23.
        b = (c - 0.5f) * 0.26f + 0.1f * d;
        // The resting input of the second stage, used both for its offset and in the curve, so the
        // two cancel at silence.
        bowed = 0.45f * b;
        offset1 = rationalTanh (1.25f * b);
        offset2 = rationalTanh (bowed);
        stageBlend = knobFraction (settings, toneKnob::G);
        sag = knobFraction (settings, toneKnob::E);
        attackStep = followerStep (0.012, sampleRate);
        releaseStep = followerStep (0.22, sampleRate);
        dcStep = clampedLowpassStep (18.0, sampleRate);
        toneStep = clampedLowpassStep (2500.0 * std::pow (6.0, (double)tone), sampleRate);
        gain = outputGain (driveDb, 0.34f, h, i);
        c2 = shaper.decimationStep ();
    }

    const float dryLeft = left, dryRight = right;
    followWithSteps (sagEnvelope, peakOf (left, right), attackStep, releaseStep);
    // A loud passage pulls the drive down and lets it recover slowly. At full envelope and sag the
    // factor is 1 / 1.95, about 0.51.
    const float sagGain = 1.0f / (1.0f + sagEnvelope * sag * 0.95f);

    const __m128 x = twiceOversampled::points (shaper, dryLeft, dryRight);
    // All four points of this sample share one sag gain, as the envelope moves once per call.
    const __m128 driven = _mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (driveGain)), _mm_set1_ps (sagGain));
    const __m128 y1 = _mm_sub_ps (rationalTanh (_mm_mul_ps (_mm_set1_ps (1.25f), _mm_add_ps (driven, _mm_set1_ps (b)))),
                                  _mm_set1_ps (offset1));
    const __m128 y2 = _mm_sub_ps (rationalTanh (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.1f), y1), _mm_set1_ps (bowed))),
                                  _mm_set1_ps (offset2));
    // A blend of 0 leaves only the first stage, 1 only the second.
    const __m128 shaped =
        _mm_add_ps (_mm_mul_ps (_mm_set1_ps (stageBlend), y2), _mm_mul_ps (_mm_set1_ps (1.0f - stageBlend), y1));
    float wetLeft, wetRight;
    twiceOversampled::finish (shaper, shaped, dryLeft, dryRight, c2, wetLeft, wetRight);

    // An uneven curve shifts the average of a playing signal, which the resting offsets cannot
    // remove. A slow follower at 18 Hz tracks that shift, and it is subtracted before the tone
    // filter.
    dcLeft = dcLeft + (wetLeft - dcLeft) * dcStep;
    dcRight = dcRight + (wetRight - dcRight) * dcStep;
    toneLeft = toneLeft + ((wetLeft - dcLeft) - toneLeft) * toneStep;
    toneRight = toneRight + ((wetRight - dcRight) - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void ConsoleSaturationEngine::prepare (double)
{
    *this = ConsoleSaturationEngine ();
}

void ConsoleSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                       double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C);
        const float ch = knobFraction (settings, toneKnob::E);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 15.0f * a;
        driveGain = gainFromDb (driveDb);
        crosstalk = c * 0.08f;
        link = knobFraction (settings, toneKnob::G);
        // The knob value goes in as a percentage; consoleStageCount limits it itself.
        stages = consoleStageCount (settings.macro ('D'));
        // Stages alternate the sign of their bias; each removes its own static offset.
        for (int stage = 0; stage < stages; ++stage)
        {
            // Later stages are slightly steeper. With ch at 1 the factor goes from 1.55 in the
            // first stage to 1.79 in the fourth.
            stageK[stage] = 1.0f + 0.55f * ch + 0.08f * (float)stage;
            stageBias[stage] = (stage % 2 == 1 ? -0.018f : 0.018f) * ch;
            stageOffset[stage] = rationalTanh (stageK[stage] * stageBias[stage]);
        }
        toneStep = clampedLowpassStep (5000.0 * std::pow (3.4, (double)b), sampleRate);
        gain = outputGain (driveDb, 0.3f, h, i);
    }

    const float dryLeft = left, dryRight = right;
    // Each channel takes up to 8 percent of the other. With full crosstalk, 1 and 0 become 0.92
    // and 0.08, and the sum stays the same.
    const float l1 = (1.0f - crosstalk) * left + crosstalk * right;
    const float r1 = (1.0f - crosstalk) * right + crosstalk * left;
    const float mean = (l1 + r1) / 2.0f;
    // The link pulls both channels up to 12 percent towards their mean. From 0.92 and 0.08 with
    // the mean 0.5, a full link gives about 0.87 and 0.13 before the drive.
    const float vl = driveGain * ((1.0f - 0.12f * link) * l1 + 0.12f * link * mean);
    const float vr = driveGain * ((1.0f - 0.12f * link) * r1 + 0.12f * link * mean);

    // Both channels side by side in the first two lanes.
    __m128 v = _mm_set_ps (0.0f, 0.0f, vr, vl);
    // The stages run in series, each shaping the output of the one before, so they cannot be
    // reordered without changing the sound.
    for (int stage = 0; stage < stages; ++stage)
    {
        const __m128 k = _mm_set1_ps (stageK[stage]);
        const __m128 shaped = rationalTanh (_mm_mul_ps (k, _mm_add_ps (_mm_set1_ps (stageBias[stage]), v)));
        // With the offset gone, zero in gives zero out at every stage, so no constant builds up
        // along the chain. Each stage also loses 6 percent of its level.
        v = _mm_mul_ps (_mm_set1_ps (0.94f), _mm_sub_ps (shaped, _mm_set1_ps (stageOffset[stage])));
    }
    // _mm_store_ps requires 16-byte alignment and writes all four lanes, though just the first two
    // are read.
    alignas (16) float shapedOut[4];
    _mm_store_ps (shapedOut, v);

    toneLeft = toneLeft + (shapedOut[0] - toneLeft) * toneStep;
    toneRight = toneRight + (shapedOut[1] - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void TransformerSaturationEngine::prepare (double)
{
    *this = TransformerSaturationEngine ();
}

void TransformerSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                           double sampleRate)
{
    if (settled.changed (settings, sampleRate))
    {
        const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
        const float c = knobFraction (settings, toneKnob::C);
        const float air = knobFraction (settings, toneKnob::G);
        const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);
        const float driveDb = 20.0f * a;
        driveGain = gainFromDb (driveDb);
        k = 1.0f + 2.2f * c;
        hysteresis = knobFraction (settings, toneKnob::D);
        flux = knobFraction (settings, toneKnob::E);
        // The low band reaches up to 120 Hz at flux 0 and 380 Hz at flux 1.
        fluxStep = clampedLowpassStep (120.0 + 260.0 * (double)flux, sampleRate);
        hysteresisStep = 0.002f + 0.02f * hysteresis;
        // b raises the corner from 4500 to 17100 Hz, and air lowers it by up to 42 percent, down
        // to 2610 Hz at b = 0.
        const double cutoff = 4500.0 * std::pow (3.8, (double)b) * (1.0 - 0.42 * (double)air);
        toneStep = clampedLowpassStep (cutoff, sampleRate);
        gain = outputGain (driveDb, 0.36f, h, i);
    }

    const float dryLeft = left, dryRight = right;
    fluxLeft = fluxLeft + (dryLeft - fluxLeft) * fluxStep;
    fluxRight = fluxRight + (dryRight - fluxRight) * fluxStep;
    // The second follower runs on the first one's fresh output, so it lags further behind. It
    // moves by a fixed fraction per sample, whatever the rate.
    hysteresisLeft = hysteresisLeft + (fluxLeft - hysteresisLeft) * hysteresisStep;
    hysteresisRight = hysteresisRight + (fluxRight - hysteresisRight) * hysteresisStep;

    // The remembered low band raises the drive and shifts the operating point; the
    // curve and its offset of both channels go through tanh in one pass.
    const float offsetLeft = 0.35f * hysteresis * hysteresisLeft;
    const float offsetRight = 0.35f * hysteresis * hysteresisRight;
    // The size of the memory raises the drive while its sign, through the offset, tilts the curve.
    // With flux at 1 and a memory of 0.1 the drive grows by half.
    auto argument = [this] (float dry, float memory, float offset)
    { return k * (driveGain * dry * (1.0f + 5.0f * flux * std::abs (memory)) + offset); };
    alignas (16) float t[4];
    _mm_store_ps (
        t, rationalTanh (_mm_set_ps (k * offsetRight, k * offsetLeft, argument (dryRight, hysteresisRight, offsetRight),
                                     argument (dryLeft, hysteresisLeft, offsetLeft))));
    // The offset moves with the memory, so its shaped value is taken away anew at each sample.
    // With zero input both terms are equal and the result is zero.
    const float wetLeft = t[0] - t[2];
    const float wetRight = t[1] - t[3];

    toneLeft = toneLeft + (wetLeft - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

} // namespace kelvo
