// Drive, filter and pan of the voice output stage.
#include "VoiceTestSupport.h"
#include "fm/VoiceOutputStage.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

// The curve is (setting / 100)^1.5 x 17000 + 40, so 50 gives about 6050 Hz. Settings above 100
// count as 100.
TEST (VoiceOutputStageShapesTheVoice, FilterCutoffRunsFrom40HzAndIsLimitedByTheRate)
{
    EXPECT_DOUBLE_EQ (voiceFilterCutoffHz (0.0), 40.0);
    EXPECT_DOUBLE_EQ (voiceFilterCutoffHz (100.0), 17040.0);
    EXPECT_DOUBLE_EQ (voiceFilterCutoffHz (150.0), 17040.0);
    EXPECT_NEAR (voiceFilterCutoffHz (50.0), std::pow (0.5, 1.5) * 17000.0 + 40.0, 1.0e-9);

    // At 48 kHz the filter limits 17040 Hz to 0.245 x 48000 = 11760 Hz: both
    // settings filter identically, while 11000 Hz does not.
    double limited[2] = {}, exact[2] = {}, lower[2] = {};
    for (int n = 0; n < 64; ++n)
    {
        const float x = (n % 7 == 0) ? 1.0f : -0.25f;
        const float a = stateVariableLowPass (limited, x, 17040.0, 0.0, 48000.0);
        const float b = stateVariableLowPass (exact, x, 11760.0, 0.0, 48000.0);
        const float c = stateVariableLowPass (lower, x, 11000.0, 0.0, 48000.0);
        EXPECT_EQ (a, b) << n;
        // From rest the first output depends on the cutoff alone, so a difference must already
        // show here.
        if (n == 0)
        {
            EXPECT_NE (a, c);
        }
    }
}

// The q range runs from k = 2 at 0, well damped, to k = 0.1 at 1, strongly resonant.
TEST (VoiceOutputStageShapesTheVoice, StateVariableFilterFollowsItsDifferenceEquations)
{
    // One step from rest: g = tan(pi f / fs), k = 1 / (q x 9.5 + 0.5),
    // low = a3 x x with a3 = g^2 / (1 + g (g + k)).
    for (double q : {0.0, 0.5, 1.0})
    {
        double state[2] = {};
        const double g = std::tan (3.14159265358979323846 * 1000.0 / 48000.0);
        const double k = 1.0 / (q * 9.5 + 0.5);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const float low = stateVariableLowPass (state, 1.0f, 1000.0, q, 48000.0);
        EXPECT_FLOAT_EQ (low, (float)(g * g * a1)) << q;
        // The integrators store twice the new value less the old state. From rest that is twice
        // the band-pass and twice the low-pass output.
        EXPECT_NEAR (state[0], 2.0 * g * a1, 1.0e-12) << q;
        EXPECT_NEAR (state[1], 2.0 * g * g * a1, 1.0e-12) << q;
    }
}

TEST (VoiceOutputStageShapesTheVoice, SoftDriveIsNeutralAtZeroAndCompensatedAtFull)
{
    // Zero and negative drive must return the input bit for bit, hence the exact comparison.
    EXPECT_EQ (softDrive (0.3f, 0.0f), 0.3f);
    EXPECT_EQ (softDrive (0.3f, -0.5f), 0.3f);
    // Full drive: tanh(10 x) with the gain (9 + 1)^-0.7.
    for (float x : {-0.8f, 0.05f, 0.5f})
        EXPECT_NEAR (softDrive (x, 1.0f), std::tanh (10.0f * x) * std::pow (10.0f, -0.7f), 1.0e-6f) << x;
    // The tolerance of 0 demands equality: drive above 1 counts as 1. Both sides give about
    // 0.1995, as tanh(5) is nearly 1 and the gain is 0.1995.
    EXPECT_NEAR (softDrive (0.5f, 2.0f), softDrive (0.5f, 1.0f), 0.0f);
}

// Panning only lowers the far channel and never raises the near one: at 0 both keep 0.5, at 1 the
// left is 0 and the right still 0.5. A pan of 3 acts like 1.
TEST (VoiceOutputStageShapesTheVoice, PanOneSilencesTheLeftChannelOnly)
{
    EngineSettings settings = defaultPatchSettings ();
    settings.filterEnabled = false;
    for (double pan : {1.0, 3.0, -1.0, 0.0})
    {
        FMVoice voice;
        voice.pan = pan;
        FMVoiceControlFrame frame;
        float left = 0.0f, right = 0.0f;
        // Past the start fade, a steady input to a settled tone filter.
        voice.toneStateLeft = voice.toneStateRight = 0.5;
        renderVoiceOutput (settings, voice, frame, 0.01, 48000.0, 0.5, 0.5, left, right);
        const double p = std::min (std::max (pan, -1.0), 1.0);
        EXPECT_FLOAT_EQ (left, (float)(0.5 * std::min (1.0 - p, 1.0))) << pan;
        EXPECT_FLOAT_EQ (right, (float)(0.5 * std::min (1.0 + p, 1.0))) << pan;
    }
}

// Pressure moves the drive from slotBase, 0, to the set value, 100. Without pressure the input
// passes as 0.5; at full pressure it is driven fully, to about 0.1995.
TEST (VoiceOutputStageShapesTheVoice, PerNoteDriveMovesFromItsBaseWithTheVoicePressure)
{
    EngineSettings settings = defaultPatchSettings ();
    settings.filterEnabled = false;
    settings.drive = 100.0f;
    settings.pressureFlag[EngineSettings::driveSlot] = true;
    settings.slotBase[EngineSettings::driveSlot] = 0.0f;

    for (double pressure : {0.0, 1.0})
    {
        // A new voice for each pass keeps the filter state of the previous one out of the result.
        FMVoice voice;
        voice.toneStateLeft = voice.toneStateRight = 0.5;
        FMVoiceControlFrame frame;
        // Written straight into the frame, so the smoothing in updateExpression plays no part.
        frame.pressure = pressure;
        float left = 0.0f, right = 0.0f;
        renderVoiceOutput (settings, voice, frame, 0.01, 48000.0, 0.5, 0.5, left, right);
        const float expected = pressure > 0.0 ? softDrive (0.5f, 1.0f) : 0.5f;
        EXPECT_FLOAT_EQ (left, expected) << pressure;
    }
}
