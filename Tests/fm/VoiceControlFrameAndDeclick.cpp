// The per-sample control frame (expression, pitch, pan, modulation depth) and
// the crossfade that hides routing changes under a sounding voice.
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// At this rate 3 ms is 144 samples, 25 ms is 1200 and 50 ms is 2400, the time constants behind the
// expected smoothing steps below.
constexpr double rate = 48000.0;

// Derives the active flag from the value, so a value of 0 switches the slot off. The pressure,
// slide and velocity flags stay as defaultPatchSettings left them.
void setActiveSlot (EngineSettings& s, int slot, float value)
{
    s.slotTarget[slot] = value;
    s.slotActive[slot] = value > 0.0f;
}
} // namespace

// Note 57 lies twelve semitones below 69, so its target is 440 / 2 = 220 Hz. With glide off a
// single call must bring the voice from 1000 Hz to exactly that.
TEST (VoiceControlFrame, PitchIsTheFrequencyTimesTheTransposeWithoutVibrato)
{
    EngineSettings s = defaultPatchSettings ();
    FMVoice voice;
    startNote (voice, 57, 100);
    voice.frequency = 1000.0; // a jump, since glide is off
    auto frame = FMVoice::buildControlFrame (s, voice, 0.1, rate);
    EXPECT_EQ (frame.pitch, 220.0);
    EXPECT_EQ (voice.frequency, 220.0);

    setActiveSlot (s, EngineSettings::bendUpSlot, 7.0f);
    frame = FMVoice::buildControlFrame (s, voice, 0.1, rate);
    EXPECT_NEAR (frame.pitch, 220.0 * std::pow (2.0, 7.0 / 12.0), 1.0e-9);

    // Clears only the flag and leaves the target at 7, so the next check also shows that an
    // inactive slot adds nothing: 5 semitones down, not 7 - 5 = 2 up.
    s.slotActive[EngineSettings::bendUpSlot] = false;
    setActiveSlot (s, EngineSettings::bendDownSlot, 5.0f);
    frame = FMVoice::buildControlFrame (s, voice, 0.1, rate);
    EXPECT_NEAR (frame.pitch, 220.0 * std::pow (2.0, -5.0 / 12.0), 1.0e-9);
}

TEST (VoiceControlFrame, VibratoSwingsAboutAQuarterSemitoneAtFullDepth)
{
    EngineSettings s = defaultPatchSettings ();
    setActiveSlot (s, EngineSettings::vibratoSlot, 100.0f);
    FMVoice voice;
    startNote (voice, 69, 127);
    // At t = 1/24 s the sine argument is 2 pi x 6 / 24 = pi / 2, where the swing peaks at 1.
    const double t = 1.0 / (4.0 * 6.0); // a quarter period of the 6 Hz vibrato
    const auto frame = FMVoice::buildControlFrame (s, voice, t, rate);
    // 0.057762265 is ln 2 / 12, the slope of the semitone ratio at 0. The multiplier is therefore
    // linear in the depth, 1.016173, where the exact power 2^(0.28 / 12) would give about 1.016305
    // and miss the tolerance.
    EXPECT_NEAR (frame.pitchMultiplier, 1.0 + 0.28 * 0.057762265, 1.0e-12);
}

TEST (VoiceControlFrame, GlideIsAOnePoleWithTheGlideTime)
{
    EngineSettings s = defaultPatchSettings ();
    s.glideEnabled = true;
    s.glideSeconds = 0.05f;
    FMVoice voice;
    startNote (voice, 69, 127);
    // Must follow startNote, which sets the frequency to the target and would leave no distance to
    // glide.
    voice.frequency = 220.0;
    FMVoice::buildControlFrame (s, voice, 0.0, rate);
    // Widens the float 0.05f as the setting holds it; the double 0.05 would shift the result by
    // slightly more than the 1e-9 allowed. One sample covers 1/2400 of the way, from 220 to about
    // 220.092 Hz.
    const double g = std::exp (-1.0 / (static_cast<double> (0.05f) * rate));
    EXPECT_NEAR (voice.frequency, (220.0 - 440.0) * g + 440.0, 1.0e-9);
}

// For note 108 at full spread, mode 2 leads to the right end and mode 3 to the left. One call
// moves the pan by k25, about 0.00083 of the distance, which pins the 25 ms time constant.
TEST (VoiceControlFrame, KeyboardPanSettlesAtTheSideAndAlternatePanJumps)
{
    struct Case
    {
        int mode;
        double expected;
    };
    for (Case c : {Case{2, 1.0}, Case{3, -1.0}})
    {
        EngineSettings s = defaultPatchSettings ();
        s.panSpreadMode = c.mode;
        setActiveSlot (s, EngineSettings::panSpreadSlot, 100.0f);
        FMVoice voice;
        startNote (voice, 108, 127);
        FMVoice::updateExpression (s, voice, 0.0, rate);
        const double k25 = 1.0 - std::exp (-1.0 / (0.025 * rate));
        EXPECT_NEAR (voice.pan, k25 * c.expected, 1.0e-12) << c.mode;
        // One second is 40 time constants, so what remains of the distance, e^-40, is far below
        // the tolerance.
        for (int n = 0; n < 48000; ++n)
            FMVoice::updateExpression (s, voice, 0.0, rate);
        EXPECT_NEAR (voice.pan, c.expected, 1.0e-9) << c.mode;
    }

    // With panSpreadMode left at its default, the two notes differ only in their seed, and that
    // alone picks the side. The exact comparison after one call shows that this pan isn't
    // smoothed; a spread of 50 gives 0.5.
    EngineSettings s = defaultPatchSettings ();
    setActiveSlot (s, EngineSettings::panSpreadSlot, 50.0f);
    FMVoice odd, even;
    startNote (odd, 60, 127, 1.0, 7u);
    startNote (even, 60, 127, 1.0, 8u);
    FMVoice::updateExpression (s, odd, 0.0, rate);
    FMVoice::updateExpression (s, even, 0.0, rate);
    EXPECT_EQ (odd.pan, -0.5);
    EXPECT_EQ (even.pan, 0.5);
}

TEST (VoiceControlFrame, ExpressionSmoothsAndNeverGoesNegative)
{
    EngineSettings s = defaultPatchSettings ();
    FMVoice voice;
    startNote (voice, 60, 127);
    // Value and target are equal, so the smoother has nothing to move and the 0 in the frame can
    // only come from the lower limit.
    voice.pressure = -0.2;
    voice.pressureTarget = -0.2;
    voice.slideTarget = 1.0;
    auto frame = FMVoice::updateExpression (s, voice, 0.0, rate);
    EXPECT_EQ (frame.pressure, 0.0);
    EXPECT_NEAR (frame.slide, 0.0015, 1.0e-15);

    // Centred slide measures from the middle and doubles the distance: (0.8 - 0.5) x 2 = 0.6.
    // Value and target are equal again to keep smoothing out of the result.
    s.centredSlide = true;
    voice.slide = 0.8;
    voice.slideTarget = 0.8;
    frame = FMVoice::updateExpression (s, voice, 0.0, rate);
    EXPECT_NEAR (frame.slide, 0.6, 1.0e-12);
}

// resetForNoteStart leaves modulationScaleState at -1, which is no valid scale, and the first call
// then takes 6 x 0.55 = 3.3 directly. A smoothed start would fade the modulation in at each note.
TEST (VoiceControlFrame, ModulationScaleTakesItsTargetOnTheFirstSample)
{
    EngineSettings s = defaultPatchSettings ();
    s.modAmount = 0.55f;
    FMVoice voice;
    startNote (voice, 60, 127);
    auto frame = FMVoice::buildControlFrame (s, voice, 0.0, rate);
    EXPECT_NEAR (frame.modulationScale, 6.0 * 0.55, 1.0e-6);
    s.modAmount = 2.0f; // clamped to full depth, reached through the 3 ms smoother
    frame = FMVoice::buildControlFrame (s, voice, 0.0, rate);
    // k is about 0.00692, so the second call moves from 3.3 towards the limit 6 and reaches about
    // 3.3187.
    const double k = 1.0 - std::exp (-1.0 / (0.003 * rate));
    EXPECT_NEAR (frame.modulationScale, 6.0 * 0.55f + k * (6.0 - 6.0 * 0.55f), 1.0e-9);
}

// Xorshift maps 0 to 0 and would never leave it, which is why seed 0 has to draw the same sequence
// as seed 1.
TEST (VoiceStartPhases, SeedZeroDrawsFromSeedOneAndSubVoicesSitAFixedDistanceApart)
{
    FMVoice a, b;
    a.seed = 0;
    b.seed = 1;
    FMVoice::resetForNoteStart (a);
    FMVoice::resetForNoteStart (b);
    EXPECT_EQ (a.twoOperatorRandomState, b.twoOperatorRandomState);

    uint32_t state = 1;
    const uint32_t x = xorshift32 (state);
    EXPECT_EQ (x, 270369u); // 1 ^ (1 << 13) = 8193; ^ (8193 >> 17) = 8193; ^ (8193 << 5) = 270369
    const double start = x * twoPi / 4294967295.0;
    EXPECT_NEAR (a.twoOperatorPhases[3][0], start, 1.0e-12);
    // Index 3 is the centre with offset 0, and the outer ones sit 1.89 rad to either side. fmod
    // keeps the sign of its argument, so twoPi is added first to bring the negative offsets into
    // range.
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR (a.twoOperatorPhases[k][1], std::fmod (start + (k - 3) * 0.63 + twoPi, twoPi), 1.0e-12) << k;
}

TEST (PatchChangeCrossfade, LastsTwentyFourMillisecondsAndStartsFromTheOldOutput)
{
    for (double sampleRate : {48000.0, 20.0})
    {
        // 0.024 x 48000 = 1152 samples. At 20 Hz the product is 0.48, and the length must still be
        // one sample.
        const int expectedLength = sampleRate > 1000.0 ? 1152 : 1;
        EngineSettings s;
        FMVoice voice;
        FMVoice::resetForNoteStart (voice);
        s.routingSignature = 11;
        // Ten silent samples under the first signature give the crossfade an old output of 0 to
        // start from.
        for (int n = 0; n < 10; ++n)
        {
            float l = 0.0f, r = 0.0f;
            FMVoice::applyPatchChangeCrossfade (s, voice, sampleRate, l, r);
            EXPECT_EQ (l, 0.0f);
        }

        // The routing changes while the new routing plays a constant 1.
        s.routingSignature = 12;
        int running = 0;
        float first = -1.0f;
        for (int n = 0; n < 3000; ++n)
        {
            // Read before the call, which counts the sample down. The first sample is added by
            // hand because its fade begins inside the call, while the counter still stands at 0.
            const bool wasRunning = n == 0 || voice.declickSamplesLeft > 0;
            float l = 1.0f, r = 1.0f;
            FMVoice::applyPatchChangeCrossfade (s, voice, sampleRate, l, r);
            if (n == 0)
                first = l;
            if (wasRunning)
                ++running;
            else
                EXPECT_EQ (l, 1.0f) << n;
            EXPECT_EQ (l, r);
        }
        EXPECT_EQ (running, expectedLength) << sampleRate;
        if (sampleRate > 1000.0)
        {
            // First sample: the follower moves c^2 from 0; the blend weight is 0.
            const double c = 1.0 - std::exp (-1.0 / (0.003 * sampleRate));
            EXPECT_NEAR (first, c * c, 1.0e-7);
        }
    }
}

TEST (PatchChangeCrossfade, ASecondChangeRestartsFromTheCurrentOutput)
{
    EngineSettings s;
    FMVoice voice;
    FMVoice::resetForNoteStart (voice);
    float l = 0.0f, r = 0.0f;
    // One silent call before the change sets the old output from which the first fade starts.
    FMVoice::applyPatchChangeCrossfade (s, voice, rate, l, r);

    s.routingSignature = 1;
    for (int n = 0; n < 500; ++n)
    {
        l = r = 1.0f;
        FMVoice::applyPatchChangeCrossfade (s, voice, rate, l, r);
    }
    EXPECT_EQ (voice.declickSamplesLeft, 1152 - 500);
    // Has to be saved here, since the next call overwrites lastOutput.
    const float partly = voice.lastOutput[0];

    s.routingSignature = 2;
    l = r = 1.0f;
    FMVoice::applyPatchChangeCrossfade (s, voice, rate, l, r);
    // A full new length less the sample just rendered; a fade that merely ran on would have 651
    // left.
    EXPECT_EQ (voice.declickSamplesLeft, 1151);
    // Held restarts at the partly faded output and keeps its slope for one step.
    EXPECT_NEAR (voice.declickHeld[0], partly + voice.declickVelocity[0], 1.0e-6);
}

// Fields are first set to values that the reset must replace, so one it forgets shows up as a
// leftover of the previous note. A new state field in the voice needs a line in both halves.
TEST (VoiceStartPhases, NoteStartClearsTheEngineStateOfThePreviousNote)
{
    FMVoice voice;
    voice.operatorPhases[1][2] = 2.0;
    voice.previousOutputs[0][0] = 0.5;
    voice.sixOperatorPhases[2][5] = 1.0;
    voice.sixOperatorEnvelopes[3].level = -12.0;
    voice.sixOperatorEnvelopes[3].stage = 2;
    voice.sixOperatorInitialised = true;
    voice.feedbackHistory[1][1] = 0.3;
    voice.modulationScaleState = 2.0;
    voice.unisonRamp = 1.0;
    voice.declickSamplesLeft = 10;
    voice.declickPrimed = true;
    voice.toneStateRight = 0.4;
    voice.planCacheValid = true;
    FMVoice::resetForNoteStart (voice);

    EXPECT_EQ (voice.operatorPhases[1][2], 0.0);
    EXPECT_EQ (voice.previousOutputs[0][0], 0.0);
    EXPECT_EQ (voice.sixOperatorPhases[2][5], 0.0);
    // Level and target rest at the same -96, not at 0, so the envelope starts with no distance to
    // cover.
    EXPECT_EQ (voice.sixOperatorEnvelopes[3].level, -96.0);
    EXPECT_EQ (voice.sixOperatorEnvelopes[3].target, -96.0);
    EXPECT_EQ (voice.sixOperatorEnvelopes[3].stage, 0);
    EXPECT_EQ (voice.sixOperatorEnvelopes[3].timeScale, 1.0);
    EXPECT_FALSE (voice.sixOperatorInitialised);
    EXPECT_EQ (voice.feedbackHistory[1][1], 0.0);
    // The negative value makes the first control frame take its modulation scale at once, while 0
    // would be a real scale to smooth from.
    EXPECT_EQ (voice.modulationScaleState, -1.0);
    EXPECT_EQ (voice.unisonRamp, 0.0);
    EXPECT_EQ (voice.declickSamplesLeft, 0);
    EXPECT_FALSE (voice.declickPrimed);
    EXPECT_EQ (voice.toneStateRight, 0.0);
    EXPECT_FALSE (voice.planCacheValid);
}
