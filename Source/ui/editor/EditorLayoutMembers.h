/*
 * Places the editor's controls for the current page, then derives one scale that fits the result
 * to the window. Control runs through resized (): header and navigation come first, then page
 * content, whose height feeds the scale, and then the viewports, overlays and inner pages that
 * divide up what is left. Positions are in design units under rootComponent, which alone carries
 * the scale transform; window pixels appear where the window, the keys strip and the offsets are
 * handled. The steps depend on each other's bounds, so their order matters. Flags kept between
 * passes stop the window changes made here from recursing without end.
 */
#pragma once

// The layout pass: the design space of 726 units laid out and scaled to the
// window as a whole.

#include "ui/standalone/SynthDeviceSettings.h"
#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/EditorLayoutHelpers.h"
#include "ui/editor/MainPageControls.h"

#include <cmath>

namespace kelvo
{
namespace editorlayout
{
// Pages use a margin of 14 on both sides, which leaves the 698 units seen as a width throughout
// the pass: 14 + 698 + 14 = 726.
constexpr int designWidth = 726;
// The content height assumed when the scale is computed. It is also the least height the content
// gets before the small trim in step 12.
constexpr int fixedContentHeight = 440;
constexpr int keysStripHeight = 110;

// Decides whether a page's real height may influence the scale. For the pages that return true the
// scale is worked out from 440 units, and taller content scrolls instead of shrinking the whole
// editor.
inline bool hasFixedContentHeight (int page)
{
    return page != browsePageIndex && page != samplePageIndex && page != settingsPageIndex;
}

// The index of a page's component list, or -1 for pages without one.
inline int pageListIndex (int page)
{
    // Must stay the inverse of pageForListIndex below: a page returned here as 3 has to stand at
    // position 3 there. A new page with a component list needs an entry in both.
    switch (page)
    {
    case mainPageIndex:
        return 0;
    case instrumentPageIndex:
        return 1;
    case operatorsPageIndex:
        return 2;
    case effectsPageIndex:
        return 3;
    case keyboardPageIndex:
        return 4;
    case samplePageIndex:
        return 5;
    case kitPageIndex:
        return 6;
    case layer2PageIndex:
        return 7;
    default:
        return -1;
    }
}

// resized () walks this table beside pageComponents and shows list i only while the current page
// equals entry i, so a wrong order would show another page's controls.
inline constexpr int pageForListIndex[8] = {mainPageIndex,    instrumentPageIndex, operatorsPageIndex,
                                            effectsPageIndex, keyboardPageIndex,   samplePageIndex,
                                            kitPageIndex,     layer2PageIndex};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
inline int roundToInt (double v)
{
    return static_cast<int> (std::lround (v));
}
} // namespace editorlayout

// The strip's height in window pixels, not design units: 110 at a scale of 1.5 gives 165. resized
// () therefore subtracts it from the window height before dividing by the scale, and calls this
// only after uiScale has been updated for the pass.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::performanceKeysExtraHeight () const
{
    if (performanceKeys != nullptr && performanceKeys->isVisible ())
        return editorlayout::roundToInt (editorlayout::keysStripHeight * uiScale);
    return 0;
}

// How far the page area moves from its default top, in design units; negative values move it up.
// It reads the bounds of the header and navigation buttons, so both must have been laid out
// earlier in the same pass.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::pageTopShift () const
{
    int shift = 0;
    switch (currentPage)
    {
    case browsePageIndex:
        shift = -11;
        break;
    case mainPageIndex:
    case instrumentPageIndex:
    case operatorsPageIndex:
        shift = -16;
        break;
    case effectsPageIndex:
        shift = -9;
        break;
    case keyboardPageIndex:
        shift = -29;
        break;
    case arpPageIndex:
    case sequencerPageIndex:
        shift = -15;
        break;
    default:
        break;
    }
    if (!isStandaloneProcessor (*processor))
    {
        // The page area never starts above the navigation rows.
        int bottom = 0;
        if (header.settingsButton != nullptr)
            bottom = header.settingsButton->getBottom ();
        for (auto* button : navBar.buttonsInBarOrder ())
            if (button != nullptr && button->isVisible ())
                bottom = juce::jmax (bottom, button->getBottom ());
        // The default top outside the standalone is 81, so a shift of bottom - 75 starts the page
        // 6 units below the lowest button. With a bottom of 70 the limit is -5: the Main page's
        // -16 becomes -5 and the page starts at 76.
        shift = juce::jmax (shift, bottom - 75);
    }
    return shift;
}

// Runs on each size change and can be entered again from its own setSize calls. Three early
// returns come before the real work: the full-window visualization, a strip change that really
// altered the window height, and a pass already in progress. Only the last part runs under
// layoutInProgress.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::resized ()
{
    using namespace editorlayout;
    const bool standalone = isStandaloneProcessor (*processor);
    int W = this->getWidth (), H = this->getHeight ();

    // 1. The full-window visualization takes the whole window.
    if (visualizationFullscreen && visualization != nullptr)
    {
        // The standalone scales the visualization by the growth in height, other hosts by the
        // growth in width. A width of 726 before and 1452 now doubles scaleBeforeFullscreen; the
        // result is held between 0.2 and 4, and jmax avoids a division by zero when no earlier
        // size is known.
        const int n = standalone ? sizeBeforeFullscreen.getHeight () : sizeBeforeFullscreen.getWidth ();
        const int d = standalone ? H : W;
        const float s = juce::jlimit (
            0.2f, 4.0f, static_cast<float> (d) / static_cast<float> (juce::jmax (1, n)) * scaleBeforeFullscreen);
        // Changes below a thousandth are ignored, which saves a repaint when the scale is
        // practically the same.
        if (std::abs (s - visualization->getDisplayScale ()) >= 0.001f)
        {
            visualization->setDisplayScale (s);
            visualization->repaint ();
        }
        visualization->setBounds (0, 0, W, H);
        layoutVisualizationControls (s);
        return;
    }

    // 2. The window grows or shrinks by the performance keys strip.
    const bool stripVisible = performanceKeys != nullptr && performanceKeys->isVisible ();
    // keysStripVisible holds the strip state that the window height already accounts for, so a
    // difference means the strip was toggled since then. The first layout is left out because
    // applyInitialEditorSize receives the strip height itself.
    if (firstLayoutDone && standalone && H > 0 && stripVisible != keysStripVisible)
    {
        const int e = roundToInt (keysStripHeight * uiScale);
        // Must be stored before setSize below, which calls resized () again at once. The nested
        // pass then finds both states equal and performs the layout; with the old value it would
        // resize the window a second time.
        keysStripVisible = stripVisible;
        auto* window = this->template findParentComponentOfClass<juce::DocumentWindow> ();
        // A full-screen or kiosk window keeps its size. The strip then takes its room through the
        // scale, which step 11 computes with the strip's 110 units included.
        const bool fixedWindow =
            window != nullptr &&
            (window->isFullScreen () || juce::Desktop::getInstance ().getKioskModeComponent () == window);
        if (!fixedWindow)
        {
            // At a scale of 1.5 the strip is 165 pixels: a window 900 high becomes 1065 when the
            // strip appears and returns to 900 when it goes. The height does not drop below 100.
            const int newHeight = juce::jmax (100, stripVisible ? H + e : H - e);
            // The shape of the window changes with the strip, so the constrainer needs the new
            // ratio or a later drag would pull the window back to the old proportions.
            aspectRatio = static_cast<double> (W) / static_cast<double> (newHeight);
            if (auto* constrainer = this->getConstrainer ())
                constrainer->setFixedAspectRatio (juce::jmax (0.0, aspectRatio));
            this->setSize (W, newHeight);
            // A window manager may refuse the size; then this pass goes on.
            if (this->getHeight () != H)
                return;
        }
    }

    // 3. Guard and preparation.
    if (layoutInProgress)
        return;
    {
        // The setter restores the flag when this block ends. The repeat at the bottom of the
        // method relies on that, since it would return at the guard if it ran inside the block.
        const juce::ScopedValueSetter<bool> guard (layoutInProgress, true);
        // Both card lists are rebuilt in every full pass; without clearing, cards of earlier pages
        // would stay in them.
        cardList.clear ();
        dimmedCardList.clear ();
        // Read before the content and the viewport are resized, because either change can move the
        // scroll position. Step 12 puts it back.
        const auto savedViewPosition = instrumentViewport.getViewPosition ();

        // 4. Header and navigation.
        header.layout (698, standalone);
        // The page shift, the browse page, the settings page and the overlays all take their upper
        // edge from the button bounds set here, so this has to come before them.
        layoutTopBar (header, navBar, fullscreenButton.get (), keysToggleButton.get (), 708);

        // 5. Page membership.
        for (int list = 0; list < 8; ++list)
            for (auto* c : pageComponents[(size_t)list])
                if (c != nullptr)
                    c->setVisible (pageForListIndex[list] == currentPage);

        // 6. Main page state: the Mode knob decides how Glide and Vel Range
        // look; off the Main page both are hidden.
        const bool modeOn = playModeKnob.knob != nullptr && playModeKnob.knob->getValue () >= 0.5;
        stylePlayModeDependentKnobs (glideKnob, velocityRangeKnob, accentColours, modeOn);
        // Follows the styling call so that hiding has the last word, whatever visibility the
        // styling left behind.
        if (currentPage != mainPageIndex)
            for (auto* knob : {&glideKnob, &velocityRangeKnob})
                for (juce::Component* c : std::initializer_list<juce::Component*>{knob->caption.get (), knob->knob.get (),
                                                                                   knob->badge.get ()})
                    if (c != nullptr)
                        c->setVisible (false);
        // Collects the card rectangles that the page layouts report; they go to cardList after the
        // page switch.
        KnobCardList cells;

        // 7. Effect cards and the add-effect button.
        if (addEffectButton != nullptr)
        {
            // The button is adopted once. addChildComponent does not make it visible, so the next
            // line alone decides that.
            if (addEffectButton->getParentComponent () != &contentComponent)
                contentComponent.addChildComponent (*addEffectButton);
            // This button is for the empty page only. The hint copies the button's own visible
            // flag, which does not depend on whether the parents are showing.
            addEffectButton->setVisible (currentPage == effectsPageIndex && effectGroups.empty ());
            if (addEffectHint != nullptr)
                addEffectHint->setVisible (addEffectButton->isVisible ());
        }
        const bool effectsOn = [this]
        {
            auto* enabled = processor->getParameter ("effectsEnabled");
            // A missing parameter counts as on, so the cards are not drawn as bypassed merely
            // because the switch does not exist.
            return enabled == nullptr || enabled->getValue () >= 0.5f;
        }();
        // Every card is handled on every page: leaving the effects page has to hide the cards, and
        // cards created since the last pass still need their parent.
        for (auto& card : effectGroups)
            if (card != nullptr)
            {
                reparentEffectCard (*card, contentComponent);
                setEffectCardVisible (*card, currentPage == effectsPageIndex);
                applyEffectCardState (*card, effectsOn, accentColours);
            }

        // 8. Page start and the keyboard's home.
        int y = (currentPage == mainPageIndex || currentPage == operatorsPageIndex || currentPage == arpPageIndex ||
                 currentPage == sequencerPageIndex)
                    ? 0
                    : 14;
        // keyboardFlag asks for the full-window keyboard, which step 21 places. It counts on all
        // pages except the XY pad page.
        const bool keyboardOnPage = currentPage == keyboardPageIndex || (keyboardFlag && currentPage != xyPadPageIndex);
        // Brings the keyboard back into the page content once the full-window mode has ended; step
        // 21 is where it moves out to the editor or the window.
        if (virtualKeyboard != nullptr && !keyboardFlag && virtualKeyboard->getParentComponent () != &contentComponent)
        {
            virtualKeyboard->setVisible (true);
            contentComponent.addChildComponent (*virtualKeyboard);
        }

        // 9. Page content.
        switch (currentPage)
        {
        case mainPageIndex:
            y = layoutMainPage (y, cells);
            break;
        case operatorsPageIndex:
            y = layoutOperatorsPage (y, cells);
            break;
        case effectsPageIndex:
            // The header row: the chain's on/off switch and its state.
            // The cards' corner buttons stand out above their y.
            if (bypassButton != nullptr)
                bypassButton->setBounds (14, y - 4, 22, 22);
            if (bypassLabel != nullptr)
                bypassLabel->setBounds (42, y - 4, 300, 22);
            // y starts at 14 here, so the bypass row spans 10 to 32 and the cards begin at 48,
            // clear of the row even with their corner buttons standing out.
            y += 34;
            y = layoutEffectCards (effectGroups, y, 698, cells);
            if (!effectGroups.empty ())
            {
                // The first card cannot move earlier and the last cannot move later. With a single
                // card front and back are the same, so it loses both buttons.
                if (auto& first = effectGroups.front (); first != nullptr && first->moveEarlierButton != nullptr)
                    first->moveEarlierButton->setVisible (false);
                if (auto& last = effectGroups.back (); last != nullptr && last->moveLaterButton != nullptr)
                    last->moveLaterButton->setVisible (false);
            }
            if (effectGroups.empty ())
            {
                // Large enough to find on an empty page, with its hint.
                if (addEffectButton != nullptr)
                    addEffectButton->setBounds (14, y + 6, 40, 40);
                if (addEffectHint != nullptr)
                    addEffectHint->setBounds (62, y + 6, 300, 40);
                // Covers the 6 units above the button, its height of 40 and 14 below.
                y += 60;
            }
            if (keyboardOnPage && virtualKeyboard != nullptr)
            {
                virtualKeyboard->setBounds (14, y, 698, 264);
                y += 290;
            }
            break;
        case keyboardPageIndex:
            if (arpPanel != nullptr)
                arpPanel->setVisible (false);
            if (sequencerPanel != nullptr)
                sequencerPanel->setVisible (false);
            if (virtualKeyboard != nullptr)
            {
                virtualKeyboard->setVisible (true);
                if (!keyboardFlag)
                    virtualKeyboard->setBounds (14, y, 698, 264);
            }
            // The advance is the keyboard's 264 plus 26, and it applies even without a keyboard.
            // The arp and sequencer pages follow the same pattern: 201 + 26 and 351 + 26. Step 10
            // takes 13 off again, so 13 units remain below the last item.
            y += 290;
            break;
        case arpPageIndex:
            if (virtualKeyboard != nullptr)
                virtualKeyboard->setVisible (false);
            if (sequencerPanel != nullptr)
                sequencerPanel->setVisible (false);
            if (arpPanel != nullptr)
            {
                arpPanel->setVisible (true);
                arpPanel->setBounds (14, y, 698, 201);
            }
            y += 227;
            break;
        case sequencerPageIndex:
            if (virtualKeyboard != nullptr)
                virtualKeyboard->setVisible (false);
            if (arpPanel != nullptr)
                arpPanel->setVisible (false);
            if (sequencerPanel != nullptr)
            {
                sequencerPanel->setVisible (true);
                sequencerPanel->setBounds (14, y, 698, 351);
            }
            y += 377;
            break;
        default:
            break;
        }
        // These tests settle the visibility of the shared panels for all pages, including those
        // that fall to the default case above, and override what the cases set.
        if (virtualKeyboard != nullptr)
            virtualKeyboard->setVisible (keyboardOnPage);
        if (arpPanel != nullptr)
            arpPanel->setVisible (currentPage == arpPageIndex);
        if (sequencerPanel != nullptr)
            sequencerPanel->setVisible (currentPage == sequencerPageIndex);
        if (hostTempoLabel != nullptr && currentPage != mainPageIndex)
            hostTempoLabel->setVisible (false);
        for (const auto& r : cells)
            cardList.push_back (r);
        if (currentPage == mainPageIndex && !glideDimmedCard.isEmpty ())
            dimmedCardList.push_back (glideDimmedCard);

        // 10. Content height.
        const int bottom = juce::jmax (0, y - 13);
        // For fixed-height pages this is a provisional value for the scale; their full height is
        // applied after the scale is known.
        const int contentHeight =
            hasFixedContentHeight (currentPage) ? fixedContentHeight : juce::jmax (bottom, fixedContentHeight);
        contentComponent.setBounds (contentComponent.getX (), contentComponent.getY (), designWidth, contentHeight);

        // 11. Scale and offset.
        const int designHeight = juce::jmax (420, contentHeight) + (standalone ? 87 : 73);
        bool scaleComputed = false;
        if (firstLayoutDone && standalone && W > 0 && H > 0)
        {
            const int k = stripVisible ? keysStripHeight : 0;
            // The keys strip belongs to the height that must fit: with it a fixed page needs 527 +
            // 110 = 637 units. The limits keep this height-based factor between 0.5 and 4.
            const float hs = juce::jlimit (
                0.5f, 4.0f, static_cast<float> (H) / static_cast<float> (juce::jmax (1, designHeight + k)));
            // The tighter direction wins, so nothing is cut off. A standalone window of 1000 x 527
            // without the strip allows 1.377 by width but 1 by height, so the scale is 1.
            uiScale = juce::jmin (static_cast<float> (W) / static_cast<float> (designWidth), hs);
            scaleComputed = true;
        }
        else if (firstLayoutDone && !standalone && W > 0)
        {
            // Outside the standalone only the width sets the scale, so the design area always
            // spans the full width and a low window shortens the page area instead.
            uiScale = static_cast<float> (W) / static_cast<float> (designWidth);
            scaleComputed = true;
        }
        xOffset = 0;
        yOffset = 0;
        // Spare width is split evenly: 1000 pixels at scale 1 leave 274, so the content starts at
        // 137. Spare height stays at the bottom, as yOffset is 0.
        if (scaleComputed)
            xOffset = juce::jmax (0, (W - roundToInt (designWidth * uiScale)) / 2);
        if (!firstLayoutDone)
        {
            // The first pass keeps the uiScale it was given and makes the window fit the content;
            // later passes work the other way round. contentComponent must already have its size
            // here.
            applyInitialEditorSize (*this, contentComponent, stripVisible ? keysStripHeight : 0, standalone, uiScale);
            keysStripVisible = stripVisible;
            // The nested pass of that resize returned at once; this pass goes
            // on with the old size and a fresh pass follows with the new one.
            if (this->getWidth () != W || this->getHeight () != H)
            {
                W = this->getWidth ();
                H = this->getHeight ();
                relayoutAfterPass = true;
            }
        }
        firstLayoutDone = true;
        // The ratio is fixed once, from the size after the initial resize. If the width or height
        // is still 0, the lock waits for a later pass.
        if (!aspectLocked && W > 0 && H > 0)
        {
            aspectRatio = static_cast<double> (W) / static_cast<double> (H);
            if (auto* constrainer = this->getConstrainer ())
                constrainer->setFixedAspectRatio (juce::jmax (0.0, aspectRatio));
            aspectLocked = true;
        }
        // Now that the scale is settled, the real height can be applied. An effects page with a
        // bottom of 900 was scaled as if it were 440 high and scrolls through all 900.
        if (hasFixedContentHeight (currentPage))
            contentComponent.setSize (designWidth, juce::jmax (bottom, fixedContentHeight));

        // 12. Design area.
        const float s = juce::jmax (uiScale, 0.01f);
        const int Wd = roundToInt ((W - 2 * xOffset) / s);
        // The height left above the keys strip, in design units. It uses the new uiScale, as does
        // the strip height it subtracts.
        const int Hd = roundToInt ((H - yOffset - performanceKeysExtraHeight ()) / s);
        const int top = standalone ? 95 : 81;
        const int shift = pageTopShift ();
        const int pageY = top + shift;
        // pageY + pageH equals Hd, so the areas below that start at another y and end at pageY +
        // pageH all reach the bottom of the design area. In a 726 x 527 standalone window the Main
        // page has shift -16, starts at 79 and is 448 high, enough for its 440.
        const int pageH = Hd - top - shift;
        // An overhang of up to 16 units is trimmed rather than made scrollable. Content of 440 in
        // a page of 430 becomes 430; in a page of 420 it keeps its 440 and scrolls.
        if (contentComponent.getHeight () > pageH && contentComponent.getHeight () - pageH <= 16)
            contentComponent.setSize (contentComponent.getWidth (), juce::jmax (0, pageH));
        instrumentViewport.setBounds (0, pageY, Wd, pageH);
        // The operators page is pinned to the top because step 15 also turns its scrolling off; an
        // offset kept from another page could not be scrolled back.
        if (currentPage == operatorsPageIndex)
            instrumentViewport.setViewPosition (0, 0);
        else
            instrumentViewport.setViewPosition (savedViewPosition);

        int headerBottom = 0;
        if (header.powerButton != nullptr)
            headerBottom = header.powerButton->getBottom ();
        if (header.categoryLabel != nullptr)
            headerBottom = juce::jmax (headerBottom, header.categoryLabel->getBottom ());
        headerBottom += 4;
        // A visible version label needs 18 units under the power button, more than the usual 4.
        if (header.versionLabel != nullptr && header.versionLabel->isVisible () && header.powerButton != nullptr)
            headerBottom = juce::jmax (headerBottom, header.powerButton->getBottom () + 18);

        // The browse page may start lower than the other pages when the header reaches further
        // down. Its height shrinks by the same amount, so its lower edge does not move.
        const int yb = shift + juce::jmax (top, headerBottom);
        browsePage.setBounds (0, yb, Wd, juce::jmax (0, pageY + pageH - yb));

        int navBottom = 0;
        for (auto* button : navBar.buttonsInBarOrder ())
            if (button != nullptr && button->isVisible ())
                navBottom = juce::jmax (navBottom, button->getBottom ());
        settingsViewport.setBounds (0, pageY, Wd, pageH);
        if (standalone)
        {
            // The standalone settings page hangs 12 units below the navigation, plus the shift.
            // Without a visible navigation button it starts under the header or 26 units above the
            // normal page top, whichever is lower.
            const int ys = navBottom > 0 ? shift + 12 + navBottom : juce::jmax (shift + headerBottom, pageY - 26);
            settingsViewport.setBounds (0, ys, Wd, juce::jmax (0, pageY + pageH - ys));
        }
        // The overlays ignore the page shift, so they open at the same height whichever page is
        // underneath, 6 units below the navigation or lower.
        const int yo = juce::jmax (top, navBottom + 6);
        const juce::Rectangle<int> overlayArea (0, yo, Wd, juce::jmax (0, pageY + pageH - yo));
        shortcutOverlay.setBounds (overlayArea);
        if (helpView != nullptr)
            helpView->setBounds (overlayArea);
        noticesView.setBounds (overlayArea);

        // 13. Shortcut list rows.
        {
            // Headings span the whole width and advance by 32; key and text rows advance by 30.
            // The text column starts where the key column ends, 14 + 172 = 186, and Wd - 200
            // leaves 14 units at the right.
            int ry = 14;
            for (auto& row : shortcutRows)
            {
                if (row.keyLabel != nullptr)
                    row.keyLabel->setVisible (true);
                if (row.textLabel != nullptr)
                    row.textLabel->setVisible (true);
                if (row.heading)
                {
                    if (row.textLabel != nullptr)
                        row.textLabel->setBounds (14, ry, Wd - 28, 24);
                    ry += 32;
                }
                else
                {
                    if (row.keyLabel != nullptr)
                        row.keyLabel->setBounds (14, ry, 172, 26);
                    if (row.textLabel != nullptr)
                        row.textLabel->setBounds (186, ry, juce::jmax (0, Wd - 200), 26);
                    ry += 30;
                }
            }
        }

        // 14. Notices overlay.
        {
            const int iw = juce::jmax (0, noticesView.getWidth () - 28);
            const int ih = juce::jmax (0, noticesView.getHeight () - 28);
            // ny and rest move together: each piece takes at most what is left, so a low window
            // squeezes the later pieces to nothing instead of pushing them out. A view 100 high
            // has 72 to give: the button takes 32, the gap 14, the tabs 26, and the logo and text
            // get 0.
            int ny = 14, rest = ih;
            const int h1 = juce::jmin (32, rest);
            if (backToSettingsButton != nullptr)
                backToSettingsButton->setBounds (14, ny, 180, h1);
            ny += h1;
            rest -= h1;
            auto gap = [&] (int g)
            {
                const int taken = juce::jmin (g, rest);
                ny += taken;
                rest -= taken;
            };
            gap (14);
            const int t = juce::jmin (32, rest);
            // Two equal tabs with 14 between them: a width of 698 gives 342 each. The second tab
            // takes the remainder, which absorbs an odd unit.
            const int w1 = juce::jmin (iw, juce::jmax (0, (iw - 14) / 2));
            if (productTermsTab != nullptr)
                productTermsTab->setBounds (14, ny, w1, t);
            const int tabGap = juce::jmin (14, iw - w1);
            if (libraryNoticesTab != nullptr)
                libraryNoticesTab->setBounds (14 + w1 + tabGap, ny, juce::jmax (0, iw - w1 - tabGap), t);
            ny += t;
            rest -= t;
            gap (14);
            const int logoHeight = juce::jmin (64, rest);
            pluginFormatLogo.setBounds (14, ny, 100, logoHeight);
            ny += logoHeight;
            rest -= logoHeight;
            gap (14);
            noticesText.setBounds (14, ny, iw, juce::jmax (0, rest));
        }

        // 15. Page viewport scrolling.
        if (currentPage == operatorsPageIndex)
        {
            // The last two arguments also rule out scrolling by wheel while no bar is shown, so
            // the page really stays at the top.
            instrumentViewport.setScrollBarsShown (false, false, false, false);
            instrumentViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
        }
        else
        {
            instrumentViewport.setScrollBarsShown (true, false, false, false);
            // nonHover limits drag scrolling to input that cannot hover, such as touch. A mouse
            // drag stays with the knobs.
            instrumentViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::nonHover);
        }

        // 16. Visibility and highlights.
        const bool anyOverlay = shortcutsVisible || helpVisible || noticesVisible;
        // An open overlay hides the page beneath it, whichever page that is. The browse and
        // settings pages have their own components, so the shared viewport is hidden for them too.
        instrumentViewport.setVisible (!anyOverlay && currentPage != browsePageIndex &&
                                       currentPage != settingsPageIndex);
        browsePage.setVisible (!anyOverlay && currentPage == browsePageIndex);
        settingsViewport.setVisible (!anyOverlay && currentPage == settingsPageIndex);
        shortcutOverlay.setVisible (shortcutsVisible);
        if (helpView != nullptr)
            helpView->setVisible (helpVisible);
        noticesView.setVisible (noticesVisible);
        // The help view belongs to no page, so the bar highlights the help button alone; closing
        // it returns the highlight to the current page. Buttons are repainted only when their
        // state changes.
        if (helpVisible)
        {
            for (auto* button : navBar.buttonsInBarOrder ())
                if (button != nullptr)
                {
                    const bool selected = button == navBar.helpButton.get ();
                    if (button->selected != selected)
                    {
                        button->selected = selected;
                        button->repaint ();
                    }
                }
        }
        else
        {
            navBar.setActivePage (currentPage, routingView);
        }
        if (auto* settings = header.settingsButton.get ())
        {
            const bool selected = !helpVisible && currentPage == settingsPageIndex;
            if (settings->selected != selected)
            {
                settings->selected = selected;
                settings->repaint ();
            }
        }

        // 17. Settings content size.
        settingsContent.setBounds (settingsContent.getX (), settingsContent.getY (), juce::jmax (1, Wd),
                                   juce::jmax (1, pageH));
        // The standalone settings viewport starts at its own y and so has another height than
        // pageH; the content must match it to avoid needless scrolling. The minimum of 1 keeps the
        // size from becoming empty.
        if (standalone)
            settingsContent.setSize (juce::jmax (1, settingsViewport.getWidth ()),
                                     juce::jmax (1, settingsViewport.getHeight ()));

        // The overlay layer covers the design area, above everything else.
        overlayLayer.setBounds (0, 0, juce::jmax (0, Wd), juce::jmax (0, Hd));
        // Raises the layer without taking the keyboard focus, which is what the false argument
        // says.
        overlayLayer.toFront (false);

        // 18. Toast, centred in the design area.
        if (toast != nullptr)
        {
            const int tw = juce::jmin (520, Wd - 32);
            const int th = toast->getHeightForWidth (tw);
            // The toast is at least 104 high and otherwise as high as its text, up to 16 units
            // from both edges. With Hd at 448 a text of 600 is cut to 416; in a very low window
            // the minimum of 104 wins over the margin.
            const int height = th < 104 ? 104 : juce::jmin (th, juce::jmax (104, Hd - 32));
            toast->setBounds ((Wd - tw) / 2, (Hd - height) / 2, tw, height);
        }

        // 19. Browse container contents.
        {
            const int iw = juce::jmax (0, browsePage.getWidth () - 28);
            // Leaves 7 units above and 14 below: a page 300 high has 279 to share, from 7 to 286.
            const int ih = juce::jmax (0, juce::jmax (0, browsePage.getHeight () - 7) - 14);
            int by = 7, rest = ih;
            // Advances by no more than what is left, so by cannot pass the lower margin and rest
            // cannot become negative.
            auto take = [&] (int amount)
            {
                const int taken = juce::jmin (amount, rest);
                by += taken;
                rest -= taken;
            };
            if (presetDetailCard != nullptr)
            {
                const int h = juce::jmin (31, rest);
                presetDetailCard->setBounds (14, by, iw, h);
                take (h);
                take (6);
            }
            {
                const int r = juce::jmin (22, rest);
                // The bank buttons are packed from the right edge inwards and the title gets the
                // remaining width. If the import button is missing, the export button moves into
                // its place.
                int right = 14 + iw;
                if (importBankButton != nullptr)
                {
                    const int w = juce::jmin (22, iw);
                    importBankButton->setBounds (right - w, by, w, r);
                    right -= w;
                }
                if (exportBankButton != nullptr)
                {
                    const int w = juce::jmin (22, juce::jmax (0, right - 14));
                    exportBankButton->setBounds (right - w, by, w, r);
                    right -= w;
                }
                if (banksTitle != nullptr)
                    banksTitle->setBounds (14, by, juce::jmax (0, right - 14), r);
                take (r);
            }
            auto chipBlock = [&] (std::vector<std::unique_ptr<PresetActionButton>>& chips)
            {
                std::vector<PresetActionButton*> list;
                for (auto& chip : chips)
                    list.push_back (chip.get ());
                const int used = layoutChipFlow (list, iw, 20, 16.0f);
                // layoutChipFlow knows nothing of the page position, so the chips are moved to the
                // margin and the current y afterwards. This must happen before take () changes by.
                for (auto* chip : list)
                    if (chip != nullptr)
                        chip->setTopLeftPosition (chip->getPosition () + juce::Point<int> (14, by));
                take (used + 6);
            };
            chipBlock (bankButtons);
            if (categoriesTitle != nullptr)
                categoriesTitle->setBounds (14, by, iw, juce::jmin (22, rest));
            take (22);
            chipBlock (filterButtons);
            browserViewport.setBounds (14, by, iw, juce::jmax (0, rest));

            // Uses the width the viewport can show, so the list fits beside a vertical scroll bar;
            // the rows stay another 10 units narrower.
            const int lw = juce::jmax (1, browserViewport.getMaximumVisibleWidth ());
            int listHeight = 0;
            if (presetListSections.empty ())
            {
                std::vector<PresetActionButton*> list;
                for (auto& row : presetRowButtons)
                    list.push_back (row.get ());
                listHeight = layoutChipFlow (list, lw - 10, 20, 14.0f);
            }
            else
            {
                std::vector<ChipGroup> groups;
                for (auto& section : presetListSections)
                    groups.push_back ({section.header.get (), section.rows});
                listHeight = layoutChipGroups (groups, lw - 10, 14.0f);
            }
            // The list keeps its scroll position when it is laid out again, but not beyond its new
            // end. With a position of 350, a new height of 500 and a view of 300, it moves to 200.
            const int previousY = browserViewport.getViewPositionY ();
            browserContent.setBounds (browserContent.getX (), browserContent.getY (), lw, juce::jmax (1, listHeight));
            browserViewport.setViewPosition (
                0,
                juce::jmin (previousY, juce::jmax (0, browserContent.getHeight () - browserViewport.getViewHeight ())));
        }

        // 20. Settings contents in two columns.
        {
            // Both columns start from this height, measured before the left column may enlarge the
            // content further down. Step 17 sets the size afresh in each pass, so that growth does
            // not add up.
            const int ih = juce::jmax (0, settingsContent.getHeight () - 28);
            const auto columns = settingsPageColumns (settingsContent.getWidth (), recordButton != nullptr);
            const int cw = columns.leftWidth;
            int sy = 14, rest = ih;
            auto take = [&] (int amount)
            {
                const int taken = juce::jmin (amount, rest);
                sy += taken;
                rest -= taken;
            };
            if (shortcutsButton != nullptr && shortcutsButton->isVisible ())
            {
                const int h = juce::jmin (32, rest);
                shortcutsButton->setBounds (14, sy, cw, h);
                take (h);
                take (14);
            }
            // The MPE input grid takes 218 units of this column.
            {
                // The two helpers each return the area left under their controls, and its top and
                // height become the new sy and rest.
                const auto below = layoutInputGrid ({14, sy, cw, rest}, inputControls ());
                sy = below.getY ();
                rest = below.getHeight ();
            }
            // The aftertouch and wheel response curves shape the same input.
            {
                const auto below = layoutCurveControlRow ({14, sy, cw, rest}, atCurveControl, wheelCurveControl);
                sy = below.getY ();
                rest = below.getHeight ();
            }
            const int yp = sy - 4;
            const int bw = (cw - 6) / 2;
            const int n = static_cast<int> (inputPresetButtons.size ());
            for (int i = 0; i < n; ++i)
            {
                auto* button = inputPresetButtons[(size_t)i].get ();
                if (button == nullptr)
                    continue;
                // Two buttons per row with 6 between them. With cw at 342 each is 168 wide, and
                // button 3 lands at x 188, one row of 34 below yp. Empty slots are skipped but
                // keep their place.
                button->setBounds (14 + (i % 2) * (bw + 6), yp + (i / 2) * 34, bw, 28);
                // Info buttons belong to presets by index, and their list may be the shorter one.
                // The badge follows the bounds just set.
                if (i < static_cast<int> (inputPresetInfoButtons.size ()) &&
                    inputPresetInfoButtons[(size_t)i] != nullptr)
                    placeCornerBadge (*inputPresetInfoButtons[(size_t)i], button->getBounds ());
            }
            // (n + 1) / 2 rounds the row count up: five presets fill three rows, so this button
            // goes 102 below yp. It is placed here only while it is a child of the settings
            // content.
            if (noticesButton != nullptr && noticesButton->isVisible () &&
                noticesButton->getParentComponent () == &settingsContent)
                noticesButton->setBounds (14, yp + ((n + 1) / 2) * 34, cw, 28);
            // A left column taller than the page makes the page scroll.
            {
                int leftBottom = sy;
                for (auto& button : inputPresetButtons)
                    if (button != nullptr)
                        leftBottom = juce::jmax (leftBottom, button->getBottom ());
                if (noticesButton != nullptr && noticesButton->isVisible () && noticesButton->getX () == 14 &&
                    noticesButton->getParentComponent () == &settingsContent)
                    leftBottom = juce::jmax (leftBottom, noticesButton->getBottom ());
                // The content only grows at this point, with 14 units kept under the lowest
                // control; the viewport then has something to scroll.
                if (leftBottom + 14 > settingsContent.getHeight ())
                    settingsContent.setSize (settingsContent.getWidth (), leftBottom + 14);
            }

            const int rx = columns.rightX;
            const int rw = columns.rightWidth;
            int ry = 14, rrest = ih;
            if (recordButton != nullptr && recordButton->getParentComponent () == &settingsContent)
            {
                // The record button moves the panel below it from 14 to 14 + 32 + 4 = 50, less in
                // a column too low for both.
                const int h = juce::jmin (32, ih);
                recordButton->setBounds (rx, 14, rw, h);
                ry += h;
                rrest -= h;
                const int g = juce::jmin (4, rrest);
                ry += g;
                rrest -= g;
            }
            if (devicePanel != nullptr)
                devicePanel->setBounds (rx, ry, rw, juce::jmax (0, rrest));
            else if (hostSettingsLabel != nullptr)
            {
                hostSettingsLabel->setVisible (true);
                hostSettingsLabel->setBounds (rx, ry, rw, 24);
            }
        }

        // 21. Scaled root and the full-window keyboard.
        rootComponent.setSize (Wd, Hd);
        if (keyboardFlag && virtualKeyboard != nullptr)
        {
            // The full-window keyboard leaves the scaled root, so its bounds are plain window
            // pixels. In the standalone it covers the whole top-level window, elsewhere just the
            // editor.
            juce::Component* target = standalone ? this->getTopLevelComponent () : static_cast<juce::Component*> (this);
            if (virtualKeyboard->getParentComponent () != target)
            {
                virtualKeyboard->setVisible (true);
                target->addChildComponent (*virtualKeyboard);
            }
            virtualKeyboard->setBounds (target->getLocalBounds ());
            virtualKeyboard->toFront (false);
        }
        // The transform acts on the position as well, so the offset is divided by the scale first:
        // 150 pixels at 1.5 are stored as 100 and appear at 150 again.
        rootComponent.setTopLeftPosition (roundToInt (xOffset / s), roundToInt (yOffset / s));
        rootComponent.setTransform (juce::AffineTransform::scale (uiScale));
        // Each toFront call puts its component above the earlier ones. The overlay layer therefore
        // follows the navigation buttons, and the order of the two bar buttons is settled last.
        for (auto* button : navBar.buttonsInBarOrder ())
            if (button != nullptr)
                button->toFront (false);
        overlayLayer.toFront (false);
        layoutVisualizationControls (uiScale);
        keepBarButtonsUnderOverlays ();
    }

    if (relayoutAfterPass)
    {
        // Cleared before the call so that the repeat does not start another one. firstLayoutDone
        // is set by now, so the second pass skips the initial resize and computes its scale from
        // the new window size.
        relayoutAfterPass = false;
        resized ();
    }
}
// The two bar buttons are direct children of the editor and thus siblings of the scaled root, not
// of the overlays inside the overlay layer. To get under an open overlay they have to go behind
// the root as a whole.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::keepBarButtonsUnderOverlays ()
{
    // The full-window visualization keeps its own order.
    if (visualizationFullscreen || rootComponent.getParentComponent () != this)
        return;
    // Any visible child of the layer other than a toast counts as covering; a toast is a passing
    // message and leaves the buttons in front.
    bool covered = false;
    for (auto* child : overlayLayer.getChildren ())
        if (child->isVisible () && dynamic_cast<ToastNotification*> (child) == nullptr)
            covered = true;
    for (juce::Component* button : {static_cast<juce::Component*> (keysToggleButton.get ()),
                                    static_cast<juce::Component*> (fullscreenButton.get ())})
    {
        // toBehind works only between children of the same parent, so a button that currently
        // lives elsewhere is left alone.
        if (button == nullptr || button->getParentComponent () != this)
            continue;
        if (covered)
            button->toBehind (&rootComponent);
        else
            button->toFront (false);
    }
}
} // namespace kelvo
