// Renders every widget of the UI probe's gallery in its main states, writes
// the PNGs into the build folder (ui-gallery/) for people to look at, and
// samples pixels against the widgets' colours.

#include "WidgetGallery.h"

#include "ui/widgets/ProgramTypeface.h"
#include "ui/widgets/ThemePalette.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
juce::File galleryFolder()
{
    return juce::File (KELVO_TEST_OUTPUT_DIR).getChildFile ("ui-gallery");
}

struct Rendered
{
    juce::Image image;
    juce::String error;
};

Rendered render (const juce::String& widget, const juce::String& state, int width = 0, int height = 0)
{
    const auto* info = gallery::findWidget (widget);
    if (info == nullptr)
        return { {}, "unknown widget " + widget };
    gallery::Stage stage;
    const auto result = gallery::build (widget, state, width > 0 ? width : info->defaultWidth,
                                        height > 0 ? height : info->defaultHeight, stage);
    if (result.failed())
        return { {}, result.getErrorMessage() };
    return { gallery::snapshot (stage), {} };
}

class WidgetGalleryRendersPartColours : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTypeface::makeDefault(); }
};

TEST_F (WidgetGalleryRendersPartColours, EveryWidgetInItsMainStatesToPng)
{
    const auto folder = galleryFolder();
    ASSERT_TRUE (folder.createDirectory());
    int written = 0;
    for (const auto& info : gallery::widgets())
    {
        ASSERT_FALSE (info.mainStates.isEmpty()) << info.name;
        for (const auto& state : info.mainStates)
        {
            const auto rendered = render (info.name, state);
            ASSERT_TRUE (rendered.error.isEmpty()) << info.name << " [" << state << "]: " << rendered.error;
            ASSERT_TRUE (rendered.image.isValid());
            EXPECT_EQ (rendered.image.getWidth(), info.defaultWidth) << info.name;

            // Something besides the window background is drawn (the LFO icon
            // without a waveform is meant to be empty).
            int drawn = 0;
            for (int y = 0; y < rendered.image.getHeight(); ++y)
                for (int x = 0; x < rendered.image.getWidth(); ++x)
                    drawn += rendered.image.getPixelAt (x, y) != themePalette().windowBackground;
            if (info.name == "lfoIcon" && state == "waveform=0")
                EXPECT_EQ (drawn, 0);
            else
                EXPECT_GT (drawn, 0) << info.name << " [" << state << "]";

            const auto file = folder.getChildFile (info.name + "-" + gallery::stateSlug (state) + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (rendered.image, stream));
            ++written;
        }
    }
    EXPECT_GE (written, static_cast<int> (gallery::widgets().size()));
}

TEST_F (WidgetGalleryRendersPartColours, UnknownWidgetsAndStatesAreRefused)
{
    EXPECT_FALSE (render ("noSuchWidget", "").error.isEmpty());
    EXPECT_FALSE (render ("textButton", "flta").error.isEmpty());
    EXPECT_FALSE (render ("meter", "highlighted").error.isEmpty());
    EXPECT_TRUE (render ("textButton", "flat").error.isEmpty());
}

struct Sample
{
    const char* widget;
    const char* state;
    int x, y;
    juce::uint32 expected;
    int tolerance;
    // The expected colour is a button face, drawn as a gradient from 0.06
    // brighter at the top to 0.06 darker at the bottom of faceHeight rows.
    int faceHeight = 0;
};

// Colours from the widgets' rules: accent 0xff349aba with light 0xff73b9cf,
// dark 0xff287891, darker 0xff216378; grey base 0xff6a6e76 whose darker shade
// is 0xff44464c; window background 0xff1a1d21.
const Sample samples[] = {
    // The eleven palette entries (40 px cells) and the shades below them (55 px cells).
    { "palette", "", 20, 15, 0xff1a1d21, 0 },
    { "palette", "", 60, 15, 0xff22262c, 0 },
    { "palette", "", 100, 15, 0xff23262c, 0 },
    { "palette", "", 140, 15, 0xff111318, 0 },
    { "palette", "", 180, 15, 0xff0c0e11, 0 },
    { "palette", "", 220, 15, 0xff111318, 0 },
    { "palette", "", 260, 15, 0xfff0f2f5, 0 },
    { "palette", "", 300, 15, 0xffd4d7dc, 0 },
    { "palette", "", 340, 15, 0xffa7abb2, 0 },
    { "palette", "", 380, 15, 0xff3b3f46, 0 },
    { "palette", "", 420, 15, 0xff30343a, 0 },
    { "palette", "", 27, 45, 0xff73b9cf, 0 },
    { "palette", "", 82, 45, 0xff349aba, 0 },
    { "palette", "", 137, 45, 0xff1f5c70, 0 },
    { "palette", "", 192, 45, 0xff223a45, 0 },
    { "palette", "", 247, 45, 0xff8a8e96, 0 },
    { "palette", "", 302, 45, 0xff6a6e76, 0 },
    { "palette", "", 357, 45, 0xff45484d, 0 },
    { "palette", "", 412, 45, 0xff2f3136, 0 },

    // Text button faces (left of the text) and the flat look's bare background.
    { "textButton", "", 4, 14, 0xff216378, 2, 28 },
    { "textButton", "highlighted", 4, 14, 0xff287891, 2, 28 },
    { "textButton", "selected", 4, 14, 0xff349aba, 2, 28 },
    { "textButton", "down", 4, 14, 0xff349aba, 2, 28 },
    { "textButton", "flat", 4, 14, 0xff1a1d21, 0 },

    // Page navigation: face shades, the grey of an inactive button.
    { "pageNavButton", "icon=1", 2, 20, 0xff216378, 2, 40 },
    { "pageNavButton", "icon=1,selected", 2, 20, 0xff349aba, 2, 40 },
    { "pageNavButton", "icon=1,selected,inactive", 2, 20, 0xff44464c, 2, 40 },
    { "pageNavButton", "icon=8", 13, 13, 0xff111318, 0 }, // a square of icon 8 at (0.3, 0.3) of the glyph area

    // Framed faces are 0.28 darker until hovered.
    { "closeButton", "framed", 12, 3, 0xff287891, 0 },
    { "closeButton", "framed,highlighted", 12, 3, 0xff349aba, 0 },
    { "addButton", "framed", 14, 3, 0xff287891, 0 },
    { "caretButton", "framed", 12, 3, 0xff287891, 0 },
    { "infoButton", "", 3, 7, 0xff287891, 0 },

    // Power glyph on the arc's left point; grey when unlit.
    { "powerButton", "", 2, 15, 0xff349aba, 0 },
    { "powerButton", "unlit", 2, 15, 0xff6a6e76, 0 },
    { "powerButton", "toggles", 2, 15, 0xff6a6e76, 0 },
    { "powerButton", "toggles,toggled", 2, 15, 0xff349aba, 0 },

    // The die: face, centre pip of face 5.
    { "diceButton", "", 1, 15, 0xff216378, 2, 30 },
    { "diceButton", "", 15, 10, 0xff111318, 0 },

    { "settingsButton", "selected", 1, 15, 0xff349aba, 2, 30 },
    { "settingsButton", "", 15, 9, 0xff111318, 0 },
    { "presetFileButton", "kind=4,disabled", 1, 15, 0xff44464c, 2, 31 },
    { "presetFileButton", "kind=0", 1, 15, 0xff216378, 2, 31 },
    { "saveButton", "", 1, 15, 0xff216378, 2, 31 },
    { "scopeFullscreenButton", "toggled", 1, 15, 0xff349aba, 2, 31 },
    { "keysToggleButton", "", 1, 15, 0xff216378, 2, 31 },
    { "resetButton", "", 2, 8, 0xff111318, 0 },

    // Meter at full level (40 x 200): bar from y 4 to 180, L dB at 180 - (L + 60) x 176 / 62.
    { "meter", "level=1", 20, 12, 0xffdf4b47, 0 },
    { "meter", "level=1", 20, 21, 0xffe58a32, 0 },
    { "meter", "level=1", 20, 35, 0xffe0c342, 0 },
    { "meter", "level=1", 20, 100, 0xff349aba, 0 },
    { "meter", "level=1", 20, 6, 0xff1a1d21, 0 },
    { "meter", "", 20, 100, 0xff1a1d21, 0 },
    // -12 dB fills the meter's colour up to y = 43.7 and no higher.
    { "meter", "level=0.25", 20, 100, 0xff349aba, 0 },
    { "meter", "level=0.25", 20, 40, 0xff1a1d21, 0 },

    // Toast card, panel card, previews, label box.
    { "toast", "", 180, 105, 0xff22262c, 0 },
    { "panelCard", "", 100, 80, 0xff22262c, 0 },
    { "panelCard", "", 3, 3, 0xff1a1d21, 0 },
    { "curvePreview", "type=0", 2, 25, 0xff23262c, 0 },
    { "curvePreview", "type=0", 40, 24, 0xff349aba, 24 },
    { "lfoIcon", "waveform=4", 43, 26, 0xffffffff, 0 },
    { "label", "background", 110, 12, 0xff22262c, 0 },
};

TEST_F (WidgetGalleryRendersPartColours, SampledPixelsMatchTheColourRules)
{
    for (const auto& s : samples)
    {
        const auto rendered = render (s.widget, s.state);
        ASSERT_TRUE (rendered.error.isEmpty()) << s.widget << " [" << s.state << "]: " << rendered.error;
        const auto expected = s.faceHeight > 0 ? test::faceColourAt (juce::Colour (s.expected), s.y, s.faceHeight)
                                               : juce::Colour (s.expected);
        EXPECT_TRUE (test::pixelNear (rendered.image, s.x, s.y, expected, s.tolerance))
            << s.widget << " [" << s.state << "]";
    }
}

TEST_F (WidgetGalleryRendersPartColours, DumpListsTheTree)
{
    gallery::Stage stage;
    ASSERT_TRUE (gallery::build ("panelCard", "", 200, 100, stage).wasOk());
    const auto lines = gallery::dumpTree (stage, 2.0f);
    ASSERT_EQ (lines.size(), 4); // stage, card, toggle, title
    const auto title = juce::JSON::parse (lines[3]);
    EXPECT_EQ (title["class"].toString(), "juce::Label");
    EXPECT_EQ (title["text"].toString(), "PANEL");
    EXPECT_TRUE (static_cast<bool> (title["visible"]));
    // Inner area (18, 14, 164, 72): toggle 30 wide, 10 gap, title at x = 58, 32 high.
    const auto* bounds = title["bounds"].getArray();
    ASSERT_NE (bounds, nullptr);
    EXPECT_EQ (static_cast<double> ((*bounds)[0]), 58.0);
    EXPECT_EQ (static_cast<double> ((*bounds)[1]), 14.0);
    const auto* design = title["design"].getArray();
    ASSERT_NE (design, nullptr);
    EXPECT_EQ (static_cast<double> ((*design)[0]), 29.0);

    const auto toggle = juce::JSON::parse (lines[2]);
    EXPECT_EQ (toggle["class"].toString(), "kelvo::MinimalPowerButton");
    EXPECT_FALSE (static_cast<bool> (toggle["toggle"]));
}
} // namespace
} // namespace kelvo
