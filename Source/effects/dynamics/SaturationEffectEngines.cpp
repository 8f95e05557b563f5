#include "effects/dynamics/SaturationEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Compensation (knob H) and trim (knob I) shared by every Saturation device.
float outputGain (float driveDb, float factor, float h, float i)
{
    return gainFromDb (-driveDb * factor * h) * gainFromDb (i * 12.0f - 6.0f);
}

} // namespace

int consoleStageCount (float knobD)
{
    const float d = (float)(std::min (std::max ((double)knobD, 0.0), 100.0) / 100.0);
    return 1 + (int)std::min (std::max (std::lround (3.0f * d), 0L), 3L);
}

void tapeSaturationShaper (SaturationShaperState& state, float left, float right,
                           const TapeSaturationShaperParameters& p, float& outLeft, float& outRight)
{
    float* memories[2] = {&p.engine->memoryLeft, &p.engine->memoryRight};
    const float follow = 0.002f + 0.025f * p.memory;
    const float direct = 1.0f - 0.25f * p.memory;
    const float remembered = 0.25f * p.memory;
    const float restOffset = std::tanh (1.4f * p.bias);
    state.run (
        left, right,
        [&] (float x, int channel)
        {
            float& memory = *memories[channel];
            memory = memory + (x - memory) * follow;
            const float u = (x * direct + memory * remembered) * p.driveGain * p.compressionGain + p.bias;
            return std::tanh (1.4f * u) - restOffset;
        },
        outLeft, outRight);
}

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
            const float y2 = std::tanh (1.1f * y1 + 0.45f * b) - offset2;
            return p.stageBlend * y2 + (1.0f - p.stageBlend) * y1;
        },
        outLeft, outRight);
}

//==============================================================================
void TapeSaturationEngine::prepare (double sampleRate)
{
    *this = TapeSaturationEngine ();
    shaper.prepare (sampleRate);
}

void TapeSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), bump = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 24.0f * a;
    const float dryLeft = left, dryRight = right;

    const float detector = peakOf (left, right);
    followAttackRelease (compressionEnvelope, detector, 0.008, 0.12, sampleRate);

    TapeSaturationShaperParameters p;
    p.engine = this;
    p.driveGain = gainFromDb (driveDb);
    p.bias = (c - 0.5f) * 0.22f;
    p.memory = e;
    p.compressionGain = 1.0f / (1.0f + compressionEnvelope * d * 1.6f);

    float wetLeft, wetRight;
    tapeSaturationShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const float bumpStep = clampedLowpassStep (95.0, sampleRate);
    bumpLeft = bumpLeft + (wetLeft - bumpLeft) * bumpStep;
    bumpRight = bumpRight + (wetRight - bumpRight) * bumpStep;

    const float toneStep = clampedLowpassStep (3500.0 * std::pow (4.5, (double)b), sampleRate);
    toneLeft = toneLeft + (wetLeft + bumpLeft * bump * 0.28f - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight + bumpRight * bump * 0.28f - toneRight) * toneStep;

    const float gain = outputGain (driveDb, 0.42f, h, i);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

//==============================================================================
void TubeSaturationEngine::prepare (double sampleRate)
{
    *this = TubeSaturationEngine ();
    shaper.prepare (sampleRate);
}

void TubeSaturationEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float s = knobFraction (settings, toneKnob::E), w = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 18.0f * a;
    const float dryLeft = left, dryRight = right;

    const float detector = peakOf (left, right);
    followAttackRelease (sagEnvelope, detector, 0.012, 0.22, sampleRate);

    TubeSaturationShaperParameters p;
    p.driveGain = gainFromDb (driveDb);
    p.bias = (c - 0.5f) * 0.26f;
    p.evenAmount = d;
    p.stageBlend = w;
    p.sagGain = 1.0f / (1.0f + sagEnvelope * s * 0.95f);

    float wetLeft, wetRight;
    tubeSaturationShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const float dcStep = clampedLowpassStep (18.0, sampleRate);
    dcLeft = dcLeft + (wetLeft - dcLeft) * dcStep;
    dcRight = dcRight + (wetRight - dcRight) * dcStep;

    const float toneStep = clampedLowpassStep (2500.0 * std::pow (6.0, (double)b), sampleRate);
    toneLeft = toneLeft + ((wetLeft - dcLeft) - toneLeft) * toneStep;
    toneRight = toneRight + ((wetRight - dcRight) - toneRight) * toneStep;

    const float gain = outputGain (driveDb, 0.34f, h, i);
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
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C);
    const float ch = knobFraction (settings, toneKnob::E), link = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 15.0f * a;
    const float g = gainFromDb (driveDb);
    const float crosstalk = c * 0.08f;
    const int stages = consoleStageCount (settings.macro ('D'));
    const float dryLeft = left, dryRight = right;

    const float l1 = (1.0f - crosstalk) * left + crosstalk * right;
    const float r1 = (1.0f - crosstalk) * right + crosstalk * left;
    const float mean = (l1 + r1) / 2.0f;
    float vl = g * ((1.0f - 0.12f * link) * l1 + 0.12f * link * mean);
    float vr = g * ((1.0f - 0.12f * link) * r1 + 0.12f * link * mean);

    // Stages alternate the sign of their bias; each removes its own static offset.
    for (int stage = 0; stage < stages; ++stage)
    {
        const float k = 1.0f + 0.55f * ch + 0.08f * (float)stage;
        const float bias = (stage % 2 == 1 ? -0.018f : 0.018f) * ch;
        const float offset = std::tanh (k * bias);
        vl = 0.94f * (std::tanh (k * (bias + vl)) - offset);
        vr = 0.94f * (std::tanh (k * (bias + vr)) - offset);
    }

    const float toneStep = clampedLowpassStep (5000.0 * std::pow (3.4, (double)b), sampleRate);
    toneLeft = toneLeft + (vl - toneLeft) * toneStep;
    toneRight = toneRight + (vr - toneRight) * toneStep;

    const float gain = outputGain (driveDb, 0.3f, h, i);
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
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), hy = knobFraction (settings, toneKnob::D);
    const float f = knobFraction (settings, toneKnob::E), air = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 20.0f * a;
    const float g = gainFromDb (driveDb);
    const float k = 1.0f + 2.2f * c;
    const float dryLeft = left, dryRight = right;

    const float fluxStep = clampedLowpassStep (120.0 + 260.0 * (double)f, sampleRate);
    fluxLeft = fluxLeft + (dryLeft - fluxLeft) * fluxStep;
    fluxRight = fluxRight + (dryRight - fluxRight) * fluxStep;

    const float hysteresisStep = 0.002f + 0.02f * hy;
    hysteresisLeft = hysteresisLeft + (fluxLeft - hysteresisLeft) * hysteresisStep;
    hysteresisRight = hysteresisRight + (fluxRight - hysteresisRight) * hysteresisStep;

    // The remembered low band raises the drive and shifts the operating point.
    auto shape = [&] (float dry, float hysteresis)
    {
        const float offset = 0.35f * hy * hysteresis;
        return std::tanh (k * (g * dry * (1.0f + 5.0f * f * std::abs (hysteresis)) + offset)) - std::tanh (k * offset);
    };
    const float wetLeft = shape (dryLeft, hysteresisLeft);
    const float wetRight = shape (dryRight, hysteresisRight);

    const double cutoff = 4500.0 * std::pow (3.8, (double)b) * (1.0 - 0.42 * (double)air);
    const float toneStep = clampedLowpassStep (cutoff, sampleRate);
    toneLeft = toneLeft + (wetLeft - toneLeft) * toneStep;
    toneRight = toneRight + (wetRight - toneRight) * toneStep;

    const float gain = outputGain (driveDb, 0.36f, h, i);
    const float m = mixAmount (mixGain);
    blendGainedWet (left, toneLeft, gain, m, dryLeft);
    blendGainedWet (right, toneRight, gain, m, dryRight);
}

} // namespace kelvo
