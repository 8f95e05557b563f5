/*
 * Builds the editor's top strip as a movable record of JUCE components and gives them their first
 * positions. The static build creates the widgets, copies the callbacks into them and registers
 * them with the parent, which holds plain pointers while the record keeps ownership. After that,
 * layout decides visibility and bounds from the width, the standalone flag and the current state
 * of the measurement strip, and updateCpuReadout refreshes one label. Optional buttons stay null
 * when their callbacks are empty, so code that touches them has to test the pointer first.
 */
#include "ui/editor/HeaderBar.h"

#include "presets/CurrentPresetRecord.h"
#include "ui/editor/PageNavBar.h"

#include <cmath>

namespace kelvo
{
HeaderBar::~HeaderBar ()
{
    destroyInReverseOrder ();
}

// Clears the old widgets last to first before taking the new ones; a defaulted move would replace
// them front to back. The self-check matters because the clearing step would otherwise delete the
// very widgets about to be moved. Only the owning pointers change hands, so the components keep
// their addresses and the parent's child list stays valid.
HeaderBar& HeaderBar::operator= (HeaderBar&& other)
{
    if (this != &other)
    {
        destroyInReverseOrder ();
        powerButton = std::move (other.powerButton);
        presetNameLabel = std::move (other.presetNameLabel);
        categoryLabel = std::move (other.categoryLabel);
        previousPresetButton = std::move (other.previousPresetButton);
        nextPresetButton = std::move (other.nextPresetButton);
        randomSoundButton = std::move (other.randomSoundButton);
        previousCategoryButton = std::move (other.previousCategoryButton);
        nextCategoryButton = std::move (other.nextCategoryButton);
        randomLibraryButton = std::move (other.randomLibraryButton);
        settingsButton = std::move (other.settingsButton);
        cpuLabel = std::move (other.cpuLabel);
        versionLabel = std::move (other.versionLabel);
        showCpuReadout = other.showCpuReadout;
        measurementStrip = std::move (other.measurementStrip);
    }
    return *this;
}

// Resetting a null pointer does nothing, so this also works on a default-constructed or moved-from
// header. A JUCE component leaves its parent as it is deleted, so no separate removal is needed.
void HeaderBar::destroyInReverseOrder ()
{
    measurementStrip.reset ();
    versionLabel.reset ();
    cpuLabel.reset ();
    settingsButton.reset ();
    randomLibraryButton.reset ();
    nextCategoryButton.reset ();
    previousCategoryButton.reset ();
    randomSoundButton.reset ();
    nextPresetButton.reset ();
    previousPresetButton.reset ();
    categoryLabel.reset ();
    presetNameLabel.reset ();
    powerButton.reset ();
}

HeaderBar HeaderBar::build (juce::Component& parent, const AccentColours& style, const CurrentPresetRecord& preset,
                            HeaderBarCallbacks callbacks)
{
    HeaderBar h;
    const juce::Colour primary = style.primary;
    const juce::Colour light = style.shades.light;

    h.powerButton = std::make_unique<MinimalPowerButton> (primary);
    // The power, preset arrow and settings buttons are created even if their slot is empty; JUCE
    // skips an empty onClick, so such a button shows but does nothing.
    h.powerButton->onClick = callbacks[HeaderBarCallbacks::onPower];
    h.powerButton->setTooltip ("Sound on / off");

    h.presetNameLabel = std::make_unique<PresetNameLabel> ();
    h.presetNameLabel->setText (preset.name.get (), juce::dontSendNotification);
    h.presetNameLabel->setComponentID ("presetNameLabel");
    h.presetNameLabel->setJustificationType (juce::Justification::centredLeft);
    h.presetNameLabel->setColour (juce::Label::textColourId, light);
    h.presetNameLabel->setFont (juce::Font (28.0f, juce::Font::bold));

    h.categoryLabel = std::make_unique<juce::Label> ();
    h.categoryLabel->setJustificationType (juce::Justification::centredLeft);
    h.categoryLabel->setColour (juce::Label::textColourId, style.secondary);
    h.categoryLabel->setFont (juce::Font (15.0f, juce::Font::bold));
    // Lets clicks fall through to whatever lies beneath the label.
    h.categoryLabel->setInterceptsMouseClicks (false, false);

    h.previousPresetButton = std::make_unique<PresetActionButton> ("<", primary);
    h.previousPresetButton->arrowDirection = -1;
    h.previousPresetButton->setComponentID ("previousPresetButton");
    h.previousPresetButton->onClick = callbacks[HeaderBarCallbacks::onPreviousPreset];
    h.previousPresetButton->setTooltip ("Previous preset");

    h.nextPresetButton = std::make_unique<PresetActionButton> (">", primary);
    h.nextPresetButton->arrowDirection = 1;
    h.nextPresetButton->setComponentID ("nextPresetButton");
    h.nextPresetButton->onClick = callbacks[HeaderBarCallbacks::onNextPreset];
    h.nextPresetButton->setTooltip ("Next preset");

    if (callbacks.has (HeaderBarCallbacks::onRandomSound))
    {
        h.randomSoundButton = std::make_unique<MinimalDiceButton> (primary);
        h.randomSoundButton->setTooltip ("New random sound");
        h.randomSoundButton->onClick = callbacks[HeaderBarCallbacks::onRandomSound];
    }

    // The category arrows come as a pair: with just one of the two callbacks set, neither arrow is
    // built.
    const bool categoryArrows =
        callbacks.has (HeaderBarCallbacks::onPreviousCategory) && callbacks.has (HeaderBarCallbacks::onNextCategory);
    if (categoryArrows)
    {
        h.previousCategoryButton = std::make_unique<PresetActionButton> ("<", primary);
        h.previousCategoryButton->arrowDirection = -1;
        h.previousCategoryButton->setTooltip ("Previous category");
        h.previousCategoryButton->onClick = callbacks[HeaderBarCallbacks::onPreviousCategory];

        h.nextCategoryButton = std::make_unique<PresetActionButton> (">", primary);
        h.nextCategoryButton->arrowDirection = 1;
        h.nextCategoryButton->setTooltip ("Next category");
        h.nextCategoryButton->onClick = callbacks[HeaderBarCallbacks::onNextCategory];
    }

    // The library dice also depends on the category arrows, so setting its callback alone does not
    // create it.
    if (categoryArrows && callbacks.has (HeaderBarCallbacks::onRandomLibraryPreset))
    {
        h.randomLibraryButton = std::make_unique<MinimalDiceButton> (primary);
        h.randomLibraryButton->stacked = true;
        h.randomLibraryButton->setTooltip ("Random preset from the library");
        h.randomLibraryButton->onClick = callbacks[HeaderBarCallbacks::onRandomLibraryPreset];
    }

    h.settingsButton = std::make_unique<MinimalSettingsButton> (primary);
    h.settingsButton->onClick = callbacks[HeaderBarCallbacks::onSettings];
    h.settingsButton->setTooltip (editorPageName (settingsPageIndex));

    h.cpuLabel = std::make_unique<juce::Label> (juce::String (), "0%");
    h.cpuLabel->setJustificationType (juce::Justification::centred);
    h.cpuLabel->setColour (juce::Label::textColourId, themePalette ().text);
    h.cpuLabel->setFont (juce::Font (10.0f, juce::Font::bold));
    h.cpuLabel->getProperties ().set ("fixedFontSize", true);

    h.versionLabel = std::make_unique<juce::Label> (juce::String (), "1.0.7");
    h.versionLabel->setJustificationType (juce::Justification::centred);
    h.versionLabel->setColour (juce::Label::textColourId, light);
    h.versionLabel->setFont (juce::Font (10.0f, juce::Font::bold));

    h.showCpuReadout = true;
    h.measurementStrip = std::make_unique<PresetMeasurementStrip> (style);

    // Optional controls that were not built are null here and get skipped below. The order also
    // sets the stacking, with later entries above earlier ones.
    juce::Component* shown[] = {h.powerButton.get (),
                                h.presetNameLabel.get (),
                                h.categoryLabel.get (),
                                h.previousPresetButton.get (),
                                h.nextPresetButton.get (),
                                h.randomSoundButton.get (),
                                h.previousCategoryButton.get (),
                                h.nextCategoryButton.get (),
                                h.randomLibraryButton.get (),
                                h.settingsButton.get (),
                                h.cpuLabel.get (),
                                h.versionLabel.get ()};
    for (auto* c : shown)
        if (c != nullptr)
            parent.addAndMakeVisible (*c);
    // Added without being made visible, so the strip starts hidden and layout gives it no bounds
    // until something shows it.
    parent.addChildComponent (*h.measurementStrip);
    return h;
}

void HeaderBar::layout (int width, bool isStandalone)
{
    // A header that was never built, or has been moved from, has these pointers null, and layout
    // then leaves without touching anything.
    if (powerButton == nullptr || presetNameLabel == nullptr || categoryLabel == nullptr || settingsButton == nullptr ||
        nextPresetButton == nullptr || previousPresetButton == nullptr)
        return;

    const bool hasImage = powerButton->image.isValid ();
    // Inside a plugin host the power button appears only when it has a valid image; standalone it
    // appears either way. The version label needs the image in both cases.
    const bool showPower = isStandalone || hasImage;
    powerButton->setVisible (showPower);
    if (versionLabel != nullptr)
        versionLabel->setVisible (showPower && hasImage);
    // The CPU readout and the measurement strip both use the top edge, so the readout gives way
    // while the strip is visible. Visibility is sampled here, so layout has to run again after the
    // strip is shown or hidden for the readout to follow.
    const bool stripHidden = measurementStrip == nullptr || !measurementStrip->isVisible ();
    if (cpuLabel != nullptr)
        cpuLabel->setVisible (showCpuReadout && isStandalone && stripHidden);

    if (showPower)
    {
        powerButton->setBounds (14, 14, 28, 28);
        if (isStandalone && cpuLabel != nullptr)
            cpuLabel->setBounds (14, 0, 28, 12);
    }

    // The width excludes a 14 pixel margin on the left, so the settings button's right edge lands
    // at width + 14. The two preset arrows are 31 wide with a gap of 6 between them.
    settingsButton->setBounds (width - 17, 13, 31, 31);
    nextPresetButton->setBounds (width - 134, 13, 31, 31);
    previousPresetButton->setBounds (width - 171, 13, 31, 31);

    if (measurementStrip != nullptr && measurementStrip->isVisible ())
    {
        // Centres the strip at no more than 350 pixels: a width of 600 gives x = 14 + 125 = 139,
        // while a width of 300 gives x = 14 and the full 300.
        const int w = juce::jmin (width, 350);
        measurementStrip->setBounds (14 + (width - w) / 2, 0, w, 14);
        // Raises the strip above its siblings without taking keyboard focus.
        measurementStrip->toFront (false);
    }

    const int x = showPower ? 50 : 14;
    // Ends the text 6 pixels before the previous-preset arrow. With the power button shown and a
    // width of 600 that is 600 - 177 - 50 = 373; a width of 200 would give -27, which is held at
    // 0.
    const int w = juce::jmax (width - 177 - x, 0);
    presetNameLabel->setBounds (x, 14, w, 28);
    categoryLabel->setBounds (x, 43, w, 20);
}

// Keeps one decimal for small loads and rounds larger ones to the nearest whole number, halves
// upwards: 3.42 gives "3.4%" and 12.5 gives "13%".
juce::String HeaderBar::cpuReadoutText (float percent)
{
    if (percent < 10.0f)
        return juce::String (percent, 1) + "%";
    return juce::String (static_cast<int> (std::lround (percent))) + "%";
}

void HeaderBar::updateCpuReadout (float percent)
{
    if (cpuLabel == nullptr)
        return;
    const auto text = cpuReadoutText (percent);
    // Compares the formatted text rather than the number, so a move from 12.1 to 12.4 leaves the
    // label alone because both read "12%".
    if (cpuLabel->getText () != text)
        cpuLabel->setText (text, juce::dontSendNotification);
}

// JUCE fixes wrapperType when the processor is constructed, so the answer does not change during
// the processor's lifetime.
bool isStandaloneProcessor (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace kelvo
