#pragma once

// The effect picker (a panel of effect-type buttons in a call-out box, each
// with a menu of the type's presets) and the small pieces of an effect card
// that the effects page uses while it builds, rewires and retires cards.

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "ui/effects/EffectGroup.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PresetActionButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// The 13 types the pickers offer; other types reach a slot only through a
// loaded sound, the host or the random sound generator.
bool isOfferedEffectType (InstrumentEffectType type);

// The text of a card's effect selector: the type's name in upper case, with
// shorter names for the rotary speaker and the two modulators.
juce::String effectTypeSelectorText (int type);

// What a card's help adds after the effect's category.
const juce::String& effectCardHelpSuffix ();

// A type button's name keeps this much room on each side; a name too long for
// the usual text height is drawn smaller, but never below the minimum.
constexpr float pickerTextMargin = 4.0f;
constexpr float pickerMinimumTextHeight = 9.0f;

class EffectPickerPanel : public juce::Component
{
public:
    using ChooseType = std::function<void (InstrumentEffectType)>;
    using ChoosePreset = std::function<void (InstrumentEffectType, const EffectFactoryPreset&)>;
    using Filter = std::function<bool (InstrumentEffectType)>;

    EffectPickerPanel (juce::Colour colour, ChooseType onChooseType, Filter filter, ChoosePreset onChoosePreset);

    // Opens the popup of the type's presets at its menu button.
    void showPresetMenu (InstrumentEffectType type, juce::Component& menuButton);
    // What a type button click and a preset menu result do; public so that
    // tests can drive them without a mouse.
    void chooseType (InstrumentEffectType type);
    void presetMenuResult (InstrumentEffectType type, const std::vector<EffectFactoryPreset>& list, int result);

    void resized () override;

    // Shows the type a replace picker would change as the selected button;
    // None (or a type not listed) selects none.
    void markCurrentType (InstrumentEffectType type);

    juce::Colour colour;
    ChooseType onChooseType;
    ChoosePreset onChoosePreset;
    std::unique_ptr<MinimalCloseButton> closeButton;
    std::vector<std::unique_ptr<PresetActionButton>> typeButtons;
    std::vector<std::unique_ptr<MinimalMenuButton>> presetButtons;
    std::vector<InstrumentEffectType> listedTypes; // parallel to typeButtons
};

// Shows a new picker in a call-out box pointing at the target, with the
// current type (if any) selected; returns at once.
void launchEffectPicker (juce::Component& target, juce::Colour colour, EffectPickerPanel::ChooseType onChooseType,
                         EffectPickerPanel::Filter filter, EffectPickerPanel::ChoosePreset onChoosePreset,
                         InstrumentEffectType current = InstrumentEffectType::None);
// Closes the call-out box that contains the component, if any.
void dismissEnclosingCallOutBox (juce::Component& component);

// What a card's chain buttons need of the editor. Each button keeps its own copy.
struct EffectChainCallbacks
{
    std::function<InstrumentEffectType (int)> effectType;
    std::function<void (int)> removeEffect;
    std::function<bool (int, InstrumentEffectType)> insertEffect;
    std::function<void (int, int)> swapEffects;
    int slotCount = 8;
    int firstSlot = 0;
};

// Remove rebuilds at once (inside the click); the move buttons post the rebuild.
void wireEffectCardChainButtons (MinimalCloseButton* removeButton, MinimalCaretButton* moveUpButton,
                                 MinimalCaretButton* moveDownButton, MinimalAddButton* insertAfterButton, int slot,
                                 const EffectChainCallbacks& callbacks, std::function<void ()> rebuildCards);

// Detaches the cards from every parameter now and deletes them on a later turn
// of the message loop (a rebuild may run inside a click on one of their
// buttons). The list is left empty.
void retireEffectCards (std::vector<std::unique_ptr<EffectGroup>>& cards);
} // namespace kelvo
