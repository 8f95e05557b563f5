/*
 * Checks how presets are put in order, written to disk and read back into records. States are
 * built in memory, written by the state writer and loaded again, so most checks compare what a
 * file holds with what went in. The failure tests compare the folder listing and the old file's
 * content before and after, which shows that a refused write leaves neither a changed target nor a
 * stray temporary file. The reading tests write XML by hand to reach legacy and malformed forms.
 * Each test works in its own temporary folder, and its destructor gives back permissions before
 * deleting.
 */
#include <gtest/gtest.h>

#include "presets/PresetFile.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvo;

namespace
{
// Owns a folder for one test: made in the constructor, deleted with all its contents in the
// destructor.
struct TempFolder
{
    // createTempFile picks an unused path but creates nothing, hence the createDirectory below.
    TempFolder () : folder (juce::File::createTempFile ("presets"))
    {
        folder.createDirectory ();
        // Readable by everyone so that a process without privileges can work in it.
        ::chmod (folder.getFullPathName ().toRawUTF8 (), 0755);
    }
    ~TempFolder ()
    {
        ::chmod (folder.getFullPathName ().toRawUTF8 (), 0755);
        // A test may have ended early with a folder still read-only, and entries in such a folder
        // cannot be deleted. The top folder is opened first so that the ones inside can be
        // reached.
        for (const auto& f : folder.findChildFiles (juce::File::findDirectories, true))
            ::chmod (f.getFullPathName ().toRawUTF8 (), 0755);
        folder.deleteRecursively ();
    }
    juce::File folder;
};

// The values here come back as attributes of the written files, so the expectations in the writer
// tests must change with them.
PresetInstrumentIdentity ourIdentity ()
{
    PresetInstrumentIdentity identity;
    identity.productId = "com.kelvoaudio.fm";
    identity.product = "Kelvo Vorrel";
    identity.soundVersion = 1;
    identity.isCompatible = &isLegacyFmPreset;
    identity.migrate = &migrateLegacyFmPreset;
    return identity;
}

// Children keep the order of the list, which lets a test hand over unsorted parameters and see the
// writer sort them.
juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, double>> params)
{
    juce::ValueTree state ("PARAMETERS");
    for (const auto& p : params)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", p.first, nullptr);
        child.setProperty ("value", p.second, nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

// A child without an id adds an empty string, so it still takes a place in the joined list.
juce::StringArray childIds (const juce::XmlElement& e)
{
    juce::StringArray ids;
    for (auto* c : e.getChildIterator ())
        ids.add (c->getStringAttribute ("id"));
    return ids;
}

// A well-formed ID in lower case; its upper case form serves as an invalid one further down.
const juce::String somePresetId = "3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b";

// Gives -1 and -1000 as the two measurements, which the writer treats as "not measured" and leaves
// out. The preset ID is fixed, so that calls differ in the name alone.
bool writeSimple (const juce::File& target, const juce::String& name)
{
    auto state = stateWith ({{"op1Ratio", 1.0}, {"drive", 10.0}});
    return writePresetFromState (target, state, ourIdentity (), name, "Pads", "", -1.0f, -1000.0f, "", "", "",
                                 somePresetId);
}

// Gives false when the write was tried under ordinary permissions and failed. Any trouble in
// setting up the attempt gives true, so that the caller's EXPECT_FALSE fails instead of passing
// for the wrong reason.
bool writeIntoReadOnlyFolder (const juce::File& target)
{
    if (::geteuid () != 0)
        return writeSimple (target, "New");

    // Permissions do not stop the superuser: make the attempt as an ordinary user.
    const pid_t child = ::fork ();
    // The child leaves through _exit on every path, so it does not run the parent's exit handlers,
    // flush its copied output buffers or go on with the remaining tests.
    if (child == 0)
    {
        // The group has to go first: once the user ID is given up, the process may no longer
        // change its group.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);
        // The folder must be reachable, only not writable, for the test to mean anything.
        if (::access (target.getParentDirectory ().getFullPathName ().toRawUTF8 (), R_OK | X_OK) != 0 ||
            ::access (target.getFullPathName ().toRawUTF8 (), R_OK) != 0)
            ::_exit (3);
        ::_exit (writeSimple (target, "New") ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // Exit code 1 is the one proof of a refused write. Codes 2 and 3, a write that succeeded (0)
    // and a child ended by a signal all count as true.
    return !(WIFEXITED (status) && WEXITSTATUS (status) == 1);
}

// Lists files and folders at this level, so a leftover temporary file shows up. Sorting makes the
// result independent of the order in which the file system returns them.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName ());
    names.sort (false);
    return names;
}
} // namespace

TEST (PresetFileOrder, ChildrenSortedByCodePointAndStable)
{
    auto e = juce::parseXML (
        "<PARAMETERS><PARAM id=\"effectSlot1Type\" value=\"1\"/><PARAM id=\"b\" value=\"1\"/>"
        "<PARAM id=\"Zeta\" value=\"1\"/><PARAM value=\"1\"/><PARAM id=\"effectSlot10Type\" value=\"1\"/>"
        "<PARAM id=\"a2\" value=\"1\"/><PARAM id=\"a10\" value=\"1\"/><PARAM id=\"b\" value=\"2\"/></PARAMETERS>");
    sortParamChildrenById (*e);
    // The missing id sorts as empty and comes first. "Z" has a lower code than "a"; "a10" precedes
    // "a2" because "1" is below "2"; and "effectSlot10Type" precedes "effectSlot1Type" because "0"
    // is below "T". An order by number or without letter case would fail here.
    EXPECT_EQ (childIds (*e).joinIntoString (","), ",Zeta,a10,a2,b,b,effectSlot10Type,effectSlot1Type");
    // Equal ids keep their order.
    EXPECT_EQ (e->getChildElement (4)->getStringAttribute ("value"), "1");
    EXPECT_EQ (e->getChildElement (5)->getStringAttribute ("value"), "2");
}

TEST (PresetFileOrder, NormalisingRewritesValuesAndSorts)
{
    auto e = juce::parseXML ("<PARAMETERS><PARAM id=\"b\" value=\" 0.1 \"/><PARAM id=\"a\" value=\"100.000\"/>"
                             "<PARAM id=\"c\" value=\"1e9\"/></PARAMETERS>");
    ASSERT_TRUE (normalizePresetValues (*e));
    EXPECT_EQ (childIds (*e).joinIntoString (","), "a,b,c");
    // After sorting, index 0 is "a", whose trailing zeros are gone. " 0.1 " loses its spaces and
    // becomes the nearest float in nine significant digits, 0.100000001. 1e9 needs ten digits, so
    // it takes the exponent form.
    EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("value"), "100");
    EXPECT_EQ (e->getChildElement (1)->getStringAttribute ("value"), "0.100000001");
    EXPECT_EQ (e->getChildElement (2)->getStringAttribute ("value"), "1e+09");

    auto refused =
        juce::parseXML ("<PARAMETERS><PARAM id=\"b\" value=\"1\"/><PARAM id=\"a\" value=\"nan\"/></PARAMETERS>");
    // The bad value comes second and the ids are out of order, so a function that rewrote or
    // sorted before checking everything would change this text.
    const auto before = refused->toString ();
    EXPECT_FALSE (normalizePresetValues (*refused));
    EXPECT_EQ (refused->toString (), before);
}

TEST (PresetStateWriter, LeavesOutPerUserParametersAndWritesTheMetadata)
{
    TempFolder temp;
    // Of these 17 parameters six are kept. "volume" stays while "volumeDb", "volumeModeOn" and
    // "volumeModeAt" go, so leaving out by the start of the name would be wrong. The order is
    // mixed to show the sorting, with "Amp" first because of its capital.
    auto state = stateWith ({{"volumeModeOn", 1},
                             {"op1Ratio", 0.1},
                             {"midiChannel", 3},
                             {"slideMode", 1},
                             {"expressionMode", 1},
                             {"pitchBendRange", 2},
                             {"mpePitchBendRange", 48},
                             {"mpeLowerMembers", 15},
                             {"mpeUpperMembers", 0},
                             {"slideController", 74},
                             {"volumeDb", -6},
                             {"volumeModeAt", 1},
                             {"Amp", 1},
                             {"attackMs", 1200},
                             {"filterCutoff", 30},
                             {"drive", 10},
                             {"volume", 0.5}});
    // Neither of the two folders exists, so the writer has to create both.
    const auto target = temp.folder.getChildFile ("nested/bank/preset.xml");
    // Description, author and bank are blank but not empty, and both IDs are empty. The checks
    // below show what each falls back to.
    ASSERT_TRUE (writePresetFromState (target, state, ourIdentity (), "Warm Pad", "Pads", "  ", -1.0f, -1000.0f, "  ",
                                       "  ", "", ""));

    auto written = loadPresetXmlFile (target);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (childIds (*written).joinIntoString (","), "Amp,attackMs,drive,filterCutoff,op1Ratio,volume");
    EXPECT_EQ (written->getChildByAttribute ("id", "op1Ratio")->getStringAttribute ("value"), "0.100000001");

    EXPECT_EQ (written->getStringAttribute ("name"), "Warm Pad");
    // With no ID given the writer makes one, so its form can be checked but not its value.
    EXPECT_TRUE (isValidPresetUuid (written->getStringAttribute ("presetId")));
    EXPECT_EQ (written->getStringAttribute ("bankId"), juce::String (defaultUserBankId));
    EXPECT_EQ (written->getStringAttribute ("bank"), "User");
    EXPECT_EQ (written->getStringAttribute ("category"), "Pads");
    EXPECT_EQ (written->getStringAttribute ("factory"), "0");
    EXPECT_EQ (written->getStringAttribute ("featured"), "0");
    // A blank description is replaced by one made from the stored controls.
    EXPECT_EQ (written->getStringAttribute ("description"),
               "Slow, dark, clean pad. Stored controls define the motion.");
    EXPECT_EQ (written->getStringAttribute ("schemaVersion"), "1");
    EXPECT_EQ (written->getStringAttribute ("productId"), "com.kelvoaudio.fm");
    EXPECT_EQ (written->getStringAttribute ("product"), "Kelvo Vorrel");
    EXPECT_EQ (written->getStringAttribute ("soundVersion"), "1");
    // A blank author and the values -1 and -1000 must leave no attribute at all, not an empty or
    // placeholder one.
    for (auto* absent : {"author", "maximumCpuPercent", "maximumOutputDb", "markedForDeletion"})
        EXPECT_FALSE (written->hasAttribute (absent)) << absent;

    // The UTF-8 declaration and a blank line, then one line per element: "\n"
    // line ends, no attribute wrapping.
    const auto text = target.loadFileAsString ();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.contains ("\n  <PARAM id=\"Amp\" value=\"1\"/>\n"));
    // Ten lines: the declaration and the blank line, the opening root tag, six parameters and the
    // closing root tag. The trim takes off the final line break so that it cannot count as another
    // line.
    EXPECT_EQ (juce::StringArray::fromLines (text.trim ()).size (), 2 + 1 + 6 + 1);
}

TEST (PresetStateWriter, StoresGivenIdsMeasurementsAndAuthor)
{
    TempFolder temp;
    auto state = stateWith ({{"op1Ratio", 1}});
    const auto target = temp.folder.getChildFile ("p.xml");
    // Description, author and bank come with spaces around them, which must be gone in the file.
    ASSERT_TRUE (writePresetFromState (target, state, ourIdentity (), "", "Keys", " Bright keys. ", 12.5f, -3.25f,
                                       " Ana ", " My Bank ", "0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f", somePresetId));
    auto written = loadPresetXmlFile (target);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("presetId"), somePresetId);
    EXPECT_EQ (written->getStringAttribute ("bankId"), "0b5e3c2a-8f3e-4f5e-9d7c-2a1b3c4d5e6f");
    EXPECT_EQ (written->getStringAttribute ("bank"), "My Bank");
    EXPECT_EQ (written->getStringAttribute ("description"), "Bright keys.");
    EXPECT_EQ (written->getStringAttribute ("author"), "Ana");
    EXPECT_EQ (written->getStringAttribute ("maximumCpuPercent"), "12.5");
    EXPECT_EQ (written->getStringAttribute ("maximumOutputDb"), "-3.25");

    // Invalid IDs stop the writer before the disk is touched.
    auto again = stateWith ({{"op1Ratio", 1}});
    const auto other = temp.folder.getChildFile ("q.xml");
    // This is somePresetId in upper case: the same number, but the writer takes lower case alone.
    EXPECT_FALSE (writePresetFromState (other, again, ourIdentity (), "x", "", "", -1, -1000, "", "", "",
                                        "3F2A1B4C-5D6E-4F70-8A9B-0C1D2E3F4A5B"));
    auto third = stateWith ({{"op1Ratio", 1}});
    // A bank ID that looks like a path is refused as well, because it is not a valid ID.
    EXPECT_FALSE (writePresetFromState (other, third, ourIdentity (), "x", "", "", -1, -1000, "", "", "../../x", ""));
    EXPECT_FALSE (other.exists ());
    // The listing also shows that neither refusal left a temporary file behind.
    EXPECT_EQ (fileNames (temp.folder).joinIntoString (","), "p.xml");
}

TEST (PresetVerifiedWrite, ReadOnlyFolderKeepsTheOldFileAndLeavesNoTemporary)
{
    TempFolder temp;
    const auto bank = temp.folder.getChildFile ("bank");
    ASSERT_TRUE (bank.createDirectory ());
    const auto target = bank.getChildFile ("preset.xml");
    ASSERT_TRUE (writeSimple (target, "Old"));
    const auto oldBytes = target.loadFileAsString ();
    ::chmod (target.getFullPathName ().toRawUTF8 (), 0644);
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // while the old preset can still be read.
    ASSERT_EQ (::chmod (bank.getFullPathName ().toRawUTF8 (), 0555), 0);

    EXPECT_FALSE (writeIntoReadOnlyFolder (target));

    ::chmod (bank.getFullPathName ().toRawUTF8 (), 0755);
    // The folder is writable again by now, so the comparison and the clean-up do not depend on the
    // restricted permissions.
    EXPECT_EQ (target.loadFileAsString (), oldBytes);
    EXPECT_EQ (fileNames (bank).joinIntoString (","), "preset.xml");
}

TEST (PresetVerifiedWrite, FailuresBeforeTheMoveLeaveTheDiskAlone)
{
    TempFolder temp;
    // The parent "folder" is a file: no folder can be made.
    const auto blocker = temp.folder.getChildFile ("blocker");
    // The text is compared afterwards, to show that the failed attempt did not replace the file
    // standing in the way.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    auto e = juce::parseXML ("<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_FALSE (writePresetFileVerified (blocker.getChildFile ("p.xml"), *e));
    EXPECT_EQ (blocker.loadFileAsString (), "x");

    // A refused document writes nothing.
    auto bad = juce::parseXML ("<PARAMETERS><PARAM id=\"a\" value=\"1e39\"/></PARAMETERS>");
    // 1e39 is a valid number in text but larger than the greatest float, about 3.4e38, so the
    // document cannot be normalised.
    EXPECT_FALSE (writePresetFileVerified (temp.folder.getChildFile ("bad.xml"), *bad));

    // Line breaks and tabs in values travel as entities and read back the same.
    auto withBreak = juce::parseXML ("<PARAMETERS name=\"a&#10;b&#9;c\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    const auto ok = temp.folder.getChildFile ("ok.xml");
    ASSERT_TRUE (writePresetFileVerified (ok, *withBreak));
    EXPECT_EQ (loadPresetXmlFile (ok)->getStringAttribute ("name"), "a\nb\tc");

    // Two root attributes of one name parse, but do not read back as the same
    // document: the comparison refuses the write and the old file stays.
    auto twice = juce::parseXML ("<PARAMETERS a=\"1\" a=\"2\"><PARAM id=\"x\" value=\"1\"/></PARAMETERS>");
    // These two checks guard the case itself: if the parser rejected the text or dropped one
    // attribute, there would be nothing left for the comparison to catch.
    ASSERT_NE (twice, nullptr);
    ASSERT_EQ (twice->getNumAttributes (), 2);
    // ok.xml holds the good document from the step above, so this write would replace an existing
    // file.
    const auto okBytes = ok.loadFileAsString ();
    EXPECT_FALSE (writePresetFileVerified (ok, *twice));
    EXPECT_EQ (ok.loadFileAsString (), okBytes);

    // A state that yields no document writes nothing.
    juce::ValueTree invalid;
    // A tree made without a type is invalid and has no XML form.
    PresetInstrumentIdentity identity = ourIdentity ();
    EXPECT_FALSE (writePresetFromState (temp.folder.getChildFile ("none.xml"), invalid, identity, "x", "", "", -1,
                                        -1000, "", "", "", ""));

    // Neither bad.xml nor none.xml was created, and no temporary file is left from any of the five
    // attempts.
    EXPECT_EQ (fileNames (temp.folder).joinIntoString (","), "blocker,ok.xml");
}

TEST (PresetReadInfo, FillsTheRecordFromTheFile)
{
    TempFolder temp;
    // Puts the text on disk without the preset writer, so that forms the writer would not produce
    // can be tested too.
    const auto write = [&] (const char* fileName, const juce::String& text)
    {
        auto f = temp.folder.getChildFile (fileName);
        f.replaceWithText (text);
        return f;
    };

    // The values carry stray spaces and different spellings of true, to show which fields are
    // trimmed and how flags are read.
    const auto full =
        write ("full.xml", "<?xml version=\"1.0\"?><PARAMETERS name=\"\" presetId=\"" + somePresetId + "\" bankId=\"" +
                               juce::String (defaultUserBankId) +
                               "\" bank=\" Mine \" category=\" Keys \" description=\"  Soft.  \""
                               " author=\" Ana \" factory=\"yes\" featured=\" true\" markedForDeletion=\"1\""
                               " maximumCpuPercent=\"12.5\" maximumOutputDb=\"-3\">"
                               "<PARAM id=\"operatorCount\" value=\"0.5\"/><PARAM id=\"op1Ratio\" value=\"1\"/>"
                               "</PARAMETERS>");
    PresetInfo info;
    ASSERT_TRUE (readPresetInfo (full, info, false));
    // The name attribute is there but empty, so it stays empty; the file name steps in just when
    // the attribute is missing, as in the legacy file below.
    EXPECT_EQ (info.name, "");
    EXPECT_EQ (info.presetId, somePresetId);
    EXPECT_EQ (info.bankId, juce::String (defaultUserBankId));
    EXPECT_EQ (info.bank, "Mine");
    // The category keeps its spaces, unlike bank, description and author.
    EXPECT_EQ (info.category, " Keys ");
    EXPECT_EQ (info.description, "Soft.");
    EXPECT_EQ (info.author, "Ana");
    EXPECT_EQ (info.engineLabel, "OP 2 - UNISON 7");
    // "yes", " true" and "1" all count as true.
    EXPECT_TRUE (info.factory);
    EXPECT_TRUE (info.featured);
    EXPECT_TRUE (info.markedForDeletion);
    EXPECT_FLOAT_EQ (info.maximumCpuPercent, 12.5f);
    EXPECT_FLOAT_EQ (info.maximumOutputDb, -3.0f);
    EXPECT_EQ (info.file, full.getFullPathName ());

    // Legacy file: name from the file, IDs filled, bank per library, defaults.
    const auto legacyText = juce::String ("<PARAMETERS><PARAM id=\"drive\" value=\"70\"/></PARAMETERS>");
    const auto legacy = write ("Warm Pad.xml", legacyText);
    PresetInfo fromFactory;
    // The last argument says which library the file belongs to, and it decides the bank a file
    // without one is given.
    ASSERT_TRUE (readPresetInfo (legacy, fromFactory, true));
    EXPECT_EQ (fromFactory.name, "Warm Pad");
    // The ID is worked out from the document, so the same file gets the same ID in either library
    // and on each reading.
    EXPECT_EQ (fromFactory.presetId, legacyPresetId (*juce::parseXML (legacyText)));
    EXPECT_EQ (fromFactory.bankId, juce::String (factoryBankId));
    EXPECT_EQ (fromFactory.bank, "Factory");
    EXPECT_EQ (fromFactory.engineLabel, "");
    EXPECT_EQ (fromFactory.description, "Rounded, balanced, driven . Stored controls define the motion.");
    // The flag comes from the file's own attribute, not from the library the file was found in, so
    // it stays false here.
    EXPECT_FALSE (fromFactory.factory);
    EXPECT_FLOAT_EQ (fromFactory.maximumCpuPercent, -1.0f);
    EXPECT_FLOAT_EQ (fromFactory.maximumOutputDb, -1000.0f);
    PresetInfo fromUser;
    ASSERT_TRUE (readPresetInfo (legacy, fromUser, false));
    EXPECT_EQ (fromUser.bankId, juce::String (defaultUserBankId));
    EXPECT_EQ (fromUser.bank, "User");
    EXPECT_EQ (fromUser.presetId, fromFactory.presetId);
    EXPECT_EQ (legacy.loadFileAsString (), legacyText) << "reading never changes the file";

    // The leading dot does not start an extension here; cutting there would leave an empty name.
    EXPECT_EQ (readPresetInfo (write (".hidden", legacyText), fromUser, false) ? fromUser.name : juce::String ("?"),
               ".hidden");

    PresetInfo refused;
    // A missing preset ID is filled in, but one that is present and empty makes the file invalid.
    EXPECT_FALSE (readPresetInfo (
        write ("bad.xml", "<PARAMETERS presetId=\"\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>"), refused, false));
    EXPECT_FALSE (
        readPresetInfo (write ("junk.xml", "<PARAMETERS><PARAM id=\"a\" value=\"x\"/></PARAMETERS>"), refused, false));
    // A file that does not exist is reported like an invalid one, by returning false.
    EXPECT_FALSE (readPresetInfo (temp.folder.getChildFile ("missing.xml"), refused, false));
}

TEST (PresetReadInfo, EngineLabelFromOperatorCount)
{
    TempFolder temp;
    struct Case
    {
        const char* children;
        const char* label;
    };
    // Counts 0, 1 and 2 stand for two, four and six operators. Fractions round to the nearest
    // whole number and halves to the even one: 0.5 becomes 0 and 1.5 becomes 2. 2.7 becomes 3,
    // which is out of range and gives "OP 4", as does a missing count. The last case has neither
    // op1Ratio nor sixOperatorAlgorithm, so there is no label whatever the count says.
    const Case cases[] = {
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"0\"/>", "OP 2 - UNISON 7"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"2\"/>", "OP 6"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"1\"/>", "OP 4"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"2.7\"/>", "OP 4"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"0.5\"/>", "OP 2 - UNISON 7"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/><PARAM id=\"operatorCount\" value=\"1.5\"/>", "OP 6"},
        {"<PARAM id=\"op1Ratio\" value=\"1\"/>", "OP 4"},
        {"<PARAM id=\"sixOperatorAlgorithm\" value=\"3\"/><PARAM id=\"operatorCount\" value=\"2\"/>", "OP 6"},
        {"<PARAM id=\"operatorCount\" value=\"2\"/>", ""},
    };
    for (const auto& c : cases)
    {
        auto f = temp.folder.getChildFile ("p.xml");
        f.replaceWithText (juce::String ("<PARAMETERS>") + c.children + "</PARAMETERS>");
        PresetInfo info;
        ASSERT_TRUE (readPresetInfo (f, info, false)) << c.children;
        EXPECT_EQ (info.engineLabel, juce::String (c.label)) << c.children;
    }
}

// The two measurements start at the values that mean "not measured" to the writer, so an untouched
// record would not look like a measurement of zero.
TEST (PresetInfoRecord, EmptyRecordDefaults)
{
    PresetInfo info;
    EXPECT_TRUE (info.presetId.isEmpty ());
    EXPECT_TRUE (info.name.isEmpty ());
    EXPECT_EQ (info.maximumCpuPercent, -1.0f);
    EXPECT_EQ (info.maximumOutputDb, -1000.0f);
    EXPECT_FALSE (info.factory || info.featured || info.markedForDeletion);
}
