#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelvo
{
// Input modes of expressionMode.
enum ExpressionMode
{
    standardExpressionMode = 0,
    mpeLowerExpressionMode = 1,
    mpeUpperExpressionMode = 2,
    multiExpressionMode = 3,
    mpeBothExpressionMode = 4
};

// Slide interpretations of slideMode.
enum SlideMode
{
    slideOff = 0,
    slideDevice = 1,
    slideAppUni = 2,
    slideAppRelativeBi = 3
};

// Bend, pressure and slide as they arrived per MIDI channel (index = channel - 1),
// and the MPE zones.
struct ChannelExpressionState
{
    double lastPitchBend = 0.0;
    double channelPitchBend[16] = {};
    double channelPressure[16] = {};
    double channelSlide[16] = {};
    int lastSlideControllerValue[16] = {};
    int slideReference[16] = {};
    bool slideReferenceCaptured[16] = {};
    bool slideReceived[16] = {};
    juce::MPEZoneLayout zoneLayout;
};

// The input parameters as last applied; the MIDI handler reads only these.
struct ExpressionInputConfig
{
    int expressionMode = mpeLowerExpressionMode;
    int pitchBendRange = 2;
    int mpePitchBendRange = 48;
    int mpeLowerMembers = 15;
    int mpeUpperMembers = 15;
    int slideController = 74;
    int slideMode = slideDevice;
    double slideRange = 100.0;
    double tuneLock = 0.0;
    bool applied = false;

    bool isMpe () const noexcept
    {
        return expressionMode == mpeLowerExpressionMode || expressionMode == mpeUpperExpressionMode ||
               expressionMode == mpeBothExpressionMode;
    }
    double neutralSlide () const noexcept { return slideMode == slideAppRelativeBi ? 0.5 : 0.0; }
};
} // namespace kelvo
