#include "effects/dynamics/DistortionEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

float fourTimesStep (double rate)
{
    const float fs = (float)std::max (rate, 1.0);
    return 1.0f - std::exp (-twoPiF * 0.45f * fs / (4.0f * fs));
}

// The oversampled stage shared by the four devices with a DistortionShaperState.
template <typename Shape>
void runFourTimes (DistortionShaperState& s, float left, float right, Shape&& shape, float& outLeft, float& outRight)
{
    const float c4 = fourTimesStep (s.sampleRate);
    for (int k = 1; k <= 4; ++k)
    {
        const float t = (float)k / 4.0f;
        const float yl = shape (s.previousLeft + (left - s.previousLeft) * t);
        const float yr = shape (s.previousRight + (right - s.previousRight) * t);
        s.stage1Left = s.stage1Left + (yl - s.stage1Left) * c4;
        s.stage2Left = s.stage2Left + (s.stage1Left - s.stage2Left) * c4;
        s.stage1Right = s.stage1Right + (yr - s.stage1Right) * c4;
        s.stage2Right = s.stage2Right + (s.stage1Right - s.stage2Right) * c4;
    }
    s.previousLeft = left;
    s.previousRight = right;
    outLeft = s.stage2Left;
    outRight = s.stage2Right;
}

// What the four shaped devices do after their stage: DC blocker, compensation, tone,
// trim and the blend with the dry input.
struct PostStage
{
    float dcStep, toneStep, compensation, trim, mix;
};

PostStage makePostStage (double dcCornerHz, float b, float compensation, float trimDb, float mixGain, double rate)
{
    PostStage p;
    p.dcStep = clampedLowpassStep (dcCornerHz, rate);
    p.toneStep = clampedLowpassStep (700.0 * std::pow (14.0, (double)b), rate);
    p.compensation = compensation;
    p.trim = gainFromDb (trimDb);
    p.mix = mixAmount (mixGain);
    return p;
}

float dcBlock (float& dc, float wet, float step)
{
    dc = dc + (wet - dc) * step;
    return wet - dc;
}

void tonePoleAndBlend (float& tone, float input, const PostStage& p, float& sample, float dry)
{
    tone = tone + (input - tone) * p.toneStep;
    sample = tone * p.trim * p.mix + dry * (1.0f - p.mix);
}

float triangleFold (float u, float depth)
{
    float phase = std::fmod (u * depth + 1.0f, 4.0f);
    if (phase < 0.0f)
        phase += 4.0f;
    return 1.0f - std::abs (phase - 2.0f);
}

} // namespace

void DistortionShaperState::prepare (double newSampleRate)
{
    *this = DistortionShaperState ();
    sampleRate = newSampleRate;
}

float modernWaveshape (float x, int curve)
{
    if (curve == 1)
        return clampF (x, -1.0f, 1.0f);
    if (curve == 2)
        return x >= 0.0f ? std::tanh (x) : 0.7f * std::tanh (1.6f * x);
    return std::tanh (x);
}

int modernWaveshaperCurve (float knobE)
{
    const float e = clampF (knobE, 0.0f, 100.0f) / 100.0f;
    return (int)std::min (std::max (std::nearbyint (2.0f * e), 0.0f), 2.0f);
}

int rectifierMode (float knobE)
{
    const float e = (float)(std::min (std::max ((double)knobE, 0.0), 100.0) / 100.0);
    return (int)std::min (std::max (std::lround (2.0f * e), 0L), 2L);
}

float distortionOutputCompensation (float driveDb, float knobC, float factor)
{
    return gainFromDb (-(driveDb - 6.0f) * factor * knobC);
}

void tubeDistortionShaper (DistortionShaperState& state, float left, float right,
                           const TubeDistortionShaperParameters& p, float& outLeft, float& outRight)
{
    const float b = p.bias + 0.18f * p.evenAmount;
    const float k2 = 0.75f + 0.35f * p.k;
    const float offset1 = std::tanh (p.k * b);
    const float offset2 = std::tanh (k2 * 0.35f * b);
    const float heavy = 0.65f + 0.15f * p.character;
    const float light = 0.35f - 0.15f * p.character;
    runFourTimes (
        state, left, right,
        [&] (float x)
        {
            const float y1 = std::tanh (p.k * (x * p.driveGain * p.sagGain + b)) - offset1;
            const float y2 = std::tanh (k2 * (0.35f * b + y1)) - offset2;
            return heavy * y2 + light * y1;
        },
        outLeft, outRight);
}

void fuzzShaper (DistortionShaperState& state, float left, float right, const FuzzShaperParameters& p, float& outLeft,
                 float& outRight)
{
    const float k = 1.0f + 1.8f * p.texture;
    const float c3 = 0.1f + 0.35f * p.texture;
    const float steepness = 1.8f + 2.0f * p.character;
    const float offset = 0.35f * clampF (k * p.bias, -1.0f, 1.0f);
    runFourTimes (
        state, left, right,
        [&] (float xk)
        {
            const float x = xk * p.driveGain + p.bias;
            float y = (1.0f - p.character) * std::tanh (steepness * x) + p.character * clampF (x, -1.0f, 1.0f);
            y = k * (y - c3 * y * y * y);
            return clampF (y, -1.0f, 1.0f) - offset;
        },
        outLeft, outRight);
}

void rectifierShaper (DistortionShaperState& state, float left, float right, const RectifierShaperParameters& p,
                      float& outLeft, float& outRight)
{
    const float straight = (1.0f - p.amount) * (1.0f - 0.7f * p.asymmetry);
    const float steep = 1.0f + 1.5f * p.amount;
    runFourTimes (
        state, left, right,
        [&] (float xk)
        {
            const float x = xk * p.driveGain + p.bias;
            const float rectified =
                p.mode == 0 ? std::abs (x) : (p.mode == 1 ? std::max (x, 0.0f) : std::min (x, 0.0f));
            return std::tanh (steep * (straight * x + p.amount * rectified));
        },
        outLeft, outRight);
}

void wavefolderShaper (DistortionShaperState& state, float left, float right, const WavefolderShaperParameters& p,
                       float& outLeft, float& outRight)
{
    const float offset = 0.3f * triangleFold (p.bias + p.symmetry, p.depth);
    runFourTimes (
        state, left, right,
        [&] (float xk)
        {
            const float tri = triangleFold (xk * p.driveGain + p.bias + p.symmetry, p.depth);
            return p.softness * std::sin (tri * piF / 2.0f) + (1.0f - p.softness) * tri - offset;
        },
        outLeft, outRight);
}

//==============================================================================
void ModernWaveshaperEngine::prepare (double)
{
    *this = ModernWaveshaperEngine ();
}

void ModernWaveshaperEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                      double sampleRate)
{
    const float driveDb = 6.0f + 0.3f * knobPercent (settings, toneKnob::A);
    const float g = gainFromDb (driveDb);
    const float bias = (knobPercent (settings, toneKnob::D) - 50.0f) * 0.006f;
    const int curve = modernWaveshaperCurve (settings.macro ('E'));
    const float restOffset = modernWaveshape (bias, curve);

    const float dryLeft = left, dryRight = right;
    const float c4 = fourTimesStep (sampleRate);
    for (int k = 1; k <= 4; ++k)
    {
        const float t = (float)k / 4.0f;
        const float yl = modernWaveshape ((previousLeft + (left - previousLeft) * t) * g + bias, curve) - restOffset;
        const float yr = modernWaveshape ((previousRight + (right - previousRight) * t) * g + bias, curve) - restOffset;
        stage1Left = stage1Left + (yl - stage1Left) * c4;
        stage2Left = stage2Left + (stage1Left - stage2Left) * c4;
        stage1Right = stage1Right + (yr - stage1Right) * c4;
        stage2Right = stage2Right + (stage1Right - stage2Right) * c4;
    }
    previousLeft = dryLeft;
    previousRight = dryRight;

    const float compensation = gainFromDb (-(driveDb - 6.0f) * 0.6f * (knobPercent (settings, toneKnob::C) / 100.0f));
    const double b = knobPercent (settings, toneKnob::B) / 100.0f;
    const double cutoff = 900.0 * std::pow (8.7778, b);
    const float toneStep = (float)(1.0 - std::exp (-twoPi * cutoff / std::max (sampleRate, 1.0)));
    toneLeft = toneLeft + (stage2Left * compensation - toneLeft) * toneStep;
    toneRight = toneRight + (stage2Right * compensation - toneRight) * toneStep;

    const float m = mixAmount (mixGain);
    left = toneLeft * m + dryLeft * (1.0f - m);
    right = toneRight * m + dryRight * (1.0f - m);
}

//==============================================================================
void TubeDistortionEngine::prepare (double sampleRate)
{
    *this = TubeDistortionEngine ();
    shaper.prepare (sampleRate);
}

void TubeDistortionEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), s = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 3.0f + 30.0f * a;
    const float dryLeft = left, dryRight = right;

    const float detector = peakOf (left, right);
    followAttackRelease (sagEnvelope, detector, 0.01, 0.18, sampleRate);

    TubeDistortionShaperParameters p;
    p.driveGain = gainFromDb (driveDb);
    p.bias = (d - 0.5f) * 0.38f;
    p.evenAmount = h;
    p.k = 1.0f + 2.8f * e;
    p.sagGain = 1.0f / (1.0f + sagEnvelope * s * 2.2f);
    p.character = e;

    float wetLeft, wetRight;
    tubeDistortionShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const PostStage post = makePostStage (18.0, b, distortionOutputCompensation (driveDb, c, 0.48f), i * 12.0f - 6.0f,
                                          mixGain, sampleRate);
    tonePoleAndBlend (toneLeft, dcBlock (dcLeft, wetLeft, post.dcStep) * post.compensation, post, left, dryLeft);
    tonePoleAndBlend (toneRight, dcBlock (dcRight, wetRight, post.dcStep) * post.compensation, post, right, dryRight);
}

//==============================================================================
void FuzzEngine::prepare (double sampleRate)
{
    *this = FuzzEngine ();
    shaper.prepare (sampleRate);
}

void FuzzEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                          double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), gt = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 12.0f + 36.0f * a;
    const float dryLeft = left, dryRight = right;

    // The gate closes down to 1 - G when the input envelope falls below its threshold.
    const float detector = peakOf (left, right);
    followAttackRelease (gateEnvelope, detector, 0.002, 0.06, sampleRate);
    const float threshold = gt * 0.1f + 0.001f;
    const float target = gateEnvelope > threshold ? 1.0f : 1.0f - gt;
    followAttackRelease (gateGain, target, 0.001, 0.018, sampleRate);

    FuzzShaperParameters p;
    p.driveGain = gainFromDb (driveDb);
    p.bias = (d - 0.5f) * 0.55f;
    p.character = e;
    p.texture = h;

    float wetLeft, wetRight;
    fuzzShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const PostStage post = makePostStage (22.0, b, distortionOutputCompensation (driveDb, c, 0.62f), i * 14.0f - 8.0f,
                                          mixGain, sampleRate);
    tonePoleAndBlend (toneLeft, gateGain * dcBlock (dcLeft, wetLeft, post.dcStep) * post.compensation, post, left,
                      dryLeft);
    tonePoleAndBlend (toneRight, gateGain * dcBlock (dcRight, wetRight, post.dcStep) * post.compensation, post, right,
                      dryRight);
}

//==============================================================================
void RectifierEngine::prepare (double sampleRate)
{
    *this = RectifierEngine ();
    shaper.prepare (sampleRate);
}

void RectifierEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                               double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float r = knobFraction (settings, toneKnob::G);
    const float w = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float driveDb = 6.0f + 30.0f * a;
    const float dryLeft = left, dryRight = right;

    RectifierShaperParameters p;
    p.driveGain = gainFromDb (driveDb);
    p.bias = (d - 0.5f) * 0.45f;
    p.mode = rectifierMode (settings.macro ('E'));
    p.amount = r;
    p.asymmetry = w;

    float wetLeft, wetRight;
    rectifierShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    const PostStage post =
        makePostStage (25.0, b, distortionOutputCompensation (driveDb, c, 0.5f), i * 14.0f - 8.0f, mixGain, sampleRate);
    tonePoleAndBlend (toneLeft, dcBlock (dcLeft, wetLeft, post.dcStep) * post.compensation, post, left, dryLeft);
    tonePoleAndBlend (toneRight, dcBlock (dcRight, wetRight, post.dcStep) * post.compensation, post, right, dryRight);
}

//==============================================================================
void WavefolderEngine::prepare (double sampleRate)
{
    *this = WavefolderEngine ();
    shaper.prepare (sampleRate);
}

void WavefolderEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double sampleRate)
{
    const float a = knobFraction (settings, toneKnob::A), b = knobFraction (settings, toneKnob::B);
    const float c = knobFraction (settings, toneKnob::C), d = knobFraction (settings, toneKnob::D);
    const float e = knobFraction (settings, toneKnob::E), g = knobFraction (settings, toneKnob::G);
    const float h = knobFraction (settings, toneKnob::H), i = knobFraction (settings, toneKnob::I);

    const float foldDb = 30.0f * a;
    const float dryLeft = left, dryRight = right;

    WavefolderShaperParameters p;
    p.driveGain = gainFromDb (foldDb);
    p.bias = (d - 0.5f) * 0.8f;
    p.symmetry = (e - 0.5f) * 0.65f;
    p.depth = 1.0f + 7.0f * g;
    p.softness = h;

    float wetLeft, wetRight;
    wavefolderShaper (shaper, dryLeft, dryRight, p, wetLeft, wetRight);

    // No fold at all is the neutral point of the compensation.
    const PostStage post = makePostStage (18.0, b, distortionOutputCompensation (foldDb + 6.0f, c, 0.42f),
                                          i * 14.0f - 8.0f, mixGain, sampleRate);
    tonePoleAndBlend (toneLeft, dcBlock (dcLeft, wetLeft, post.dcStep) * post.compensation, post, left, dryLeft);
    tonePoleAndBlend (toneRight, dcBlock (dcRight, wetRight, post.dcStep) * post.compensation, post, right, dryRight);
}

} // namespace kelvo
