#pragma once

// The refresh timer and the editor's keys: the parts the shell needs (the
// preset step, program changes, the CPU readout, the meter, the scope feed
// and the preset-step keys). Live modulation, the count-in and the other
// shortcuts come with [U2].

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::timerCallback ()
{
    const double nowHiRes = juce::Time::getMillisecondCounterHiRes ();
    lastTickTime = nowHiRes;

    const juce::uint32 ms = juce::Time::getMillisecondCounter ();
    if (const int step = processor->programChangeStep.exchange (0); step != 0)
        pendingPresetStep = step;
    stepPreset (ms);
    processor->saveMidiLearnAssignments ();
    if (header.cpuLabel != nullptr)
        header.updateCpuReadout (processor->cpuLoadPercent.load ());
    if (outputMeter != nullptr)
        outputMeter->addPeakSample (processor->outputPeak.load ());
    updateScopeFeed ();
}

template <typename P, typename T> bool CommonPagedSynthEditor<P, T>::keyPressed (const juce::KeyPress& key)
{
    if (key.getTextCharacter () == static_cast<juce::juce_wchar> (0xa7))
    {
        toggleShortcutList ();
        return true;
    }
    if (key.getKeyCode () == juce::KeyPress::leftKey)
    {
        pendingPresetStep = -1;
        return true;
    }
    if (key.getKeyCode () == juce::KeyPress::rightKey)
    {
        pendingPresetStep = 1;
        return true;
    }
    if (virtualKeyboard != nullptr && !virtualKeyboard->isVisible ())
        return virtualKeyboard->keyPressed (key);
    return false;
}

template <typename P, typename T> bool CommonPagedSynthEditor<P, T>::keyStateChanged (bool isKeyDown)
{
    if (virtualKeyboard != nullptr && !virtualKeyboard->isVisible ())
        return virtualKeyboard->keyStateChanged (isKeyDown);
    return false;
}

// Inert until [U2] builds the Main page's Mode, Glide and Vel Range knobs.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::refreshPlayModeControls () {}
} // namespace kelvo
