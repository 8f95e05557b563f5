/*
 * Polls the processor on each timer tick and carries its state to the controls, with levels, peak,
 * CPU load and playing steps read from atomics. Arrow keys do not change the preset themselves:
 * they leave a step in pendingPresetStep, which a MIDI program change can overwrite just before
 * the tick calls stepPreset. While the visualization fills the window the tick ends after drawing
 * its frame, so the knobs behind it are not refreshed. The record key, Ctrl+R and the space bar
 * all act by clicking the live export button, whose toggle state is the record of whether
 * recording runs.
 */
#pragma once

// The refresh timer, the one path from the sound engine to the screen, and
// the editor's keys.

#include "processor/StandaloneSettingsFile.h"
#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/MainPageControls.h"

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::timerCallback ()
{
    // A damaged settings file the program found at start-up, told once.
    if (const auto notice = takeSettingsResetNotice (); notice.isNotEmpty ())
        showToast ("Settings reset", notice);

    auto& levels = processor->modulationSourceLevels;
    // Relaxed loads are enough, as each value is only displayed and none is used to judge whether
    // another is ready.
    const auto level = [] (const std::atomic<float>& v) { return v.load (std::memory_order_relaxed); };

    // 1. Performance keys: wheel, expression, pressure, slide, LFO and swell,
    // then the 16 voice display records as they are.
    if (performanceKeys != nullptr && performanceKeys->isVisible ())
    {
        PerformanceKeysOverlay::VoiceView view;
        view.controllerValues = {level (levels.wheel), level (levels.expression), level (levels.pressure),
                                 level (levels.slide), level (levels.lfo),        level (levels.swell)};
        // Without a scope buffer the voices keep their default records, and the strip is still
        // updated with the controller values.
        if (auto* scope = processor->scopeBuffer.get ())
            for (size_t i = 0; i < view.voices.size (); ++i)
            {
                const auto& from = scope->voices[i];
                auto& to = view.voices[i];
                to.note = level (from.note);
                to.bend = level (from.pitchBend);
                to.pressure = level (from.pressure);
                to.slide = level (from.slide);
                to.intensity = level (from.velocity);
                to.level = level (from.level);
            }
        performanceKeys->updateVoices (view);
    }

    // 2. Frame time.
    const double now = highResolutionClock ? highResolutionClock () : juce::Time::getMillisecondCounterHiRes ();
    double dt = 0.0;
    // The first tick, or a clock that ran backwards, counts as no time. A long stall counts as at
    // most 0.25 s, so the scene rotation does not leap ahead after the program was blocked.
    if (lastTickTime > 0.0 && now >= lastTickTime)
        dt = juce::jmin (0.25, (now - lastTickTime) / 1000.0);
    lastTickTime = now;

    // 3. Automatic scene change every 32 beats of the standalone tempo.
    if (visualization != nullptr && visualizationFullscreen && visualizationSettings.scene == 0)
    {
        double bpm = 120.0;
        if (auto* tempo = processor->getParameter ("standaloneTempoBpm"))
            bpm = juce::jlimit (30.0, 300.0, static_cast<double> (tempo->convertFrom0to1 (tempo->getValue ())));
        // At 120 bpm a tick of 0.033 s adds 0.066 beats, so 32 beats take 16 s.
        sceneBeats += bpm * dt / 60.0;
        if (sceneBeats >= 32.0)
        {
            sceneBeats = 0.0;
            currentScene = nextAutomaticScene (currentScene);
            visualization->setScene (currentScene);
        }
    }

    // 4. RECORD button.
    if (recordButton != nullptr && liveExportButton != nullptr)
    {
        // The text follows the button's toggle state on each tick, whichever key or click changed
        // it.
        const bool recording = liveExportButton->getToggleState ();
        recordButton->text = recording ? "STOP RECORDING (* / SPACE)" : "RECORD (* / SPACE STOP)";
        recordButton->selected = recording;
        recordButton->repaint ();
    }

    // 5.
    const juce::uint32 ms = millisecondClock ? millisecondClock () : juce::Time::getMillisecondCounter ();

    // 6. MIDI program change: taken exactly once, replacing a waiting step.
    if (const int step = processor->programChangeStep.exchange (0); step != 0)
        pendingPresetStep = step;

    // 7. Count-in, one step per second counted from the confirmation.
    if (liveExportCountIn > 0 && static_cast<juce::int32> (ms - liveExportDeadline) >= 0)
    {
        // The time test above uses a signed difference, which still works when the 32-bit
        // millisecond counter wraps. The count drops before it is shown: from 3 the toasts read 2
        // and 1, and the next step starts the recorder.
        --liveExportCountIn;
        // Moved on from the old deadline and not from the present time, so late ticks do not
        // stretch the count-in.
        liveExportDeadline += 1000;
        if (liveExportCountIn > 0)
            showToast (juce::String (liveExportCountIn), "Recording will start");
        else
            startLiveExportRecorder ();
    }

    // Manual input edits held back by the write limit.
    expressionInputWrites.tick (ms);

    // 8 to 11.
    stepPreset (ms);
    processor->saveMidiLearnAssignments ();
    if (header.cpuLabel != nullptr)
        header.updateCpuReadout (processor->cpuLoadPercent.load ());
    if (outputMeter != nullptr)
        outputMeter->addPeakSample (processor->outputPeak.load ());

    // 12. Playing steps.
    if (currentPage == sequencerPageIndex && sequencerPanel != nullptr)
    {
        const int step = processor->sequencerState.currentStep.load (std::memory_order_relaxed);
        // Refreshed on every tick while the page is open, whereas the repaint below waits for the
        // playing step to move.
        sequencerPanel->refreshLaneView ();
        if (sequencerPanel->shownPlayingStep != step)
        {
            sequencerPanel->shownPlayingStep = step;
            sequencerPanel->repaint ();
        }
    }
    if (currentPage == arpPageIndex && arpPanel != nullptr)
    {
        const int step = processor->arpeggiatorState.currentStep.load (std::memory_order_relaxed);
        if (arpPanel->shownPlayingStep != step)
        {
            arpPanel->shownPlayingStep = step;
            arpPanel->repaint ();
        }
    }

    // 13. Scope feed.
    updateScopeFeed ();

    // 14. Visualization frame; nothing behind it is refreshed meanwhile.
    if (visualizationFullscreen)
    {
        if (visualization != nullptr)
        {
            const auto& preset = processor->getCurrentPreset ();
            // Name and id together, so a renamed preset refreshes the caption as well as a newly
            // chosen one.
            const auto key = preset.name.get () + preset.presetId.get ();
            if (key != visualizationCaptionKey)
            {
                updateOverlayTitle ();
                // updateOverlayTitle stores this key too, but only when the arrows exist; setting
                // it here stops a fresh attempt on each tick.
                visualizationCaptionKey = key;
            }
            visualization->updateFrame (preset, visualizationCaption);
        }
        return;
    }

    // 15. Live modulation, at most every 100 ms.
    if (ms - lastOperatorRefreshTime >= 100u)
    {
        // The unsigned difference tested above stays correct across a counter wrap. With exact 33
        // ms ticks three of them give 99, so the refresh falls on every fourth.
        lastOperatorRefreshTime = ms;
        refreshOperatorControls (*processor, instrumentPage);
        // Collected once and used by both the modulation pass and the badge pass; the effect cards
        // keep their knobs apart and are walked separately.
        const auto knobs = modulatedKnobs ();
        const float pressure = level (levels.pressure), slide = level (levels.slide), wheel = level (levels.wheel),
                    expression = level (levels.expression), velocity = level (levels.velocity),
                    swell = level (levels.swell), lfo = level (levels.lfo);
        for (auto* knob : knobs)
            applyLiveModulation (*processor, *knob, pressure, slide, wheel, expression, velocity, swell, lfo);
        for (auto& card : effectGroups)
            if (card != nullptr)
                for (auto& knob : card->knobs)
                    applyLiveModulation (*processor, knob, pressure, slide, wheel, expression, velocity, swell, lfo);
        for (auto* knob : knobs)
            refreshMidiLearnBadge (*processor, *knob);
        for (auto& card : effectGroups)
            if (card != nullptr)
                for (auto& knob : card->knobs)
                    if (knob.badge != nullptr && knob.knob != nullptr && knob.parameterId.isNotEmpty () &&
                        knob.badge->isShowing ())
                        refreshMidiLearnBadge (*processor, knob);
    }
}

template <typename P, typename T> bool CommonPagedSynthEditor<P, T>::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode ();
    const auto text = key.getTextCharacter ();
    // Tested first, so Escape leaves the full window before any other handler sees it.
    if (visualizationFullscreen && code == juce::KeyPress::escapeKey)
    {
        setVisualizationFullscreen (false);
        return true;
    }
    if (text == static_cast<juce::juce_wchar> (0xa7))
    {
        toggleShortcutList ();
        return true;
    }
    if (liveExportButton != nullptr && text == '*')
    {
        liveExportButton->triggerClick ();
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Overwrites a step still waiting, so several presses between two ticks move by one preset
        // only.
        pendingPresetStep = -1;
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        pendingPresetStep = 1;
        return true;
    }
    const auto mods = key.getModifiers ();
    // Compared by key code, because with Ctrl held the text character need not be a letter.
    const bool isR = code == 'R' || code == 'r';
    if (isR && mods.isCtrlDown () && mods.isShiftDown ())
    {
        const auto& preset = processor->getCurrentPreset ();
        // A factory preset is refused with a toast, but the key still counts as used and does not
        // travel on to the keyboard.
        if (!preset.isFactory.load ())
            confirmDeleteCurrentPreset ();
        else
            showToast ("Delete unavailable",
                       "\"" + preset.name.get () +
                           "\" is a factory preset and is read-only. Only presets you saved yourself can be deleted.");
        return true;
    }
    // Ctrl+R toggles live export, as the shortcut list says.
    if (liveExportButton != nullptr && isR && mods.isCtrlDown () && !mods.isShiftDown ())
    {
        liveExportButton->triggerClick ();
        return true;
    }
    // Space is taken only while recording, so it can stop a recording but not begin one. Otherwise
    // it falls through to the on-screen keyboard.
    if (liveExportButton != nullptr && code == juce::KeyPress::spaceKey && liveExportButton->getToggleState ())
    {
        liveExportButton->triggerClick ();
        return true;
    }
    // A hidden keyboard is handed the key explicitly, so notes can still be played from the
    // computer keys. With a visible one the key is reported as unused here.
    if (virtualKeyboard != nullptr && !virtualKeyboard->isVisible ())
        return virtualKeyboard->keyPressed (key);
    return false;
}

template <typename P, typename T> bool CommonPagedSynthEditor<P, T>::keyStateChanged (bool isKeyDown)
{
    // Mirrors the rule in keyPressed, so the keyboard that was given a key press also learns of
    // its release.
    if (virtualKeyboard != nullptr && !virtualKeyboard->isVisible ())
        return virtualKeyboard->keyStateChanged (isKeyDown);
    return false;
}
} // namespace kelvo
