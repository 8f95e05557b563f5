// The header's dice in a real editor: the wait for the fade with its 5 ms
// retries and shared request serial, the sound written under the state
// lock, the pinned groups put back, the effect presets that keep each slot's
// level, and the unsaved current preset. The editor draws from the shared
// system random object, which JUCE does not let anyone seed, so these tests
// check what holds for every draw and click several times.

// The recorder's header needs the accent colours declared first.
#include "ui/widgets/ThemePalette.h"

#include "EditorTestSupport.h"

#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/RandomSoundNames.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Clicks the dice of a real editor and reads back what that left in the processor, the editor and
// the list of recent sound names. With no audio block running, the sound is made inside the click.
// With blocks starting, the click only raises presetFadeRequested, and the sound follows from the
// message loop once presetFadeComplete is set. A test picks its path by whether blocks start
// before the click, and one that waits must run the message loop. The name list outlives the
// fixture and is emptied around each test, so its size counts the sounds made.
class EditorRandomSound : public ::testing::Test
{
protected:
    void SetUp () override
    {
        recentRandomSoundNames ().clear ();
        processor = makeProcessor (false);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->header.randomSoundButton, nullptr);
    }
    void TearDown () override
    {
        // The editor goes while its processor still exists; a request still waiting is dropped
        // with it.
        editor.reset ();
        recentRandomSoundNames ().clear ();
    }

    // Calls the handler directly, so whatever the click does at once is already visible when this
    // returns. Anything the editor postpones still needs runMessageLoop.
    void clickDice () { editor->header.randomSoundButton->onClick (); }

    // The audio thread runs and has not faded out yet.
    void audioIsPlaying ()
    {
        // This is a single time stamp, and it grows old. A test that has to look as if audio were
        // running for longer needs BlocksKeepStarting on top of it.
        processor->blockStartTime.store (juce::Time::getHighResolutionTicks ());
        processor->setRateAndBufferSizeDetails (48000.0, 512);
    }

    // Starts a block every millisecond on a thread of its own, as a running
    // audio thread would, so that however slowly the machine runs the test
    // (the sanitizers, a busy machine) the audio never looks stopped.
    struct BlocksKeepStarting
    {
        explicit BlocksKeepStarting (FMProcessor& p)
            : processor (p), thread (
                                 [this]
                                 {
                                     while (!stop.load ())
                                     {
                                         processor.blockStartTime.store (juce::Time::getHighResolutionTicks ());
                                         std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                     }
                                 })
        {
        }
        ~BlocksKeepStarting ()
        {
            // The flag must be set before the join, or the loop would never end and the join would
            // wait for ever.
            stop.store (true);
            thread.join ();
        }
        FMProcessor& processor;
        // Declared before the thread on purpose: members are initialised in this order, and the
        // loop reads the flag as soon as the thread starts.
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    // Collects the saved state's parameters whose id passes the predicate, keyed by id, so two
    // snapshots can be compared whole with one EXPECT_EQ. A child without an id reads as an empty
    // string, which both group predicates below reject.
    std::map<juce::String, float> valuesWhere (std::function<bool (const juce::String&)> belongs)
    {
        std::map<juce::String, float> values;
        for (const auto& child : processor->copyCombinedState ())
        {
            const auto id = child.getProperty ("id").toString ();
            if (belongs (id))
                values[id] = (float)(double)child.getProperty ("value");
        }
        return values;
    }

    // Members are destroyed from the bottom up: the editor, then the processor it refers to, and
    // the home directory last.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

// Works by id prefix, so a new parameter with one of these prefixes joins the group without a
// change here. One with another prefix has to be added, or the pinned-effects test will not
// compare it.
bool isEffectGroup (const juce::String& id)
{
    return id == "effectsEnabled" || id.startsWith ("effectSlot") || id.startsWith ("echo") ||
           id.startsWith ("phaser") || id.startsWith ("flanger") || id.startsWith ("reverb");
}

bool isSequencerGroup (const juce::String& id)
{
    return id == "standaloneTempoBpm" || id.startsWith ("arp") || id.startsWith ("seq") ||
           id.startsWith ("virtualKeyboard");
}

TEST_F (EditorRandomSound, ASecondClickWhileTheFirstWaitsMakesOneSoundOnly)
{
    audioIsPlaying ();
    // Listens from before the first click, so the count below covers both clicks.
    ParameterRecorder recorder (*processor);
    {
        // The blocks have to keep starting only while the clicks wait. The scope joins the thread
        // before the fade is reported complete.
        BlocksKeepStarting blocks (*processor);
        clickDice ();
        runMessageLoop (20);
        clickDice ();
        EXPECT_TRUE (processor->presetFadeRequested.load ());
        EXPECT_TRUE (editor->presetLoadPending);
        EXPECT_EQ (recorder.count ("operatorCount", ParameterEvent::value), 0) << "nothing before the fade";
        EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init");
    }

    processor->presetFadeComplete.store (true); // the audio thread has faded out
    // Room for about twelve retries of 5 ms. Had the second click queued a sound of its own, it
    // would have been made in this time too and the counts below would be 2.
    runMessageLoop (60);

    EXPECT_EQ (recorder.count ("operatorCount", ParameterEvent::value), 1) << "one sound";
    ASSERT_EQ (recentRandomSoundNames ().size (), 1);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), recentRandomSoundNames ()[0]);
    EXPECT_FALSE (processor->presetFadeRequested.load ());
    EXPECT_FALSE (editor->presetLoadPending);
    // No block runs in this test, so nothing takes the reset and the flag is still up.
    EXPECT_TRUE (processor->resetRequested.load ());
}

TEST_F (EditorRandomSound, WithTheAudioRunningTheSoundWaitsForTheFadeAndTheEngineResets)
{
    processor->prepareToPlay (48000.0, 256);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Until the join below, use only EXPECT checks. A failing ASSERT would return from the test
    // with this thread still joinable, and its destructor would then end the whole program.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load ())
            {
                processor->processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    // Waits until real blocks have run, so that the click finds the audio running and takes the
    // waiting path.
    while (blocks.load () < 3)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    processor->resetRequested.store (false);

    clickDice ();
    EXPECT_TRUE (recentRandomSoundNames ().isEmpty ()) << "the output fades out first";
    EXPECT_TRUE (processor->presetFadeRequested.load ());
    // Runs the loop in steps of 5 ms, at most 100 of them, or about half a second. It stops as
    // soon as the sound exists, so only a failure takes the full time.
    for (int waited = 0; waited < 100 && recentRandomSoundNames ().isEmpty (); ++waited)
        runMessageLoop (5);
    EXPECT_EQ (recentRandomSoundNames ().size (), 1) << "made once the fade completed";
    EXPECT_FALSE (processor->presetFadeRequested.load ()) << "the output ramps back in";
    EXPECT_FALSE (editor->presetLoadPending);

    // Two more blocks are needed, not one. The counter rises after a block, so with seen at 10 the
    // block that makes it 11 may have begun before the reset was requested, while the one that
    // makes it 12 began after.
    const int seen = blocks.load ();
    while (blocks.load () < seen + 2)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_FALSE (processor->resetRequested.load ()) << "the audio thread took the reset";
    stop.store (true);
    // The thread has to be gone before releaseResources, which must not overlap processBlock, and
    // before the locals it captured by reference.
    audio.join ();
    processor->releaseResources ();
}

TEST_F (EditorRandomSound, APresetLoadAskedForWhileTheSoundWaitsMakesItStale)
{
    audioIsPlaying ();
    clickDice ();
    // Ids that belong to no preset: the load takes over the waiting request but has no sound of
    // its own to bring, so any name in the list would have come from the dice.
    PresetInfo missing;
    missing.name = "Nowhere";
    missing.presetId = "no-such-preset";
    missing.bankId = "no-such-bank";
    editor->startPresetLoad (missing);
    processor->presetFadeComplete.store (true);
    runMessageLoop (60);
    EXPECT_TRUE (recentRandomSoundNames ().isEmpty ()) << "the dice's request was dropped";
    EXPECT_FALSE (editor->presetLoadPending);
}

TEST_F (EditorRandomSound, TheSoundIsAnUnsavedPresetOfItsFamilyAndKeepsTheAuthor)
{
    // Every field the click should replace starts out filled, so an empty id or a cleared factory
    // flag afterwards is the click's doing. The author is the one value expected to survive.
    PresetInfo loaded;
    loaded.name = "Old Sound";
    loaded.category = "Bass";
    loaded.presetId = "preset-1";
    loaded.bankId = "bank-1";
    loaded.author = "Ann";
    loaded.factory = true;
    processor->setCurrentPreset (loaded);
    processor->resetRequested.store (false);

    juce::StringArray categories;
    for (int i = 0; i < FMSynthTraits::getNumArchetypes (); ++i)
        categories.add (FMSynthTraits::getArchetype (i).category);

    // Names are appended, so the newest one is at index click: after the third click (click is 2)
    // the list holds 3 names and the current preset carries the one at index 2.
    for (int click = 0; click < 4; ++click)
    {
        clickDice (); // no block has run: the sound is made at once
        const auto& current = processor->getCurrentPreset ();
        ASSERT_EQ (recentRandomSoundNames ().size (), click + 1);
        EXPECT_EQ (current.name.get (), recentRandomSoundNames ()[click]);
        EXPECT_TRUE (categories.contains (current.category.get ())) << current.category;
        EXPECT_TRUE (current.presetId.isEmpty ());
        EXPECT_TRUE (current.bankId.isEmpty ());
        EXPECT_FALSE (current.isFactory.load ());
        EXPECT_EQ (current.author.get (), "Ann");
        EXPECT_EQ (editor->header.presetNameLabel->getText (), current.name.get ());
        EXPECT_EQ (editor->header.categoryLabel->getText (), current.category.get ().toUpperCase ());
        const int face = editor->header.randomSoundButton->face;
        EXPECT_TRUE (face >= 1 && face <= 6) << face;

        // Reads the flag and lowers it in one step, so the next pass sees it up only if its own
        // click raised it.
        EXPECT_TRUE (processor->resetRequested.exchange (false));
        EXPECT_FALSE (processor->presetFadeRequested.load ());
        EXPECT_FALSE (processor->presetFadeComplete.load ());
        EXPECT_FALSE (editor->presetLoadPending);
    }
}

TEST_F (EditorRandomSound, EachOccupiedSlotGetsAPresetOfItsListAndKeepsItsMix)
{
    for (int click = 0; click < 5; ++click)
    {
        // A new recorder for each click, so the writes examined below belong to this sound alone.
        ParameterRecorder recorder (*processor);
        clickDice ();
        int occupied = 0;
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto type = processor->getEffectSlotType (slot);
            if (type == InstrumentEffectType::None)
                continue;
            ++occupied;
            const auto prefix = effectSlotParameterPrefix (slot);
            // The mix the generator gave, its last write inside a gesture.
            float generated = -1.0f;
            bool quietRewrite = false;
            juce::String open;
            // Tells two kinds of write apart by whether the parameter's gesture is open. For the
            // events begin, 25, end, 25 on a slot's mix, the first 25 becomes generated and the
            // second, outside the gesture, sets quietRewrite. The -1 start keeps a quiet write
            // that comes before the generator's from counting.
            for (const auto& e : recorder.events)
            {
                if (e.kind == ParameterEvent::begin)
                    open = e.id;
                else if (e.kind == ParameterEvent::end)
                    open.clear ();
                else if (e.id == prefix + "Mix")
                {
                    if (e.id == open)
                        generated = e.plain;
                    else if (generated >= 0.0f)
                        quietRewrite = true;
                }
            }
            ASSERT_GE (generated, 12.0f) << prefix;
            EXPECT_LT (generated, 40.0f) << prefix;
            EXPECT_TRUE (quietRewrite) << prefix << ": a preset was applied after the sound";
            // Applying the preset must not leave its own mix behind: the final value is the one
            // the generator chose.
            EXPECT_EQ (plainValue (*processor, prefix + "Mix"), generated) << prefix;

            // Device and knobs are those of a row of the slot's own list (the mix aside).
            auto reader = [this, prefix] (const juce::String& key) -> std::optional<float>
            {
                if (key == "Mix")
                    return std::nullopt;
                if (auto* raw = processor->getRawParameterValue (prefix + key))
                    return raw->load ();
                return std::nullopt;
            };
            const auto rows = effectFactoryPresetsForSlot (type, reader);
            ASSERT_FALSE (rows.empty ());
            EXPECT_GE (matchEffectSlotPresetIndex (rows, reader), 0) << prefix;
        }
        // Without this, a sound with no effects would skip every slot and pass unchecked.
        EXPECT_GE (occupied, 1);
    }
}

TEST_F (EditorRandomSound, PinnedEffectsKeepTheWholeEffectGroup)
{
    ASSERT_TRUE (processor->insertEffect (-1, InstrumentEffectType::Delay));
    ASSERT_TRUE (processor->insertEffect (0, InstrumentEffectType::Phaser));
    // 66 lies outside the 12 to 40 that the test above expects of a generated mix, so a kept value
    // cannot be mistaken for a new one.
    setPlain (*processor, "effectSlot1Mix", 66.0f);
    setPlain (*processor, "effectSlot1B", 73.0f);
    setPlain (*processor, "effectSlot2Mix", 21.0f);
    setPlain (*processor, "effectsEnabled", 0.0f);
    // An id the processor does not have is skipped, which the size check on the snapshot makes up
    // for.
    for (const auto& id : {"echoMix", "phaserRate", "flangerDepth", "reverbSize"})
        if (processor->getParameter (id) != nullptr)
            setPlain (*processor, id, 0.7f * processor->getParameter (id)->getNormalisableRange ().end);
    processor->effectsPinned = true;

    const auto before = valuesWhere (isEffectGroup);
    ASSERT_GT (before.size (), 100u);
    for (int click = 0; click < 3; ++click)
    {
        ParameterRecorder recorder (*processor);
        clickDice ();
        ASSERT_EQ (recentRandomSoundNames ().size (), click + 1) << "a sound was made";
        EXPECT_EQ (valuesWhere (isEffectGroup), before);
        // After the generator's own mix, the slot's mix is written once more,
        // quietly, by the restore; a preset would have written it twice more.
        int quietAfterGenerated = -1;
        float restoredMix = -1.0f;
        juce::String open;
        // Each write inside a gesture sets the count back to 0, so only quiet writes after the
        // last one count. The events begin, 25, end, 66 give a count of 1 and a restored mix of
        // 66.
        for (const auto& e : recorder.events)
        {
            if (e.kind == ParameterEvent::begin)
                open = e.id;
            else if (e.kind == ParameterEvent::end)
                open.clear ();
            else if (e.id == "effectSlot1Mix")
            {
                if (e.id == open)
                    quietAfterGenerated = 0;
                else if (quietAfterGenerated >= 0)
                {
                    ++quietAfterGenerated;
                    restoredMix = e.plain;
                }
            }
        }
        EXPECT_EQ (quietAfterGenerated, 1);
        EXPECT_EQ (restoredMix, 66.0f);
    }
}

TEST_F (EditorRandomSound, PinnedSequencerKeepsTempoArpSequencerAndKeyboard)
{
    // Each sound switches both note generators off; the pin brings the one
    // that was on back.
    for (const char* running : {"arpOn", "seqOn"})
    {
        // Both generators are switched off first so that only the one under test runs; on the
        // second pass this also clears arpOn from the first.
        setPlain (*processor, "arpOn", 0.0f);
        setPlain (*processor, "seqOn", 0.0f);
        setPlain (*processor, running, 1.0f);
        setPlain (*processor, "standaloneTempoBpm", 133.0f);
        setPlain (*processor, "seqLength", 5.0f);
        setPlain (*processor, "seqStep3Offset", 7.0f);
        setPlain (*processor, "seqStep3Enabled", 1.0f);
        setPlain (*processor, "arpStep2Velocity", 55.0f);
        setPlain (*processor, "virtualKeyboardUpperOctave", 7.0f);
        setPlain (*processor, "virtualKeyboardLowerVelocity", 40.0f);
        processor->sequencerPinned = true;

        const auto before = valuesWhere (isSequencerGroup);
        // Guards the comparison itself: if the prefixes stopped matching, two nearly empty maps
        // would still be equal.
        ASSERT_GE (before.size (), 288u) << "the step families alone";
        ASSERT_EQ (before.at (running), 1.0f);
        for (int click = 0; click < 3; ++click)
        {
            // The list keeps growing over both passes, so each click is measured against the size
            // just before it.
            const int made = recentRandomSoundNames ().size ();
            clickDice ();
            ASSERT_EQ (recentRandomSoundNames ().size (), made + 1);
            EXPECT_EQ (valuesWhere (isSequencerGroup), before) << running << " click " << click;
        }
    }
}

TEST_F (EditorRandomSound, WithoutPinsTheGroupsFollowTheSound)
{
    // Switched on beforehand, so the 0 below can only come from the sound and not from a value
    // that was already there.
    setPlain (*processor, "arpOn", 1.0f);
    processor->effectsPinned = false;
    processor->sequencerPinned = false;
    clickDice ();
    EXPECT_EQ (plainValue (*processor, "arpOn"), 0.0f) << "the sound's own setting";
    EXPECT_NE (processor->getEffectSlotType (0), InstrumentEffectType::None);
}

TEST_F (EditorRandomSound, ClosingTheEditorWhileTheSoundWaitsLeavesNothingBehind)
{
    audioIsPlaying ();
    clickDice ();
    EXPECT_TRUE (processor->presetFadeRequested.load ());
    editor.reset ();
    EXPECT_FALSE (processor->presetFadeRequested.load ()) << "the output returns";

    // Set only after the editor is gone: a retry still queued would now find the fade finished,
    // and would make a sound if it did not notice the closed editor.
    processor->presetFadeComplete.store (true);
    runMessageLoop (60);
    EXPECT_TRUE (recentRandomSoundNames ().isEmpty ()) << "the retry found no editor";
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init");
}

TEST_F (EditorRandomSound, TheStateLockIsHeldWhileTheSoundIsWritten)
{
    // A stand-in audio thread that only ever tries the lock, as block
    // processing does, and measures how long it finds it taken.
    std::atomic<bool> stop{false}, sawBusy{false};
    std::atomic<double> longestBusyMs{0.0};
    std::thread audio (
        [&]
        {
            using clock = std::chrono::steady_clock;
            // Used by this thread alone, so it needs no atomic. It is set at the first failed try
            // of a stretch and cleared at the next success, which makes one measurement per
            // stretch.
            std::optional<clock::time_point> busySince;
            while (!stop.load ())
            {
                if (processor->stateLock.tryEnter ())
                {
                    processor->stateLock.exit ();
                    if (busySince)
                    {
                        const double ms =
                            std::chrono::duration<double, std::milli> (clock::now () - *busySince).count ();
                        longestBusyMs.store (std::max (longestBusyMs.load (), ms));
                        busySince.reset ();
                    }
                }
                else
                {
                    sawBusy.store (true);
                    if (!busySince)
                        busySince = clock::now ();
                }
                std::this_thread::yield ();
            }
        });

    const auto start = std::chrono::steady_clock::now ();
    clickDice ();
    const double actionMs =
        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
    // Gives the other thread time to find the lock free again; the length of a busy stretch is
    // recorded only at that moment.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    stop.store (true);
    audio.join ();

    EXPECT_TRUE (sawBusy.load ()) << "the sound is written under the lock";
    EXPECT_EQ (recentRandomSoundNames ().size (), 1);
    EXPECT_TRUE (processor->stateLock.tryEnter ()) << "and the lock is left";
    processor->stateLock.exit ();
    // The times are reported and not checked, as they depend on the machine.
    std::cout << "[ lock     ] state lock held for " << longestBusyMs.load () << " ms of a " << actionMs
              << " ms action (the audio thread outputs silence meanwhile)" << std::endl;
    RecordProperty ("stateLockHeldMs", juce::String (longestBusyMs.load (), 2).toStdString ());
}
} // namespace
} // namespace kelvo
