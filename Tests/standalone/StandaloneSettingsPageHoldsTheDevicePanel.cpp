// The settings page inside the standalone program's window: the device panel
// takes RECORD and the notices button in as its first rows, and the left
// column ends with the input-mode presets.
#include "processor/FMProcessor.h"
#include "standalone/NativeStandaloneFilterWindow.h"
#include "ui/instrument/FMEditor.h"
#include "ui/standalone/SynthDeviceSettings.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
bool runTool (const StringArray& command)
{
    ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (5000) && process.getExitCode () == 0;
}

class StandaloneSettingsPage : public ::testing::Test
{
protected:
    void SetUp () override
    {
        if (Desktop::getInstance ().getDisplays ().displays.isEmpty ())
            GTEST_SKIP () << "no display";
        if (!runTool ({"wmctrl", "-m"}))
            GTEST_SKIP () << "needs a window manager and wmctrl";
        PropertiesFile::Options options;
        options.applicationName = "Kelvo Vorrel";
        options.filenameSuffix = ".settings";
        options.storageFormat = PropertiesFile::storeAsXML;
        settingsFile = File::getSpecialLocation (File::tempDirectory)
                           .getChildFile ("settings-page-" + Uuid ().toString () + ".settings");
        settings = std::make_unique<PropertiesFile> (settingsFile, options);
        window = std::make_unique<NativeStandaloneFilterWindow> ("Kelvo Vorrel", Colour (0xff1a1d21), settings.get ());
        window->setVisible (true);
        MessageManager::getInstance ()->runDispatchLoopUntil (200);
    }

    void TearDown () override
    {
        window = nullptr;
        settings = nullptr;
        settingsFile.deleteFile ();
    }

    kelvo::FMEditor* editor ()
    {
        auto* processor = window->getAudioProcessor ();
        return processor != nullptr ? dynamic_cast<kelvo::FMEditor*> (processor->getActiveEditor ()) : nullptr;
    }

    File settingsFile;
    std::unique_ptr<PropertiesFile> settings;
    std::unique_ptr<NativeStandaloneFilterWindow> window;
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
