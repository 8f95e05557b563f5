/*
 * Moves the editor from one preset to another and keeps the header's labels in step with the
 * processor's current preset. The stepping and dice methods each pick a PresetInfo, starting from
 * what the processor reports as current, and hand it to startPresetLoad. That method resets the
 * processor's fade flags, takes a new serial number and passes both preset and serial on; a random
 * sound goes through the same sequence without a preset. The members are templates, so their
 * bodies have to be visible wherever the editor is instantiated.
 */
#pragma once

// The header's actions: power, preset and category stepping, the random
// library preset, the fade handshake and renaming through the name label.

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/presets/PresetCategoryLists.h"

namespace kelvo
{
// One generator per thread, seeded at random on first use: the preset dice
// and the visualization's scene rotation draw from it.
inline juce::Random& editorThreadRandom ()
{
    // The returned reference belongs to the calling thread. Do not store it for use on another
    // one, since juce::Random has no locking of its own.
    thread_local juce::Random random = []
    {
        juce::Random r;
        r.setSeedRandomly ();
        return r;
    }();
    return random;
}

// Does nothing when the parameter tree has no "power" parameter.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::togglePower ()
{
    auto* power = processor->getMainTree ().getParameter ("power");
    if (power == nullptr)
        return;
    // getValue is normalised to 0..1, so it is converted to the parameter's own range before the
    // test against 0.5, and the new 0 or 1 is converted back because setValueNotifyingHost expects
    // a normalised value.
    const float plain = power->convertFrom0to1 (power->getValue ());
    const float next = plain >= 0.5f ? 0.0f : 1.0f;
    power->setValueNotifyingHost (power->convertTo0to1 (next));
}

// The order matters: the completion flag is cleared before the request is raised, so a completion
// left over from an earlier fade is not standing when the new request appears. The serial is
// raised before it is passed on, which gives this load a number different from the one before.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::startPresetLoad (const PresetInfo& preset)
{
    presetLoadPending = true;
    processor->presetFadeComplete.exchange (false);
    processor->presetFadeRequested.exchange (true);
    ++presetLoadSerial;
    completePresetLoad (preset, presetLoadSerial);
}

// Uses the same flags and the same serial counter as startPresetLoad, so random sounds and preset
// loads are numbered in one sequence.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::startRandomSound ()
{
    presetLoadPending = true;
    processor->presetFadeComplete.exchange (false);
    processor->presetFadeRequested.exchange (true);
    ++presetLoadSerial;
    makeRandomSound (presetLoadSerial);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::stepPreset (juce::uint32 now)
{
    // Limits stepping to one per 120 units of now. A step that comes too early stays in
    // pendingPresetStep for a later call. The unsigned subtraction still gives the right distance
    // when the counter wraps past zero.
    if (pendingPresetStep == 0 || now - lastPresetStepTime < 120u)
        return;

    const int step = pendingPresetStep;
    pendingPresetStep = 0;
    lastPresetStepTime = now;

    if (libraryPresets.empty ())
        rebuildPresetList ();
    if (libraryPresets.empty ())
        return;

    // Id, bank and factory flag must all match for a row to count as the current one. Without a
    // match index stays 0, so a step of +1 goes to the second row.
    auto& current = processor->getCurrentPreset ();
    const juce::String presetId = current.presetId.get (), bankId = current.bankId.get ();
    const bool factory = current.isFactory.load ();
    const int count = static_cast<int> (libraryPresets.size ());
    int index = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& row = libraryPresets[(size_t)i];
        if (row.presetId == presetId && row.bankId == bankId && row.factory == factory)
        {
            index = i;
            break;
        }
    }
    // Wraps at both ends, even for steps longer than the list. With 5 rows, index 0 and step -7,
    // the inner remainder is -2, and adding 5 gives row 3.
    const int target = ((index + count + step) % count + count) % count;
    // Copied because startPresetLoad takes a reference, which would otherwise point into
    // libraryPresets and dangle if the list were rebuilt during the load.
    const PresetInfo chosen = libraryPresets[(size_t)target];
    startPresetLoad (chosen);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::stepCategory (int direction)
{
    std::vector<PresetInfo> kept;
    for (auto& p : loadPresetLibrary (*processor))
        if (!p.markedForDeletion)
            kept.push_back (std::move (p));

    auto categories = presetCategoryFilterList (kept, presetCategoryNames ());
    // "All" is a filter choice and not a category to step to.
    categories.removeString ("All");
    if (categories.isEmpty ())
        return;

    const int count = categories.size ();
    const int found = categories.indexOf (processor->getCurrentPreset ().category.get ());
    // A current category that is not in the list counts as the first one.
    const int index = found < 0 ? 0 : found;
    const auto& category = categories[((index + count + direction) % count + count) % count];

    // Loads the first kept preset of the target category; if it has none, the loop ends and
    // nothing is loaded.
    for (const auto& p : kept)
        if (p.category == category)
        {
            const PresetInfo chosen = p;
            startPresetLoad (chosen);
            return;
        }
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::loadRandomLibraryPreset ()
{
    std::vector<PresetInfo> kept;
    for (auto& p : loadPresetLibrary (*processor))
        if (!p.markedForDeletion)
            kept.push_back (std::move (p));

    // The current preset is left out only when there is something else to pick, so a library of
    // one can still be drawn. The match is by id alone, so entries sharing that id all go and the
    // list can end up empty, hence the check that follows.
    if (kept.size () >= 2)
    {
        const juce::String currentId = processor->getCurrentPreset ().presetId.get ();
        kept.erase (
            std::remove_if (kept.begin (), kept.end (), [&] (const PresetInfo& p) { return p.presetId == currentId; }),
            kept.end ());
    }
    if (kept.empty ())
        return;

    auto& random = editorThreadRandom ();

    if (auto* dice = header.randomLibraryButton.get ())
    {
        // The range excludes its end, so faces run from 1 to 6. This draw only sets the picture;
        // the preset comes from a separate one.
        dice->setFace (juce::jlimit (1, 6, random.nextInt (juce::Range<int> (1, 7))));
        dice->repaint ();
    }
    const PresetInfo chosen = kept[(size_t)random.nextInt (static_cast<int> (kept.size ()))];
    startPresetLoad (chosen);
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::setupPresetNameEditing (juce::Label& label, P& owner, std::function<void ()> onDone)
{
    // Editing starts on a double click, not a single one, and losing focus commits the text
    // instead of discarding it.
    label.setEditable (false, true, false);
    juce::Label* target = &label;
    P* processorPointer = &owner;
    // The callback keeps raw pointers, so the editor and the processor must outlive the label's
    // use of it.
    label.onTextChange = [this, target, processorPointer, onDone]
    {
        juce::String name = target->getText ().trim ();
        // Drops everything up to the first separator: "Bass - Deep - Dark" becomes "Deep - Dark".
        if (name.contains (" - "))
            name = name.fromFirstOccurrenceOf (" - ", false, false).trim ();

        // A refused rename answers as the save-as form does.
        auto& current = processorPointer->getCurrentPreset ();
        if (name.isNotEmpty () && name != current.name.get ())
            saveCurrentSoundAsUserPreset (name, current.category.get (), false, juce::String (), "User",
                                          defaultUserBankId, juce::String ());
        // Runs even when the name was empty or unchanged and nothing was saved.
        if (onDone)
            onDone ();
    };
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updatePresetNameLabels ()
{
    auto& current = processor->getCurrentPreset ();
    if (auto* name = header.presetNameLabel.get ())
    {
        // Sent without notification, because a notified change would run onTextChange and treat
        // this refresh as a rename.
        name->setText (current.name.get (), juce::dontSendNotification);
        name->setJustificationType (juce::Justification::centredLeft);
        name->setEditable (false, currentPage == mainPageIndex, false);
    }
    if (auto* category = header.categoryLabel.get ())
        category->setText (current.category.get ().toUpperCase (), juce::dontSendNotification);
}
} // namespace kelvo
