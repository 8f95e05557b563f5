#include "ui/widgets/EditorDialog.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/ThemePalette.h"

#include <cmath>
#include <vector>

namespace kelvo
{
namespace
{
constexpr float titleFontHeight = 18.0f;
constexpr float messageFontHeight = 14.0f;
constexpr float buttonFontHeight = 14.0f;
constexpr int titleHeight = 26;
constexpr int markSize = 22;
constexpr int gap = 10;
constexpr int buttonGap = 10;
// Between the message (or the last field) and the buttons.
constexpr int buttonsGapAbove = 16;
constexpr int minimumButtonWidth = 96;
// A field's caption line above it, the field, and the space below it.
constexpr int captionHeight = 16;
constexpr int fieldHeight = 30;
const juce::Colour fieldBackground (0xff171a1f);

// The button that answers Return is the one the dialog offers.
bool isOfferedButton (juce::Button& button)
{
    return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
}

int naturalButtonWidth (juce::TextButton& button)
{
    const juce::Font font (buttonFontHeight, juce::Font::bold);
    return juce::jmax (minimumButtonWidth, juce::roundToInt (font.getStringWidthFloat (button.getButtonText ())) + 32);
}
} // namespace

//==============================================================================
EditorDialog::DialogLookAndFeel::DialogLookAndFeel (juce::Colour accent) : accentColour (accent)
{
    const auto& palette = themePalette ();
    const auto shades = makeColourShades (accent);
    applyAccentColours (AccentColours (accent, shades.dark, shades.darker));
    setColour (juce::AlertWindow::backgroundColourId, palette.cardFill);
    setColour (juce::AlertWindow::textColourId, palette.captionText);
    setColour (juce::AlertWindow::outlineColourId, shades.dark);
    setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::outlineColourId, shades.dark);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::TextEditor::highlightColourId, shades.darker);
    setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::outlineColourId, shades.dark);
    setColour (juce::ComboBox::arrowColourId, accent);
    setColour (juce::ScrollBar::thumbColourId, accent);
}

juce::Font EditorDialog::DialogLookAndFeel::getAlertWindowFont ()
{
    return juce::Font (12.0f, juce::Font::bold);
}

juce::Font EditorDialog::DialogLookAndFeel::getAlertWindowMessageFont ()
{
    return juce::Font (messageFontHeight);
}

juce::Font EditorDialog::DialogLookAndFeel::getAlertWindowTitleFont ()
{
    return juce::Font (titleFontHeight, juce::Font::bold);
}

void EditorDialog::DialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                            const juce::Colour&, bool highlighted, bool down)
{
    const auto colour = isOfferedButton (button) ? accentColour : disabledAccentColours ().base;
    drawButtonHoverBackground (g, button.getLocalBounds ().toFloat (), colour, true, highlighted, down);
}

void EditorDialog::DialogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (themePalette ().iconInk);
    g.setFont (juce::Font (buttonFontHeight, juce::Font::bold));
    g.drawFittedText (button.getButtonText (), button.getLocalBounds ().reduced (6, 0), juce::Justification::centred, 1,
                      0.7f);
}

//==============================================================================
juce::String EditorDialog::breakLongWords (const juce::String& text, const juce::Font& font, float width)
{
    // Lines wrap at spaces only, so a word wider than the line (a file's
    // path, most often) gets line breaks of its own, after a path separator
    // or a dash where one falls in the line, else where the line ends.
    juce::String result;
    juce::String word;
    const auto flush = [&]
    {
        while (word.isNotEmpty () && font.getStringWidthFloat (word) > width)
        {
            int fits = 1;
            while (fits < word.length () && font.getStringWidthFloat (word.substring (0, fits + 1)) <= width)
                ++fits;
            int cut = fits;
            for (int i = fits; i > fits / 2; --i)
                if (juce::String ("/\\-_.").containsChar (word[i - 1]))
                {
                    cut = i;
                    break;
                }
            result << word.substring (0, cut) << "\n";
            word = word.substring (cut);
        }
        result << word;
        word.clear ();
    };
    for (auto p = text.getCharPointer (); !p.isEmpty (); ++p)
    {
        const auto c = *p;
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
        {
            flush ();
            result << juce::String::charToString (c);
        }
        else
            word << juce::String::charToString (c);
    }
    flush ();
    return result;
}

void EditorDialog::MessageBody::setText (const juce::String& text, juce::Colour colour, int width)
{
    const juce::Font font (messageFontHeight);
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (breakLongWords (text, font, static_cast<float> (juce::jmax (1, width - 2))), font, colour);
    layout.createLayout (attributed, static_cast<float> (juce::jmax (1, width)));
    setSize (juce::jmax (1, width), static_cast<int> (std::ceil (layout.getHeight ())));
}

void EditorDialog::MessageBody::paint (juce::Graphics& g)
{
    layout.draw (g, getLocalBounds ().toFloat ());
}

//==============================================================================
EditorDialog::EditorDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                            juce::Colour accent)
    : juce::AlertWindow (title, message, icon), messageText (message), accentColour (accent), dialogLook (accent)
{
    // The message doubles as the accessible description, so a screen reader
    // reads the question too.
    setDescription (message);
    // A window is opaque; the card inside the editor has rounded corners.
    setOpaque (false);
    // The text takes the pointer, so that the wheel over it scrolls the view
    // (the view and its holder let the pointer through to what they hold).
    messageBody.setInterceptsMouseClicks (true, false);
    messageView.setViewedComponent (&messageBody, false);
    messageView.setScrollBarsShown (true, false);
    messageView.setScrollBarThickness (8);
    addAndMakeVisible (messageView);
    noteBody.setInterceptsMouseClicks (false, false);
    addChildComponent (noteBody);
    setLookAndFeel (&dialogLook);
}

void EditorDialog::setNote (const juce::String& text)
{
    noteText = text;
    noteBody.setVisible (text.trim ().isNotEmpty ());
    setDescription (noteBody.isVisible () ? messageText + "\n\n" + noteText : messageText);
    fitToParent ();
}

EditorDialog::~EditorDialog ()
{
    closing = true;
    messageView.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void EditorDialog::parentHierarchyChanged ()
{
    juce::AlertWindow::parentHierarchyChanged ();
    fitToParent ();
}

void EditorDialog::parentSizeChanged ()
{
    juce::AlertWindow::parentSizeChanged ();
    fitToParent ();
}

void EditorDialog::lookAndFeelChanged ()
{
    if (closing)
        return;
    // The framework's own pass sizes the window for the screen; ours follows.
    juce::AlertWindow::lookAndFeelChanged ();
    fitToParent ();
}

void EditorDialog::fitToParent ()
{
    auto* parent = getParentComponent ();
    if (parent == nullptr || layingOut || closing)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const auto bounds = parent->getLocalBounds ();
    layOut (bounds.reduced (juce::jmin (outerMargin, bounds.getWidth () / 8),
                            juce::jmin (outerMargin, bounds.getHeight () / 8)));
}

void EditorDialog::layOut (juce::Rectangle<int> space)
{
    std::vector<juce::TextButton*> buttons;
    std::vector<juce::Component*> fields;
    juce::Label* accessibleLabel = nullptr;
    for (auto* child : getChildren ())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.push_back (child);
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            accessibleLabel = label;
    }
    // Fields are stacked in the order they were added; the framework keeps
    // them in that order among the children.

    const int width = juce::jmin (preferredWidth, space.getWidth ());
    const int inner = juce::jmax (0, width - 2 * padding);

    // Buttons in rows, right-aligned, in the order they were added; a row
    // takes as many as fit and a button never gets wider than the card.
    std::vector<std::vector<juce::TextButton*>> rows;
    {
        int used = 0;
        for (auto* button : buttons)
        {
            const int w = juce::jmin (inner, naturalButtonWidth (*button));
            button->setSize (w, buttonHeight);
            if (rows.empty () || used + buttonGap + w > inner)
            {
                rows.emplace_back ();
                used = w;
            }
            else
                used += buttonGap + w;
            rows.back ().push_back (button);
        }
    }
    const int buttonsHeight =
        rows.empty () ? 0 : static_cast<int> (rows.size ()) * (buttonHeight + buttonGap) - buttonGap;
    const int fieldsHeight = static_cast<int> (fields.size ()) * (captionHeight + fieldHeight + gap);

    const auto textColour = themePalette ().text;
    int noteHeight = 0;
    if (noteBody.isVisible ())
    {
        noteBody.setText (noteText, themePalette ().brightText, inner);
        noteHeight = noteBody.getHeight () + gap;
    }

    const int fixedHeight =
        padding + titleHeight + gap + fieldsHeight + noteHeight + buttonsGapAbove + buttonsHeight + padding;
    const int roomForMessage = juce::jmax (0, space.getHeight () - fixedHeight);

    // The message wraps to the card; when it is taller than the room, the
    // view scrolls and the text wraps beside the scroll bar.
    messageBody.setText (messageText, textColour, inner);
    if (messageBody.getHeight () > roomForMessage)
        messageBody.setText (messageText, textColour, inner - messageView.getScrollBarThickness () - 4);
    const int messageHeight =
        messageText.trim ().isEmpty () ? 0 : juce::jmin (messageBody.getHeight (), roomForMessage);

    const int height = juce::jmin (space.getHeight (), fixedHeight + messageHeight);
    setBounds (juce::Rectangle<int> (width, height).withCentre (space.getCentre ()));

    int y = padding;
    const bool marked = getAlertType () == juce::MessageBoxIconType::WarningIcon ||
                        getAlertType () == juce::MessageBoxIconType::QuestionIcon;
    markArea = marked ? juce::Rectangle<int> (padding, y + (titleHeight - markSize) / 2, markSize, markSize)
                      : juce::Rectangle<int> ();
    titleArea = {padding + (marked ? markSize + 8 : 0), y, juce::jmax (0, inner - (marked ? markSize + 8 : 0)),
                 titleHeight};
    y += titleHeight + gap;

    messageView.setBounds (padding, y, inner, messageHeight);
    messageView.setViewPosition (0, 0);
    if (accessibleLabel != nullptr)
    {
        // The framework's label that reads the message out lies over the
        // view; the pointer and the wheel pass through it to the text.
        accessibleLabel->setBounds (messageView.getBounds ());
        accessibleLabel->setInterceptsMouseClicks (false, false);
    }
    y += messageHeight;

    for (auto* field : fields)
    {
        y += captionHeight;
        field->setBounds (padding, y, inner, fieldHeight);
        y += fieldHeight + gap;
    }

    if (noteBody.isVisible ())
        noteBody.setTopLeftPosition (padding, y + gap);

    int rowY = height - padding - buttonsHeight;
    for (const auto& row : rows)
    {
        int x = padding + inner;
        for (auto it = row.rbegin (); it != row.rend (); ++it)
        {
            x -= (*it)->getWidth ();
            (*it)->setTopLeftPosition (x, rowY);
            x -= buttonGap;
        }
        rowY += buttonHeight + buttonGap;
    }
    repaint ();
}

void EditorDialog::paint (juce::Graphics& g)
{
    const auto& palette = themePalette ();
    const auto shades = makeColourShades (accentColour);
    const auto card = getLocalBounds ().toFloat ().reduced (0.65f);
    g.setColour (palette.cardFill);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (shades.dark);
    g.drawRoundedRectangle (card, 8.0f, 1.3f);

    if (!markArea.isEmpty ())
    {
        const auto mark = markArea.toFloat ();
        const bool warning = getAlertType () == juce::MessageBoxIconType::WarningIcon;
        g.setColour (warning ? warningMarkColour () : accentColour);
        g.fillEllipse (mark);
        g.setColour (palette.iconInk);
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (warning ? "!" : "?", mark, juce::Justification::centred, false);
    }

    g.setColour (palette.brightText);
    g.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    g.drawFittedText (getName (), titleArea, juce::Justification::centredLeft, 1, 0.8f);

    // The fields' captions, drawn by the framework above each field.
    juce::AlertWindow::paint (g);
}
} // namespace kelvo
