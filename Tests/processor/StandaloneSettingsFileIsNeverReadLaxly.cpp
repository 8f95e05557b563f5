// The standalone program's settings file is judged by the guarded reader of
// all outside XML. A damaged one is moved aside once under a dated name and
// never read laxly or written over; the settings start empty, the player is
// told where the old file is, and nothing XML forbids is ever written.
#include "presets/PresetValidation.h"
#include "processor/StandaloneSettingsFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
// Fixed, so that the name of the file moved aside can be predicted.
const juce::Time checkDate (2026, 11, 28, 9, 30); // 28 December 2026; months count from 0

// Gives each test its own settings path. The file is the path the framework derives from the
// options, so the check, which takes the path, and openStandaloneSettings, which takes the
// options, work on the same file.
struct SettingsFolder : ::testing::Test
{
    TempFolder temp;
    juce::PropertiesFile::Options options;
    juce::File file;

    void SetUp () override
    {
        // Taking the notice clears it, so one left by an earlier test cannot be mistaken for this
        // test's own.
        takeSettingsResetNotice ();
        options.applicationName = "Kelvo Vorrel";
        options.filenameSuffix = ".settings";
        // An absolute folder name puts the file where the test wants it.
        options.folderName = temp.folder.getChildFile ("config").getFullPathName ();
        options.millisecondsBeforeSaving = -1; // saved only when asked
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        file = options.getDefaultFile ();
        file.getParentDirectory ().createDirectory ();
    }

    // A settings file as the framework writes one: plain values, a value that
    // is XML (the device set-up) and a long encoded state.
    std::string soundFile ()
    {
        {
            // The writer has its own scope and is gone before the bytes are read. The file is
            // deleted afterwards, so a test starts with the bytes in hand and no file on disk.
            juce::PropertiesFile writer (file, options);
            writer.setValue ("windowX", "100");
            writer.setValue ("filterState", "123." + juce::String::repeatedString ("Ab+.", 500));
            writer.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\" "
                                           "audioDeviceRate=\"48000.0\"/>");
            EXPECT_TRUE (writer.save ());
        }
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        file.deleteFile ();
        return bytes.toString ().toStdString ();
    }

    // Returns void because the ASSERT macros need it. A failure ends this helper but not the test
    // that called it.
    void write (const std::string& bytes) const
    {
        // The framework deletes a file it is asked to fill with nothing.
        if (bytes.empty ())
            ASSERT_TRUE (file.deleteFile () && file.create ().wasOk ());
        else
            ASSERT_TRUE (file.replaceWithData (bytes.data (), bytes.size ()));
        ASSERT_TRUE (file.existsAsFile ());
    }

    std::string bytesOf (const juce::File& f) const
    {
        // The size is passed on explicitly, so NUL bytes inside a file survive and the comparisons
        // cover its whole length.
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return std::string (static_cast<const char*> (bytes.getData ()), bytes.getSize ());
    }
};

// Changes the first match only. A missing match fails the test, since the unchanged text would
// otherwise pass for a damaged case while still being sound.
std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace (at, from.size (), to);
    return text;
}

// Turns each byte into one 16-bit unit, which is right for ASCII only. For example 'v' (0x76)
// becomes 76 00 in little endian and 00 76 in big endian, and the mark 0xfeff becomes ff fe or fe
// ff.
std::string utf16 (const std::string& ascii, bool bigEndian, bool mark)
{
    std::string out;
    const auto put = [&] (unsigned unit)
    {
        const char hi = (char)(unit >> 8), lo = (char)(unit & 0xff);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (mark)
        put (0xfeff);
    for (const unsigned char c : ascii)
        put (c);
    return out;
}
} // namespace

TEST_F (SettingsFolder, EveryKindOfDamageIsMovedAsideOnceAndNeverWrittenOver)
{
    const auto sound = soundFile ();
    // Most cases below are made by replacing this exact text, so the framework has to have written
    // it this way.
    ASSERT_NE (sound.find ("val=\"100\""), std::string::npos) << sound;
    const std::string value = "val=\"100\"";
    // Puts the damage after the first digit: inserting "&#1;" gives val="1&#1;00", with the rest
    // of the file still sound.
    const auto inValue = [&] (const std::string& inserted)
    { return replaced (sound, value, "val=\"1" + inserted + "00\""); };

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Unreadable.
        {"unquoted attribute", replaced (sound, value, "val=100")},
        {"NUL byte", replaced (sound, value,
                               std::string ("val=\"1\0"
                                            "00\"",
                                            9))},
        {"UTF-16 LE with mark", utf16 (sound, false, true)},
        {"UTF-16 BE with mark", utf16 (sound, true, true)},
        {"UTF-16 LE without mark", utf16 (sound, false, false)},
        {"cut in half", sound.substr (0, sound.size () / 2)},
        {"cut inside the end tag", sound.substr (0, sound.rfind ("</PROPERTIES>") + 6)},
        {"zero bytes", ""},
        {"invalid UTF-8", inValue ("\xff")},
        {"overlong UTF-8", inValue ("\xc0\xaf")},
        {"larger than any settings file",
         replaced (sound, value, "val=\"" + std::string (9 * 1024 * 1024, '1') + "\"")},
        // Malformed.
        {"repeated attribute", replaced (sound, "name=\"windowX\"", "name=\"windowX\" name=\"windowY\"")},
        {"no space between attributes", replaced (sound, "\" val=\"100\"", "\"val=\"100\"")},
        {"mismatched end tag", replaced (sound, "</PROPERTIES>", "</PROPERTIE>")},
        {"second root", sound + "<PROPERTIES/>\n"},
        {"no end tag", replaced (sound, "</PROPERTIES>", "")},
        {"text between elements", replaced (sound, "</PROPERTIES>", "stray text</PROPERTIES>")},
        {"raw '<' in a value", inValue ("<")},
        {"document type with an entity",
         replaced (sound, "<PROPERTIES>", "<!DOCTYPE p [<!ENTITY e \"x\">]><PROPERTIES>")},
        {"unknown entity", inValue ("&e;")},
        {"CDATA section", replaced (sound, "</PROPERTIES>", "<![CDATA[x]]></PROPERTIES>")},
        {"comment with a double hyphen", replaced (sound, "</PROPERTIES>", "<!-- a -- b --></PROPERTIES>")},
        {"another root", replaced (replaced (sound, "<PROPERTIES>", "<SETTINGS>"), "</PROPERTIES>", "</SETTINGS>")},
        // Characters XML forbids, as references and as raw bytes.
        {"&#1;", inValue ("&#1;")},
        {"&#0;", inValue ("&#0;")},
        {"&#8;", inValue ("&#8;")},
        {"&#x1F;", inValue ("&#x1F;")},
        {"&#55296;", inValue ("&#55296;")},
        {"&#xDFFF;", inValue ("&#xDFFF;")},
        {"&#65534;", inValue ("&#65534;")},
        {"&#xFFFF;", inValue ("&#xFFFF;")},
        {"&#x110000;", inValue ("&#x110000;")},
        {"raw U+0001", inValue ("\x01")},
        {"raw U+001F", inValue ("\x1f")},
        {"raw surrogate bytes", inValue ("\xed\xa0\x80")},
        {"raw U+FFFE", inValue ("\xef\xbf\xbe")},
        {"raw U+FFFF in a name", replaced (sound, "name=\"windowX\"", "name=\"window\xef\xbf\xbfX\"")},
    };

    for (const auto& c : cases)
    {
        write (c.bytes);
        const auto check = checkStandaloneSettingsFile (file, checkDate);
        EXPECT_TRUE (check.damaged) << c.what;
        // Stops here on failure, because the steps below read check.aside and finally delete it.
        ASSERT_TRUE (check.movedAside) << c.what;
        // Month 11 of the check date appears as 12 in the name, and the suffix stays at the end.
        EXPECT_EQ (check.aside, file.getSiblingFile ("Kelvo Vorrel.damaged-2026-12-28.settings")) << c.what;
        EXPECT_FALSE (file.exists ()) << c.what;
        EXPECT_EQ (bytesOf (check.aside), c.bytes) << c.what << ": the old file was changed";

        // Told once, with the place of the old file.
        const auto notice = takeSettingsResetNotice ();
        EXPECT_TRUE (notice.contains ("reset")) << c.what << ": " << notice;
        EXPECT_TRUE (notice.contains (check.aside.getFullPathName ())) << c.what << ": " << notice;
        EXPECT_EQ (takeSettingsResetNotice (), "") << c.what;

        // The program starts from empty settings and writes a new file; the old one stays.
        {
            // The options lead to the path that was just vacated, so there is no file to load and
            // the settings must be empty.
            auto settings = openStandaloneSettings (options);
            EXPECT_EQ (settings->getAllProperties ().size (), 0) << c.what;
            // saveIfNeeded writes only after a change, so a value is set first to get a new file.
            settings->setValue ("windowX", "200");
            EXPECT_TRUE (settings->saveIfNeeded ()) << c.what;
        }
        // Compared again after the save, to show that the new settings did not go into the file
        // moved aside.
        EXPECT_EQ (bytesOf (check.aside), c.bytes) << c.what;
        const auto written = bytesOf (file);
        // The new file has to pass the guarded reader too, or the next start would move it aside
        // as well.
        auto reread = parseOutsideXml (written.data (), written.size ());
        ASSERT_NE (reread, nullptr) << c.what;
        EXPECT_EQ (reread->getTagName (), "PROPERTIES");

        // Both files must go before the next case. A leftover with the same date would give the
        // next one a numbered name and fail the name check above.
        check.aside.deleteFile ();
        file.deleteFile ();
    }
}

TEST_F (SettingsFolder, SoundFilesAreReadAsTheyAreAndLeftAlone)
{
    const auto sound = soundFile ();
    // The second form begins with the UTF-8 byte order mark, which must not count as damage.
    for (const auto& bytes : {sound, "\xef\xbb\xbf" + sound})
    {
        write (bytes);
        const auto check = checkStandaloneSettingsFile (file, checkDate);
        EXPECT_FALSE (check.damaged);
        EXPECT_EQ (bytesOf (file), bytes);
        EXPECT_EQ (takeSettingsResetNotice (), "");

        auto settings = openStandaloneSettings (options);
        EXPECT_EQ (settings->getValue ("windowX"), "100");
        EXPECT_TRUE (settings->getValue ("filterState").startsWith ("123.Ab+."));
        // Exactly one file in the folder: nothing was moved aside and no copy was made.
        EXPECT_EQ (file.getParentDirectory ().getNumberOfChildFiles (juce::File::findFiles), 1);
    }

    // The largest state the instrument accepts, in the framework's text form,
    // still makes a settings file that reads.
    const auto largest =
        replaced (sound, "val=\"100\"", "val=\"" + std::string (maximumPresetFileBytes * 4 / 3, 'A') + "\"");
    // The text form carries six bits in a character, so 3 bytes take 4 characters, hence the
    // factor 4 / 3. This is the accepted side of the size limit; the 9 MiB value among the damaged
    // cases is the refused side.
    write (largest);
    EXPECT_FALSE (checkStandaloneSettingsFile (file, checkDate).damaged);
    EXPECT_EQ (takeSettingsResetNotice (), "");

    // No file at all: nothing to tell.
    file.deleteFile ();
    EXPECT_FALSE (checkStandaloneSettingsFile (file, checkDate).damaged);
    EXPECT_EQ (takeSettingsResetNotice (), "");
}

TEST_F (SettingsFolder, AnEarlierDamagedFileOfTheSameDayIsKept)
{
    // Plain words are not XML, so this counts as damaged. The move frees the name, and the second
    // write creates a new file there.
    write ("first");
    const auto first = checkStandaloneSettingsFile (file, checkDate);
    write ("second");
    const auto second = checkStandaloneSettingsFile (file, checkDate);
    ASSERT_TRUE (first.movedAside && second.movedAside);
    // The date is the same and the first name is taken, so a number goes before the suffix and
    // neither file replaces the other.
    EXPECT_EQ (second.aside.getFileName (), "Kelvo Vorrel.damaged-2026-12-28 2.settings");
    EXPECT_EQ (bytesOf (first.aside), "first");
    EXPECT_EQ (bytesOf (second.aside), "second");
}

TEST_F (SettingsFolder, CharactersXmlForbidsAreNeverWritten)
{
    const auto surrogate = juce::String::charToString ((juce::juce_wchar)0xd800);
    {
        auto settings = openStandaloneSettings (options);
        // Each forbidden character stands between letters, so dropping it leaves "abc". The
        // accented letter, the space and the tab are allowed in XML and must stay.
        settings->setValue ("plain", "a" + juce::String::charToString (1) + "b" + surrogate + "c" +
                                         juce::String::charToString (0xfffe) + "\xc3\xa9 \t ok");
        settings->setValue ("bad" + juce::String::charToString (0x1f) + "Name", "1");
        // A value that is XML is written as elements, its references decoded.
        settings->setValue ("device", "<DEVICESETUP name=\"x&#1;y\" other=\"&#55296;z\"/>");
        EXPECT_TRUE (settings->saveIfNeeded ());
    }

    const auto written = bytesOf (file);
    // The searches cover the decimal references of what was put in: 31 is 0x1f from the name,
    // 55296 is 0xd800 and 65534 is 0xfffe.
    EXPECT_EQ (written.find ("&#1;"), std::string::npos) << written;
    EXPECT_EQ (written.find ("&#31;"), std::string::npos) << written;
    EXPECT_EQ (written.find ("&#55296;"), std::string::npos) << written;
    EXPECT_EQ (written.find ("&#65534;"), std::string::npos) << written;
    // Also catches the characters as raw bytes, which the searches above do not look for.
    ASSERT_NE (parseOutsideXml (written.data (), written.size ()), nullptr) << written;
    EXPECT_FALSE (checkStandaloneSettingsFile (file, checkDate).damaged);

    // A new object, so the values come from the file and not from the memory of the one that wrote
    // them.
    auto settings = openStandaloneSettings (options);
    EXPECT_EQ (settings->getValue ("plain"), juce::String::fromUTF8 ("abc\xc3\xa9 \t ok"));
    EXPECT_EQ (settings->getValue ("badName"), "1");
    // The references were decoded and the forbidden characters dropped: "x&#1;y" comes back as
    // "xy" and "&#55296;z" as "z".
    auto device = juce::parseXML (settings->getValue ("device"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("name"), "xy");
    EXPECT_EQ (device->getStringAttribute ("other"), "z");
}

TEST_F (SettingsFolder, AFileThatCannotBeReadIsMovedAsideUnread)
{
    // The administrator reads every file, so the check runs as a user for
    // whom the permissions hold: this one, or "nobody" in a child process.
    const auto* nobody = ::getpwnam ("nobody");
    if (::geteuid () == 0 && nobody == nullptr)
        GTEST_SKIP () << "running as the administrator without a user \"nobody\" to drop to";

    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kelvo-settings-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File folder (pattern);
    const auto unreadable = folder.getChildFile ("Kelvo Vorrel.settings");
    const auto sound = soundFile ();
    ASSERT_TRUE (unreadable.replaceWithData (sound.data (), sound.size ()));
    // Renaming a file needs write access to its folder, and mkdtemp opens the folder to its owner
    // only. So the folder has to belong to the child's user as well as the file.
    if (::geteuid () == 0)
        for (const auto& entry : {folder, unreadable})
            ASSERT_EQ (::chown (entry.getFullPathName ().toRawUTF8 (), nobody->pw_uid, nobody->pw_gid), 0);
    // Mode 0 stops even the owner from reading, but a rename depends on the folder's permissions,
    // so moving the file aside is still possible.
    ASSERT_EQ (::chmod (unreadable.getFullPathName ().toRawUTF8 (), 0), 0);

    // Dropping to another user cannot be undone, so it happens in a child and the test process
    // keeps its rights.
    const auto pid = ::fork ();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // status 2 means the drop failed, 1 a wrong answer from the check and 0 success.
        if (::geteuid () == 0 && (::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0))
            ::_exit (2);
        // The parent would not see a failed expectation in the child, so the answer travels as the
        // exit status. _exit skips destructors and exit handlers, which leaves the fixture's
        // cleanup to the parent.
        const auto check = checkStandaloneSettingsFile (unreadable, checkDate);
        ::_exit (check.damaged && check.movedAside ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);

    const auto aside = folder.getChildFile ("Kelvo Vorrel.damaged-2026-12-28.settings");
    // Recorded now, because the folder is deleted before the expectations run. Mode 0 moved along
    // with the file, so it has to be made readable before its bytes can be compared.
    const bool movedAside = aside.existsAsFile () && !unreadable.exists ();
    ::chmod (aside.getFullPathName ().toRawUTF8 (), 0644);
    const auto keptBytes = bytesOf (aside);
    folder.deleteRecursively ();

    // The exit status means something only if the child ended by itself, so WIFEXITED is asked
    // first.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "child status " << status;
    EXPECT_TRUE (movedAside);
    EXPECT_EQ (keptBytes, sound);
}
