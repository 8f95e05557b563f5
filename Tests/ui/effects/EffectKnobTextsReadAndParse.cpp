// Effect card knob texts and the parsing of typed values.

#include "effects/catalogue/TempoSyncDivisions.h"
#include "ui/effects/EffectKnobTexts.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
// Checks the conversions between a knob's 0 to 100 position and the text shown for it, in both
// directions. Text functions take the position; value functions take typed text and return a
// position, some with a fallback position as last argument. The cases pin the end points, one or
// more points between them, and what happens to input that is out of range or has no number.
TEST (EffectKnobTexts, DelayTimeInMillisecondsAndDivisions)
{
    EXPECT_EQ (delayTimeText (0.0f, false), "20 ms");
    EXPECT_EQ (delayTimeText (100.0f, false), "1000 ms");
    EXPECT_EQ (delayTimeText (150.0f, false), "1000 ms");
    // The scale is linear from 20 to 1000 ms: (510 - 20) / 980 is 0.5, hence 50. The fallback of 3
    // must not show up.
    EXPECT_NEAR (delayTimeValue ("510", false, 3.0f), 50.0f, 1.0e-4f);
    EXPECT_EQ (delayTimeValue ("abc", false, 30.0f), 0.0f); // no digits reads as 0 ms, clamped
    EXPECT_EQ (delayTimeText (0.0f, true), "1/16T");
    EXPECT_EQ (delayTimeText (100.0f, true), "1 bar");
    EXPECT_NEAR (delayTimeValue ("1/4", true, 3.0f), 70.0f, 1.0f);
    // Typed divisions land exactly on the position of an entry in the division table, here index
    // 8, near 70.
    EXPECT_EQ (delayTimeValue ("1/4", true, 3.0f), tempoSyncDivisionPercent (8));
}

TEST (EffectKnobTexts, TremoloRatePeriodAndBadInput)
{
    EXPECT_EQ (effectRatePeriodText (InstrumentEffectType::Tremolo, 0.0f, false), "20000 ms");
    EXPECT_EQ (effectRatePeriodText (InstrumentEffectType::Tremolo, 100.0f, false), "67 ms");
    // A period of zero has no finite rate, so the fallback position 42 comes back, as it does for
    // text without digits. The delay time differs: there "abc" gives 0 and not the fallback.
    EXPECT_EQ (effectRatePeriodValue (InstrumentEffectType::Tremolo, "0", false, 42.0f), 42.0f);
    EXPECT_EQ (effectRatePeriodValue (InstrumentEffectType::Tremolo, "abc", false, 42.0f), 42.0f);
    EXPECT_NEAR (effectRatePeriodValue (InstrumentEffectType::Tremolo, "20000", false, 42.0f), 0.0f, 0.01f);
}

TEST (EffectKnobTexts, PitchKnobs)
{
    struct Case
    {
        float percent;
        const char* delayPitch;
        const char* up;
        const char* down;
    };
    // The delay pitch spans 24 semitones around the centre, the other two span 12 from zero. At 50
    // that gives 0, 6 and -6.
    for (const auto& c : {Case{0.0f, "-12.0 st", "0.0", "0.0"}, Case{50.0f, "0.0 st", "6.0", "-6.0"},
                          Case{100.0f, "12.0 st", "12.0", "-12.0"}})
    {
        EXPECT_EQ (delayPitchText (c.percent), c.delayPitch);
        EXPECT_EQ (semitonesUpText (c.percent), c.up);
        EXPECT_EQ (semitonesDownText (c.percent), c.down);
    }
    // (-6 + 12) / 24 is 0.25, so 25.
    EXPECT_NEAR (delayPitchValue ("-6"), 25.0f, 1.0e-4f);
    // The downward knob expects a signed value: "5" lies above its range and clamps to 0, while
    // "-5" is 5 / 12, or 41.67.
    EXPECT_EQ (semitonesDownValue ("5"), 0.0f);
    EXPECT_NEAR (semitonesDownValue ("-5"), 41.67f, 0.01f);
    EXPECT_NEAR (semitonesUpValue ("3"), 25.0f, 1.0e-4f);
}
TEST (EffectKnobTexts, ReverbLowCut)
{
    EXPECT_EQ (reverbLowCutText (0.0f), "20 Hz");
    // The scale is logarithmic from 20 to 600 Hz, so the middle is 20 x sqrt(30), about 109.5, and
    // not the linear 310. Backwards, 300 Hz is ln(15) / ln(30), or 79.62.
    EXPECT_EQ (reverbLowCutText (50.0f), "110 Hz");
    EXPECT_EQ (reverbLowCutText (100.0f), "600 Hz");
    EXPECT_NEAR (reverbLowCutValue ("300"), 79.62f, 0.01f);
    // Typed frequencies outside 20 to 600 Hz clamp to the nearer end.
    EXPECT_EQ (reverbLowCutValue ("1000"), 100.0f);
    EXPECT_EQ (reverbLowCutValue ("10"), 0.0f);
}
} // namespace
} // namespace kelvo
