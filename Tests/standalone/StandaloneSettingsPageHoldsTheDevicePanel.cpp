// The settings page inside the standalone program's window: the device panel
// takes RECORD and the notices button in as its first rows, and the left
// column ends with the input-mode presets.
#include "ShownStandaloneWindow.h"
#include "processor/FMProcessor.h"
#include "ui/standalone/SynthDeviceSettings.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
class StandaloneSettingsPage : public kelvo::test::ShownStandaloneWindow
{
};
} // namespace

TEST_F (StandaloneSettingsPage, RecordAndNoticesAreTheDevicePanelsFirstRows)
{
    auto* e = editor ();
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->devicePanel, nullptr) << "made when the page first opens";
    e->header.settingsButton->onClick ();
    ASSERT_NE (e->devicePanel, nullptr);
    EXPECT_EQ (e->hostSettingsLabel, nullptr);

    // Rows and device controls scroll together inside the panel.
    juce::Component* panelComponent = &e->devicePanel->content;
    auto* panel = e->devicePanel.get ();
    ASSERT_NE (e->recordButton, nullptr);
    EXPECT_EQ (e->recordButton->getParentComponent (), panelComponent);
    EXPECT_EQ (e->noticesButton->getParentComponent (), panelComponent);
    const auto record = e->recordButton->getBounds ();
    const auto notices = e->noticesButton->getBounds ();
    EXPECT_EQ (record.getY (), 0);
    EXPECT_EQ (record.getHeight (), 32);
    EXPECT_EQ (notices.getY (), record.getBottom () + 8);
    EXPECT_EQ (notices.getHeight (), 32);
    EXPECT_EQ (notices.getWidth (), record.getWidth ());
    EXPECT_EQ (panel->deviceControlsTop (), notices.getBottom () + 10);

    // The panel fills the right column; the left column ends with the presets.
    const int iw = e->settingsContent.getWidth () - 28;
    const int cw = (iw - 14) / 2;
    EXPECT_EQ (panel->getX (), cw + 28);
    EXPECT_EQ (panel->getY (), 14);
    EXPECT_EQ (panel->getWidth (), iw - cw - 14);
    int leftBottom = 0;
    for (auto* child : e->settingsContent.getChildren ())
        if (child->isVisible () && child->getRight () <= cw + 14)
            leftBottom = jmax (leftBottom, child->getBottom ());
    EXPECT_EQ (leftBottom, e->inputPresetButtons.back ()->getBottom ());

    // The rows keep their clicks.
    e->noticesButton->onClick ();
    EXPECT_TRUE (e->noticesView.isVisible ());
    e->noticesButton->onClick ();
    EXPECT_FALSE (e->noticesView.isVisible ());

    // A second opening makes no second panel.
    e->navBar.mainButton->onClick ();
    e->header.settingsButton->onClick ();
    EXPECT_EQ (e->devicePanel.get (), panel);
}
