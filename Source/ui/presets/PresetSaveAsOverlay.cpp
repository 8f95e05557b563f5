/*
 * Builds a modal-looking form whose inputs are checked on each change and handed to a callback on
 * SAVE. Edits in the fields lead to updateValidation, which sets the error text and enables or
 * disables the save button. The buttons, Return, Escape and a click outside the panel all end in
 * finish, which checks again, takes the form off its parent, runs the callback and deletes the
 * form on a later turn of the message loop. The form must therefore live on the heap and nobody
 * else may delete it after finish.
 */
#include "ui/presets/PresetSaveAsOverlay.h"

#include "presets/PresetNames.h"

namespace kelvo
{
namespace
{
const char* const allowedNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-";
const juce::Colour fieldBackground (0xff171a1f);
const juce::Colour errorColour (0xfffa8072);

// True for the key without modifiers, so a combination such as Shift+Return is left to others.
bool plainKey (const juce::KeyPress& key, int keyCode)
{
    const auto mods = key.getModifiers ();
    return key.getKeyCode () == keyCode && !mods.isShiftDown () && !mods.isCtrlDown () && !mods.isAltDown () &&
           !mods.isCommandDown ();
}
} // namespace

PresetSaveAsOverlay::PresetSaveAsOverlay (juce::Colour accentColour, const juce::StringArray& categories,
                                          const juce::String& name, const juce::String& category,
                                          const juce::String& presetDescription, SaveCallback onSaveRequest,
                                          const std::vector<PresetBankInfo>& banks, const juce::String& currentBankId)
    : accent (accentColour), onSave (std::move (onSaveRequest))
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    const auto shades = makeColourShades (accent);

    // 1. Title.
    title.setText ("SAVE PRESET AS", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    addAndMakeVisible (title);

    // 2. Captions.
    addFieldCaption (nameCaption, "NAME");
    addFieldCaption (categoryCaption, "CATEGORY");
    addFieldCaption (bankCaption, "BANK");

    // 3. The user banks; the default user bank is always offered.
    bool hasDefaultBank = false;
    // Factory banks are left out because a save goes to a user bank. The order built here fixes
    // the item IDs of the box below.
    for (const auto& bank : banks)
        if (!bank.factory)
        {
            bankChoices.push_back (bank);
            hasDefaultBank = hasDefaultBank || bank.bankId == defaultUserBankId;
        }
    if (!hasDefaultBank)
        bankChoices.push_back ({defaultUserBankId, "User", false});

    // 4. Bank box.
    int selectedId = 1;
    // An item's ID is its index plus 1, since a combo box uses 0 for "nothing selected". With
    // three banks the IDs are 1 to 3 and "New bank..." gets 4.
    for (size_t i = 0; i < bankChoices.size (); ++i)
    {
        // A combo box item needs text, so an untitled bank gets no item. Its ID stays unused,
        // which keeps the other IDs in step with bankChoices.
        if (bankChoices[i].title.isNotEmpty ())
            bankBox.addItem (bankChoices[i].title, static_cast<int> (i) + 1);
        // When the current bank is not among the choices, for instance a factory bank, the ID
        // stays 1 and the first choice is preselected.
        if (bankChoices[i].bankId == currentBankId && selectedId == 1)
            selectedId = static_cast<int> (i) + 1;
    }
    bankBox.addItem ("New bank...", newBankItemId ());
    bankBox.setSelectedId (selectedId, juce::dontSendNotification);
    bankBox.setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    bankBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    bankBox.setColour (juce::ComboBox::outlineColourId, shades.dark);
    bankBox.setColour (juce::ComboBox::arrowColourId, accent);
    bankBox.onChange = [this]
    {
        // The title field is shown for "New bank..." alone. The validation has to run as well,
        // because the title being checked changes with the selection.
        newBankEditor.setVisible (bankBox.getSelectedId () == newBankItemId ());
        updateValidation ();
    };
    addAndMakeVisible (bankBox);

    // 5. New bank title.
    newBankEditor.setTextToShowWhenEmpty ("New bank name", themePalette ()[7]);
    newBankEditor.setInputRestrictions (40, allowedNameCharacters);
    newBankEditor.onTextChange = [this] { updateValidation (); };
    newBankEditor.onReturnKey = [this] { finish (true); };
    // A text field takes Escape for itself; in this form it cancels.
    newBankEditor.onEscapeKey = [this] { finish (false); };
    // Added hidden: the initial selection is at most the number of banks, so it can't be "New
    // bank...".
    addChildComponent (newBankEditor);

    // 6. Name.
    nameEditor.setText (name, juce::dontSendNotification);
    nameEditor.setInputRestrictions (64, allowedNameCharacters);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::outlineColourId, shades.dark);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    nameEditor.setColour (juce::TextEditor::highlightColourId, shades.darker);
    // The text is already in the field, so it needs the font applied; setFont covers what is typed
    // later.
    nameEditor.applyFontToAllText (juce::Font (15.0f, juce::Font::plain));
    nameEditor.setFont (juce::Font (15.0f, juce::Font::plain));
    nameEditor.onTextChange = [this] { updateValidation (); };
    nameEditor.onReturnKey = [this] { finish (true); };
    nameEditor.onEscapeKey = [this] { finish (false); };
    addAndMakeVisible (nameEditor);

    // 7. Category.
    categoryBox.addItemList (categories, 1);
    // A category the list doesn't hold selects the first entry.
    const int categoryIndex = categories.indexOf (category);
    categoryBox.setSelectedItemIndex (categoryIndex < 0 ? 0 : categoryIndex, juce::dontSendNotification);
    categoryBox.setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    categoryBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    categoryBox.setColour (juce::ComboBox::outlineColourId, shades.dark);
    categoryBox.setColour (juce::ComboBox::arrowColourId, accent);
    addAndMakeVisible (categoryBox);

    // 8. The description travels with the save unchanged.
    description = presetDescription;

    // 9. Buttons.
    cancelButton = std::make_unique<PresetActionButton> ("CANCEL", disabledAccentColours ().base);
    cancelButton->onClick = [this] { finish (false); };
    saveButton = std::make_unique<PresetActionButton> ("SAVE", accent);
    saveButton->onClick = [this] { finish (true); };
    addAndMakeVisible (*cancelButton);
    addAndMakeVisible (*saveButton);

    // 10. Validation message.
    addFieldCaption (errorLabel, {});
    // The shared caption style has set the palette's text colour, so the error colour must come
    // after it.
    errorLabel.setColour (juce::Label::textColourId, errorColour);

    // 11.
    updateValidation ();

    // 12. The name is ready for typing once the overlay is on screen.
    juce::Component::SafePointer<PresetSaveAsOverlay> self (this);
    // Keyboard focus needs a component that is on screen, and during construction the form has no
    // parent yet. The guarded pointer covers a form deleted before the message arrives.
    juce::MessageManager::callAsync (
        [self]
        {
            if (auto* overlay = self.getComponent ())
                if (overlay->nameEditor.isShowing ())
                {
                    overlay->nameEditor.grabKeyboardFocus ();
                    overlay->nameEditor.selectAll ();
                }
        });
}

void PresetSaveAsOverlay::addFieldCaption (juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setColour (juce::Label::textColourId, themePalette ()[7]);
    caption.setFont (juce::Font (12.0f, juce::Font::bold));
    // A click on a caption goes to the form beneath it.
    caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
}

// True when the selected ID maps to an entry of bankChoices. With nothing selected the index is
// -1, and for "New bank..." it equals the size, so both give false.
bool PresetSaveAsOverlay::choiceIsExistingBank () const
{
    const int index = bankBox.getSelectedId () - 1;
    return index >= 0 && index < static_cast<int> (bankChoices.size ());
}

juce::String PresetSaveAsOverlay::chosenBankTitle () const
{
    if (choiceIsExistingBank ())
        return bankChoices[(size_t)(bankBox.getSelectedId () - 1)].title;
    return newBankEditor.getText ();
}

void PresetSaveAsOverlay::updateValidation ()
{
    const auto bankTitle = chosenBankTitle ();
    // An empty result means valid. The bank title is checked once the name passes, so one message
    // shows at a time and the name's comes first.
    const auto nameError = validatePresetName (nameEditor.getText (), maximumPresetNameLength);
    juce::String error;
    if (nameError.isEmpty ())
    {
        const auto bankError = validatePresetName (bankTitle, maximumBankTitleLength);
        if (bankError.isNotEmpty ())
            error = "Bank: " + bankError;
    }
    else
        error = "Name: " + nameError;

    // The counters use the trimmed length because finish saves trimmed text: "  Pad " counts as
    // 3/64.
    nameCaption.setText ("NAME  " + juce::String (nameEditor.getText ().trim ().length ()) + "/64",
                         juce::dontSendNotification);
    bankCaption.setText ("BANK  " + juce::String (bankTitle.trim ().length ()) + "/40", juce::dontSendNotification);
    errorLabel.setText (error, juce::dontSendNotification);
    if (saveButton != nullptr)
        saveButton->setEnabled (error.isEmpty ());
}

void PresetSaveAsOverlay::finish (bool save)
{
    if (save)
    {
        // Return reaches this method without going through the save button, so its disabled state
        // has to be tested here. An invalid form stays open.
        updateValidation ();
        if (saveButton == nullptr || !saveButton->isEnabled ())
            return;
    }

    // The values and the callback are copied out before the form leaves its parent, so what
    // follows does not depend on the form's fields.
    const auto name = nameEditor.getText ().trim ();
    const auto category = categoryBox.getText ();
    const auto kept = description.trim ();
    const auto callback = onSave;

    juce::String bankTitle, bankId;
    if (choiceIsExistingBank ())
    {
        const auto& bank = bankChoices[(size_t)(bankBox.getSelectedId () - 1)];
        bankTitle = bank.title;
        bankId = bank.bankId;
    }
    else
    {
        bankTitle = newBankEditor.getText ().trim ();
        // A bank is known by its ID, so a new one gets a fresh UUID even if its title equals an
        // existing one.
        bankId = juce::Uuid ().toDashedString ();
    }

    // The check is repeated on the trimmed values, which are the ones handed on.
    if (save && (validatePresetName (bankTitle, maximumBankTitleLength).isNotEmpty () ||
                 validatePresetName (name, maximumPresetNameLength).isNotEmpty ()))
    {
        updateValidation ();
        return;
    }

    // The form leaves the screen before the callback runs, since the save may open a dialog or a
    // toast of its own.
    if (auto* parent = getParentComponent ())
        parent->removeChildComponent (this);

    if (save && name.isNotEmpty () && category.isNotEmpty () && callback)
        callback (name, category, kept, bankTitle, bankId);

    deleteAsynchronously ();
}

// Deletion waits for the message loop because finish runs inside a handler of the form or one of
// its children. With deleteWhenOrphaned set, leaving the parent queues a deletion and finish
// queues another; the second finds the guarded pointer null and does nothing.
void PresetSaveAsOverlay::deleteAsynchronously ()
{
    juce::Component::SafePointer<PresetSaveAsOverlay> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (auto* overlay = self.getComponent ())
                delete overlay;
        });
}

void PresetSaveAsOverlay::parentHierarchyChanged ()
{
    if (deleteWhenOrphaned && getParentComponent () == nullptr)
        deleteAsynchronously ();
}

void PresetSaveAsOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (panel.contains (e.getEventRelativeTo (this).getPosition ()))
        return;
    // While a list is open, a click outside is meant to close that list, so the form stays.
    if (categoryBox.isPopupActive () || bankBox.isPopupActive ())
        return;
    finish (false);
}

bool PresetSaveAsOverlay::keyPressed (const juce::KeyPress& key)
{
    if (plainKey (key, juce::KeyPress::escapeKey))
    {
        finish (false);
        return true;
    }
    if (plainKey (key, juce::KeyPress::returnKey))
    {
        finish (true);
        return true;
    }
    return false;
}

void PresetSaveAsOverlay::resized ()
{
    const int W = getWidth (), H = getHeight ();
    // The panel is the window less 32 pixels, held between 280 and 460: a window 400 wide gives
    // 368, one of 800 gives 460.
    const int pw = juce::jmin (460, juce::jmax (280, W - 32));
    const int ph = juce::jmin (350, H - 32);
    panel = {(W - pw) / 2, (H - ph) / 2, pw, ph};

    const int cx = panel.getX () + 22;
    const int cw = juce::jmax (0, panel.getWidth () - 44);
    int y = panel.getY () + 18;
    int rest = juce::jmax (0, panel.getHeight () - 36);
    // Hands out the next strip of height and moves down. It gives no more than what is left, so in
    // a low window the bottom rows shrink to zero instead of leaving the panel.
    auto take = [&] (int amount)
    {
        const int taken = juce::jmin (amount, rest);
        const int top = y;
        y += taken;
        rest -= taken;
        return std::make_pair (top, taken);
    };
    auto place = [&] (juce::Component& c, int height)
    {
        const auto [top, taken] = take (height);
        c.setBounds (cx, top, cw, taken);
    };

    // The rows and gaps add up to 258. In a 350-high panel they end 276 below its top, and the
    // buttons start at 298.
    place (title, 26);
    take (12);
    place (nameCaption, 18);
    place (nameEditor, 36);
    take (10);
    place (categoryCaption, 18);
    place (categoryBox, 36);
    take (10);
    place (bankCaption, 18);
    {
        const auto [top, taken] = take (36);
        // The bank box and the new title share one row: with 416 inside, the box takes 208 and the
        // field 200 after a gap of 4.
        const int bw = cw / 2;
        bankBox.setBounds (cx, top, bw, taken);
        newBankEditor.setBounds (cx + bw + 4, top, juce::jmax (0, cw - bw - 8), taken);
    }
    take (6);
    place (errorLabel, 32);

    // 126 is the 104-pixel button plus the 22-pixel margin; CANCEL sits another 104 plus a gap of
    // 10 to the left.
    const int sx = panel.getRight () - 126, sy = panel.getBottom () - 52;
    saveButton->setBounds (sx, sy, 104, 34);
    cancelButton->setBounds (sx - 114, sy, 104, 34);
}

void PresetSaveAsOverlay::paint (juce::Graphics& g)
{
    g.fillAll (themePalette ()[3]);
    const auto area = panel.toFloat ();
    g.setColour (themePalette ()[1]);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (makeColourShades (accent).dark);
    g.drawRoundedRectangle (area, 8.0f, 1.3f);
}
} // namespace kelvo
