#pragma once

// Builds the instrument and its editor as a wrapper would, under a home
// folder of the test's own, so that preset libraries and per-user files
// start empty.

#include "presets/PresetLibrary.h"
#include "processor/FMProcessor.h"
#include "processor/UserSettingsFiles.h"
#include "ui/editor/HelpTutorialView.h"
#include "ui/instrument/FMEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace kelvo::test
{
struct FreshHome
{
    FreshHome () : home (juce::File::createTempFile ("editor-home"))
    {
        home.createDirectory ();
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = previous;
        ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }
    ~FreshHome ()
    {
        ::setenv ("HOME", previousHome.toRawUTF8 (), 1);
        if (previousConfig.isNotEmpty ())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8 (), 1);
        home.deleteRecursively ();
    }
    juce::File home;
    juce::String previousHome, previousConfig;
};

inline std::unique_ptr<FMProcessor> makeProcessor (bool standalone)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                             : juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<FMProcessor> ();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The editor as the processor hands it out, to a user who has seen the
// tutorial before unless the test is about the very first opening.
inline std::unique_ptr<FMEditor> openEditor (FMProcessor& processor, bool firstOpening = false)
{
    if (!firstOpening && !HelpTutorialView::helpSeenFile ().existsAsFile ())
        writeSettingsFileAtomically (HelpTutorialView::helpSeenFile (), "1");
    useFMEditorForEveryProcessor ();
    auto* editor = processor.createEditor ();
    auto* fm = dynamic_cast<FMEditor*> (editor);
    if (fm == nullptr)
        delete editor;
    // The editor lists the preset library on a thread of its own; a test
    // starts from the finished listing, as a player who opens Browse a moment
    // later does.
    for (int i = 0; i < 20000 && isPresetLibraryScanRunning (processor.getPresetLibraryCache ()); ++i)
        juce::Thread::sleep (1);
    return std::unique_ptr<FMEditor> (fm);
}

// A bare X server without a window manager lacks some atoms that the toolkit
// hands to a new window, which Xlib reports as a fatal error unless a handler
// is installed, as the standalone program's toolkit does. Tests that put an
// editor or a dialog on the desktop install one that ignores them.
inline bool ignoreXErrors ()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return false;
    auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"));
    if (set == nullptr)
        return false;
    set ([] (void*, void*) { return 0; });
    return true;
}

inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (milliseconds);
}

// Puts the editor in a window of its own at (40, 40), as a host shows it.
inline void showInAWindow (juce::Component& editor)
{
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    runMessageLoop (50);
}

// The bounds of a component in the editor's design space (the scaled root's
// coordinates).
inline juce::Rectangle<int> designBounds (FMEditor& editor, juce::Component& c)
{
    return editor.rootComponent.getLocalArea (&c, c.getLocalBounds ());
}

inline ::testing::AssertionResult boundsAre (juce::Rectangle<int> actual, int x, int y, int w, int h)
{
    if (actual == juce::Rectangle<int> (x, y, w, h))
        return ::testing::AssertionSuccess ();
    return ::testing::AssertionFailure ()
           << "bounds are " << actual.toString () << ", expected " << x << " " << y << " " << w << " " << h;
}
// A standalone editor of 726 x 527 opened on the Effects page, and the plain
// value of a parameter read and written as a host would.
class EffectsPageEditorTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        processor = makeProcessor (true);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        editor->showEffectsPageOrToggleBypass ();
    }
    void TearDown () override
    {
        editor.reset ();
        runMessageLoop (20);
    }

    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor->getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    float plain (const juce::String& id) { return processor->getRawParameterValue (id)->load (); }

    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

// The same editor in a window of its own on a display with a window manager,
// for tests of what opens inside it (call-out boxes, menus).
class EditorInAWindowTest : public EffectsPageEditorTest
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (run under xvfb-run with_openbox.sh)";
        EffectsPageEditorTest::SetUp ();
        if (HasFatalFailure ())
            return;
        showInAWindow (*editor);
        ASSERT_NE (editor->getPeer (), nullptr);
    }
    void TearDown () override
    {
        juce::PopupMenu::dismissAllActiveMenus ();
        runMessageLoop (20);
        if (editor != nullptr && editor->isOnDesktop ())
            editor->removeFromDesktop ();
        EffectsPageEditorTest::TearDown ();
    }

    FreshHome home;
};
} // namespace kelvo::test
