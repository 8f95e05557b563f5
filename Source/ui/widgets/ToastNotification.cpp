/*
 * Shows a rounded card with a title and a wrapped message, and drives its own closing with one
 * timer. Construction starts the ten second countdown, a click shortens it to one millisecond, and
 * both end in the timer callback, which leaves the closing to the owner. The height calculation
 * and the painting rely on the same margins, font size and line height, so these must change
 * together.
 */
#include "ui/widgets/ToastNotification.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr int lineHeight = 17;
constexpr int minimumLines = 3;
} // namespace

ToastNotification::ToastNotification (juce::String titleText, juce::String messageText, juce::Colour accentColour)
    : title (std::move (titleText)), message (std::move (messageText)), colour (accentColour)
{
    setInterceptsMouseClicks (true, false);
    startTimer (displayMilliseconds);
}

ToastNotification::~ToastNotification()
{
    stopTimer();
}

int ToastNotification::getHeightForWidth (int width) const
{
    juce::GlyphArrangement arrangement;
    // The wrap width equals paint's text width: 2 pixels of card inset plus 40 of margin.
    arrangement.addJustifiedText (juce::Font (14.0f), message, 0.0f, 0.0f, static_cast<float> (width - 42),
                                  juce::Justification::topLeft);

    // Lines are counted by their baselines: a glyph more than a pixel below
    // the last counted baseline starts a new line.
    int lines = 0;
    float lastBaseline = 0.0f;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
    {
        const float baseline = arrangement.getGlyph (i).getBaselineY();
        if (lines == 0 || baseline > lastBaseline + 1.0f)
        {
            ++lines;
            lastBaseline = baseline;
        }
    }
    // The four extra lines, 68 pixels, hold the insets, title and gap. Five lines give 9 x 17 =
    // 153, of which paint leaves 93 for the message, enough for five; an empty message still gets
    // 7 x 17 = 119.
    return (juce::jmax (lines, minimumLines) + 4) * lineHeight;
}

void ToastNotification::paint (juce::Graphics& g)
{
    const ColourShades shades = makeColourShades (colour);
    const float cardW = static_cast<float> (juce::jmax (getWidth() - 2, 0));
    const float cardH = static_cast<float> (juce::jmax (getHeight() - 2, 0));
    const juce::Rectangle<float> card (1.0f, 1.0f, cardW, cardH);

    g.setColour (themePalette().cardFill);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (shades.dark);
    g.drawRoundedRectangle (card, 8.0f, 1.3f);

    const int textX = 21, textY = 15;
    const int textW = static_cast<int> (std::lround (juce::jmax (cardW - 40.0f, 0.0f)));
    const int textH = static_cast<int> (std::lround (juce::jmax (cardH - 28.0f, 0.0f)));

    // The title takes its share first, then the gap, so the three heights add up to textH: 20
    // pixels give 20, 0 and 0.
    const int titleH = juce::jmin (24, textH);
    g.setColour (shades.light);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawFittedText (title, textX, textY, textW, titleH, juce::Justification::centredLeft, 1);

    const int gap = juce::jmin (6, textH - titleH);
    const int messageY = textY + titleH + gap;
    const int messageH = textH - titleH - gap;
    g.setColour (shades.light.withAlpha (static_cast<juce::uint8> (217)));
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (message, textX, messageY, textW, messageH, juce::Justification::topLeft,
                      juce::jmax (3, messageH / lineHeight), 1.0f);
}

void ToastNotification::mouseDown (const juce::MouseEvent&)
{
    // Close on the next tick, outside the mouse event, since the owner
    // deletes the toast from onDismiss.
    startTimer (1);
    if (onClick)
        onClick();
}

void ToastNotification::timerCallback()
{
    // JUCE timers repeat, so without this the dismissal could fire again.
    stopTimer();
    if (onDismiss)
        onDismiss();
}
} // namespace kelvo
