// The editor's side of a preset load, played against real block processing:
// raise the fade, wait for readiness, load, release the fade.
#include "ProcessorRenderSupport.h"

#include "presets/PresetLibrary.h"

#include <atomic>
#include <thread>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
const juce::String userBank = "11111111-2222-4333-8444-555555555555";

// Removes both user folders before and after each test, so the library holds just what the test
// itself has saved.
struct PresetLoadHandshake : ::testing::Test
{
    static void clearUserFiles ()
    {
        juce::File ("~/.config/Kelvo Audio").deleteRecursively ();
        juce::File ("~/.config/Kelvo Vorrel").deleteRecursively ();
    }
    void SetUp () override { clearUserFiles (); }
    void TearDown () override { clearUserFiles (); }

    // The order matters: were the request raised first, the audio thread could finish the fade at
    // once and the clearing would then wipe out its answer.
    static void requestFade (FMProcessor& p)
    {
        p.presetFadeComplete.exchange (false);
        p.presetFadeRequested.exchange (true);
    }
};
} // namespace

TEST_F (PresetLoadHandshake, OutputFadesToSilenceForTheLoadAndReturns)
{
    // 480 samples are the 10 ms fade at 48 kHz: one block.
    auto p = makePreparedProcessor (48000.0, 480);
    // The preset is saved with drive at 30 and the parameter then moved to 70, so the load has
    // something to bring back.
    setPlainValue (*p, "drive", 30.0f);
    ASSERT_EQ (saveUserPreset (*p, "Fade Test", "Keys", false, "", "My Bank", userBank, {}),
               PresetSaveResult::presetSaved);
    const auto id = p->getCurrentPreset ().presetId.get ();
    setPlainValue (*p, "drive", 70.0f);

    // Four blocks with a note at the start; the level is taken from the fourth, which begins at
    // sample 480 * 3 = 1440.
    const auto playing = renderBlocks (*p, 4, 480, noteOnAt (0, 60));
    ASSERT_GT (playing.peak (480 * 3), 0.001f);

    requestFade (*p);
    EXPECT_FALSE (p->isReadyForPresetLoad ()); // a block ran just now and the fade has not

    Rendered fading;
    int blocks = 0;
    // The limit of 10 blocks turns a fade that never completes into a failure instead of a hang.
    while (!p->isReadyForPresetLoad () && blocks < 10)
    {
        renderBlock (*p, fading, 480, noteOnAt (0, 64));
        ++blocks;
    }
    EXPECT_EQ (blocks, 1);
    EXPECT_GT (fading.peak (0, 48), 0.0005f); // the ramp starts from full level
    // Exactly zero, not just quiet, since the load that follows may change the sound abruptly.
    EXPECT_EQ (fading.left.back (), 0.0f);
    EXPECT_EQ (fading.right.back (), 0.0f);

    // While the request stands, the output stays silent, new notes or not.
    Rendered held;
    renderBlock (*p, held, 480, noteOnAt (0, 67));
    EXPECT_EQ (held.peak (), 0.0f);

    p->loadLibraryPreset (id, userBank);
    EXPECT_EQ (p->getCurrentPreset ().name, "Fade Test");
    EXPECT_NEAR (p->getParameter ("drive")->convertFrom0to1 (p->getParameter ("drive")->getValue ()), 30.0f, 1.0e-4f);
    // Released after the load, because lowering the request earlier would let sound return while
    // parameters are still changing.
    p->presetFadeRequested.exchange (false);

    // The load reset the voices; a new note sounds, fading in over 10 ms.
    Rendered after;
    renderBlock (*p, after, 480, noteOnAt (0, 60));
    // Notes 60, 64 and 67 were started before; a count of one shows that the load ended them all.
    EXPECT_EQ (activeVoiceCount (*p), 1);
    for (int i = 0; i < 3; ++i)
        renderBlock (*p, after, 480);
    // Dropping the request also has to clear the completion flag, or the next load would seem
    // ready before its fade had run.
    EXPECT_FALSE (p->presetFadeComplete.load ());
    // Compares the first half millisecond with the fourth block, where the fade-in is over.
    EXPECT_LT (after.peak (0, 24), after.peak (480 * 3));
    EXPECT_GT (after.peak (480 * 3), 0.001f);
}

// There is no sound to fade, yet the audio thread still has to answer the request in a block of
// its own: not ready right after the request, ready one block later.
TEST_F (PresetLoadHandshake, PowerOffCountsAsSilent)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setPlainValue (*p, "power", 0.0f);
    Rendered out;
    renderBlock (*p, out, 512);
    requestFade (*p);
    EXPECT_FALSE (p->isReadyForPresetLoad ());
    renderBlock (*p, out, 512);
    EXPECT_TRUE (p->isReadyForPresetLoad ());
}

// Plays on a second thread throughout the load. Parameters are noted when saved, pushed to the far
// end of their range, and must come back except for those a load leaves alone.
TEST_F (PresetLoadHandshake, LoadWhileTheAudioThreadPlaysBringsEverySoundParameterBack)
{
    auto p = makePreparedProcessor (48000.0, 256);
    ASSERT_EQ (saveUserPreset (*p, "Live Load", "Lead", false, "", "My Bank", userBank, {}),
               PresetSaveResult::presetSaved);
    const auto id = p->getCurrentPreset ().presetId.get ();

    std::vector<juce::RangedAudioParameter*> params;
    for (auto* tree : {&p->mainTree, &p->internalTree})
        for (auto* param : tree->processor.getParameters ())
            params.push_back (dynamic_cast<juce::RangedAudioParameter*> (param));
    std::map<juce::String, float> saved;
    for (auto* param : params)
        saved[param->getParameterID ()] = param->getValue ();

    // The two values shared with the audio thread: one tells it to stop, the other counts its
    // finished blocks.
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            int n = 0;
            while (running.load ())
            {
                juce::MidiBuffer midi;
                // One note every eighth block. n has already been raised when the pitch is formed,
                // so the notes are 49, 57, 65 and then 49 again.
                if (n++ % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8)100), 0);
                p->processBlock (buffer, midi);
                blocks.fetch_add (1);
                std::this_thread::yield ();
            }
        });

    // Waits for real blocks, since a processor without any counts as ready at once and the fade
    // would go untested.
    while (blocks.load () < 4)
        std::this_thread::yield ();

    // The power switch stays on so that the fade really has to run.
    for (auto* param : params)
        if (param->getParameterID () != "power")
            param->setValueNotifyingHost (param->getValue () < 0.5f ? 1.0f : 0.0f);
    // Read back rather than calculated, as a parameter may settle on a value other than the one
    // requested.
    std::map<juce::String, float> changed;
    for (auto* param : params)
        changed[param->getParameterID ()] = param->getValue ();

    requestFade (*p);
    while (!p->isReadyForPresetLoad ())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    p->loadLibraryPreset (id, userBank);
    p->presetFadeRequested.exchange (false);

    // Lets four more blocks run after the release, so the new state is also played before the
    // comparison.
    const int blocksAtLoad = blocks.load ();
    while (blocks.load () < blocksAtLoad + 4)
        std::this_thread::yield ();
    running.store (false);
    audio.join ();

    // The per-user parameters and the output limiter. These must still have their changed values,
    // the others their saved ones.
    const juce::StringArray keptByEveryLoad{
        "midiChannel",     "expressionMode",  "pitchBendRange", "mpePitchBendRange", "mpeLowerMembers",
        "mpeUpperMembers", "slideController", "slideMode",      "volumeDb",          "masterLimiterEnabled"};
    for (auto* param : params)
    {
        const auto paramId = param->getParameterID ();
        const bool kept = keptByEveryLoad.contains (paramId) || paramId.startsWith ("volumeMode");
        EXPECT_NEAR (param->getValue (), kept ? changed[paramId] : saved[paramId], 1.0e-6f) << paramId;
    }
    EXPECT_EQ (p->getCurrentPreset ().name, "Live Load");
}
