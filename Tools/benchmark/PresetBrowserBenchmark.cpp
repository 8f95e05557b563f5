/*
 * Measures how long a player waits for the preset browser, using a generated library in a
 * temporary home folder. HOME is redirected before the first library call, then the factory bank
 * and user presets are put in place and the bare listing is timed without an editor. Two rounds
 * then each build a processor and editor, press Browse and click presets by calling the buttons'
 * handlers directly. The count from the bare listing is the number each round waits for. The
 * editor's list fills while the message loop runs, so the waits pump that loop instead of
 * sleeping.
 */
#include "PresetBrowserBenchmark.h"

#include "presets/PresetLibrary.h"
#include "processor/FMProcessor.h"
#include "processor/UserSettingsFiles.h"
#include "ui/editor/HelpTutorialView.h"
#include "ui/instrument/FMEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kelvo::benchmark
{
namespace
{
using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time during a run cannot distort a figure; the
// double keeps fractions of a millisecond.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now () - start).count ();
}

// The factory bank the standalone program is built with, copied beside this
// program when it has none, so that the browser lists both libraries.
void provideFactoryLibrary ()
{
    const auto factory = factoryPresetFolder ();
    // A folder that already exists is left as it is, even if its contents differ from the built
    // bank.
    if (factory.isDirectory ())
        return;
    // Two levels up from the program: build/Tools/benchmark leads to build, and the bank is looked
    // for under build/KelvoVorrel_artefacts.
    const auto built = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                           .getParentDirectory ()
                           .getParentDirectory ()
                           .getChildFile ("KelvoVorrel_artefacts/Release/Standalone/Presets");
    if (built.isDirectory () && built.copyDirectoryTo (factory))
        std::printf ("(copied the factory bank to %s)\n", factory.getFullPathName ().toRawUTF8 ());
    else
        std::printf ("(no factory bank: build the standalone program first)\n");
}

// Saves one preset through the library and copies it under new names and IDs
// into four user banks, as a player's library of that size would be.
bool buildUserLibrary (int count)
{
    // JUCE's AudioProcessor constructor picks up this setting, so it must be set before the
    // processor is made and put back afterwards, or later processors would count as standalone
    // too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    FMProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    const juce::StringArray categories ({"Pads", "Bass", "Lead", "Keys", "Pluck", "Brass"});
    const juce::String banks[] = {juce::Uuid ().toDashedString (), juce::Uuid ().toDashedString (),
                                  juce::Uuid ().toDashedString (), juce::Uuid ().toDashedString ()};
    if (saveUserPreset (processor, "Seed", "Pads", false, {}, "Bank 1", banks[0], {}) != PresetSaveResult::presetSaved)
        return false;
    PresetLibraryCache cache;
    // No factory folder is passed, so in a fresh home the front entry is the seed saved above.
    const auto listed = loadPresetLibrary (cache, {}, userPresetFolder ());
    if (listed.empty ())
        return false;
    const juce::File seed (listed.front ().file);
    auto xml = juce::XmlDocument::parse (seed);
    if (xml == nullptr)
        return false;
    // Starts at 1 because the seed is the first preset: a count of 240 means the seed and 239
    // copies.
    for (int i = 1; i < count; ++i)
    {
        // Banks cycle by four and categories by six. For i = 7 the bank index is 3, named "Bank
        // 4", and the category index is 1, "Bass".
        const int bank = i % 4;
        const auto presetId = juce::Uuid ().toDashedString ();
        xml->setAttribute ("name", "Sound " + juce::String (i));
        xml->setAttribute ("category", categories[i % categories.size ()]);
        xml->setAttribute ("bank", "Bank " + juce::String (bank + 1));
        xml->setAttribute ("bankId", banks[bank]);
        xml->setAttribute ("presetId", presetId);
        // The new ID is both the attribute and the file name, so no copy overwrites another. The
        // one XML element is reused, and each pass replaces the same five attributes.
        const auto target = userPresetFolder ().getChildFile (banks[bank]).getChildFile (presetId + ".xml");
        target.getParentDirectory ().createDirectory ();
        if (!xml->writeTo (target))
            return false;
    }
    return true;
}

// Runs the message loop until the browser lists the count, or for 30 s.
bool pumpUntilListed (FMEditor& editor, size_t count)
{
    // The loop runs in slices of 1 ms, which limits how finely the wait is resolved. The time
    // limit is tested between slices, so a long callback can overrun it.
    const auto start = Clock::now ();
    while (editor.libraryPresets.size () < count)
    {
        if (millisecondsSince (start) > 30000.0)
            return false;
        juce::MessageManager::getInstance ()->runDispatchLoopUntil (1);
    }
    return true;
}

// Takes the values by copy because it sorts them. An even count gives the upper of the two middle
// values: for ten clicks, index 5, the sixth smallest.
double median (std::vector<double> values)
{
    if (values.empty ())
        return 0.0;
    std::sort (values.begin (), values.end ());
    return values[values.size () / 2];
}
} // namespace

void runPresetBrowserBenchmark (int userPresets, int clicks)
{
    // createTempFile only chooses an unused name; the folder itself is made on the next line.
    const auto home = juce::File::createTempFile ("benchmark-home");
    home.createDirectory ();
    ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    provideFactoryLibrary ();

    if (!buildUserLibrary (userPresets))
    {
        std::printf ("could not build the user library\n");
        home.deleteRecursively ();
        return;
    }
    writeSettingsFileAtomically (HelpTutorialView::helpSeenFile (), "1");
    PresetLibraryCache counting;
    const auto listingStart = Clock::now ();
    const auto expected = loadPresetLibrary (counting, factoryPresetFolder (), userPresetFolder ()).size ();
    const double listingAlone = millisecondsSince (listingStart);
    const auto checkStart = Clock::now ();
    // The same cache is passed again, now filled, so this times only the check for changes.
    loadPresetLibrary (counting, factoryPresetFolder (), userPresetFolder ());
    const double unchangedCheck = millisecondsSince (checkStart);

    std::printf ("preset browser, %d user presets, %d listed in all (milliseconds)\n", userPresets, (int)expected);
    std::printf ("%-44s %9.1f\n", "first listing of both libraries, one thread", listingAlone);
    std::printf ("%-44s %9.1f\n", "listing again, nothing changed", unchangedCheck);
    // A freshly started instrument: a new processor, so nothing is held in
    // memory; the second start finds the listing the first one kept.
    for (const char* which : {"first start", "second start"})
    {
        std::printf ("%s\n", which);
        const auto started = Clock::now ();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<FMProcessor> ();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        useFMEditorForEveryProcessor ();
        // The cast gives null when the processor's editor is of another type; the FMEditor members
        // used below need the exact class.
        std::unique_ptr<FMEditor> editor (dynamic_cast<FMEditor*> (processor->createEditor ()));
        if (editor == nullptr)
            return;
        editor->setSize (1026, 745);
        const double opened = millisecondsSince (started);

        // Both Browse figures start here, so the time until listed includes the click itself.
        const auto browse = Clock::now ();
        editor->navBar.browseButton->onClick ();
        const double browseClick = millisecondsSince (browse);
        const bool listed = pumpUntilListed (*editor, expected);
        const double untilListed = millisecondsSince (browse);
        const double fromStart = millisecondsSince (started);
        std::printf ("  %-42s %9.1f\n", "processor and editor made", opened);
        std::printf ("  %-42s %9.1f\n", "first Browse: the click", browseClick);
        std::printf ("  %-42s %9.1f%s\n", "first Browse: until every preset is listed", untilListed,
                     listed ? "" : " (not all listed)");
        std::printf ("  %-42s %9.1f\n", "start until every preset is listed", fromStart);

        std::vector<double> times;
        const size_t rows = editor->presetRowButtons.size ();
        // With 240 rows the first clicks land on rows 13, 110, 207 and 64. A page without rows
        // gets no clicks and prints no click figures.
        for (int i = 0; i < clicks && rows > 0; ++i)
        {
            // Rows far apart, user and factory presets alike.
            const size_t row = (size_t)((i * 97 + 13) % (int)rows);
            auto* button = editor->presetRowButtons[row].get ();
            const auto click = Clock::now ();
            button->onClick ();
            // Taken before the loop runs again, so only work done inside the handler counts;
            // whatever it posted runs in the 5 ms that follow.
            times.push_back (millisecondsSince (click));
            juce::MessageManager::getInstance ()->runDispatchLoopUntil (5);
        }
        if (!times.empty ())
        {
            std::printf ("  %-42s %9.1f\n", "preset click: median", median (times));
            std::printf ("  %-42s %9.1f\n", "preset click: slowest",
                         *std::max_element (times.begin (), times.end ()));
        }
        // JUCE requires an editor to be deleted before its processor. Both go before the next
        // round, which must start from a new processor.
        editor.reset ();
        processor.reset ();
    }
    home.deleteRecursively ();
}
} // namespace kelvo::benchmark
