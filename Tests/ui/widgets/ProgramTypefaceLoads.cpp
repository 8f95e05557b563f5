/*
 * Checks that the typeface getter hands out one shared embedded Inter Extra Bold face with
 * drawable outlines, and that installing it as the default makes plain and bold JUCE fonts resolve
 * to that same object.
 */
#include "ui/widgets/ProgramTypeface.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
TEST (ProgramTypefaceLoads, EmbeddedInterExtraBold)
{
    const auto typeface = ProgramTypeface::get();
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().startsWith ("Inter")) << typeface->getName();
    EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("Extra")) << typeface->getStyle();
    EXPECT_EQ (ProgramTypeface::get(), typeface); // created once

    // It has real outlines: a glyph of it has a non-empty path.
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (juce::Font (typeface).withHeight (20.0f), "K", 0.0f, 20.0f);
    juce::Path glyph;
    arrangement.createPath (glyph);
    EXPECT_FALSE (glyph.isEmpty());
}

TEST (ProgramTypefaceLoads, BecomesTheDefaultSansSerif)
{
    const auto typeface = ProgramTypeface::get();
    ProgramTypeface::makeDefault();
    // Installing twice must leave the same face in place; the pointer comparisons below would fail
    // if the second call swapped in another object.
    ProgramTypeface::makeDefault();
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), typeface);
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), typeface);
    EXPECT_EQ (juce::Font (14.0f, juce::Font::bold).getTypefacePtr(), typeface);
}
} // namespace
} // namespace kelvo
