/*
 * Checks ql::cache::ValueFile, a key/value store kept on disk as one base64 line of settings XML,
 * against a scratch folder under the test home. The fixture gives every test a folder and a file
 * path, deletes the folder afterwards, and encodes or decodes file content so tests can state the
 * XML they write or expect. A store is built on a path or an identity, filled by loadFromDisk, and
 * changed by set and remove, which the tests see reach the file at once. Tests cover the default
 * location, first start, round trips, unreadable, hostile and non-regular files, merging into what
 * the file holds now, the process-wide shared store and concurrent use.
 */
#include "ql/cache/ValueFile.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
class ValueFileTest : public testing::Test
{
protected:
    // Removing the whole folder means the next test starts with no store file; tests that need the
    // folder create it themselves.
    void TearDown() override { folder.deleteRecursively(); }

    // Reads the store file as text and base64-decodes it with JUCE's MemoryBlock format; a failed
    // decode is recorded as a test failure and the block's content is returned anyway.
    juce::String decodedContent() const
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (bytes.fromBase64Encoding (file.loadFileAsString()));
        return bytes.toString();
    }

    // Base64-encodes the UTF-8 bytes of the text, producing what a test writes to the file to
    // stand for a store that saved that XML.
    static juce::String encoded (const juce::String& text)
    {
        const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return bytes.toBase64Encoding();
    }

    // Both paths are built once per fixture; the folder is not created here, so a test that writes
    // a file must create it first.
    const juce::File folder { nimbra::test::TestEnvironment::home().getChildFile ("store") };
    const juce::File file { folder.getChildFile ("Nimbra.data") };
};
} // namespace

TEST_F (ValueFileTest, LivesInTheUsersApplicationDataFolder)
{
    // The identity's first two fields are the product name and maker, then the version; the two
    // empty fields are not used by this test.
    const ql::ProductIdentity identity { "Nimbra", "QuillfenLabs", "1.2.2", {}, {} };
    const auto expected =
        nimbra::test::TestEnvironment::home().getChildFile (".config/QuillfenLabs/Nimbra/Nimbra.data");
    // The location is built as .config, then the maker, then the product name, and a file named
    // after the product with the given suffix as extension.
    EXPECT_EQ (ql::cache::ValueFile::defaultLocation (identity, "data"), expected);

    // Building a store from an identity creates its parent folder but writes no file until
    // something is set.
    const ql::cache::ValueFile store { identity, "data" };
    EXPECT_TRUE (expected.getParentDirectory().isDirectory());
    EXPECT_FALSE (expected.exists());
}

TEST_F (ValueFileTest, FirstStartReadsNothingWritesNothingAndReadersUseTheirDefaults)
{
    folder.createDirectory();
    {
        ql::cache::ValueFile store { file };
        // With no file on disk the load reports false, and getWithDefault hands back the caller's
        // default for every key.
        EXPECT_FALSE (store.loadFromDisk());
        EXPECT_EQ (store.size(), 0);
        EXPECT_EQ (static_cast<double> (store.getWithDefault ("Scale", 0.5)), 0.5);
        EXPECT_TRUE (static_cast<bool> (store.getWithDefault ("MultiThreading", true)));
    }
    // A store that was never changed leaves nothing behind when it is destroyed.
    EXPECT_FALSE (file.exists());
}

TEST_F (ValueFileTest, SavesOneEncodedLineOfSettingsXmlAndReadsItBack)
{
    {
        folder.createDirectory();
        ql::cache::ValueFile store { file };
        store.set ("Scale", 0.75);
        store.set ("Theme", true);
        store.set ("MultiThreading", false);
    }

    const auto raw = file.loadFileAsString();
    // The whole file is a single line: the line breaks seen below exist only inside the decoded
    // XML.
    EXPECT_FALSE (raw.containsAnyOf ("\r\n"));
    // JUCE's base64 form starts with the decoded byte count and a dot, so the text before the
    // first dot holds only digits.
    EXPECT_TRUE (raw.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    // Attributes appear in the order they were first set, and booleans are stored as 1 and 0.
    EXPECT_EQ (decodedContent(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<Settings Scale=\"0.75\" Theme=\"1\" MultiThreading=\"0\"/>\r\n");
    // No temporary file is left beside the store once a write is done.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());

    ql::cache::ValueFile reloaded { file };
    ASSERT_TRUE (reloaded.loadFromDisk());
    // Values come back as the text they were stored as, so an empty default still shows "0.75".
    EXPECT_EQ (reloaded.getWithDefault ("Scale", {}).toString(), "0.75");
    EXPECT_EQ (static_cast<double> (reloaded.getWithDefault ("Scale", 0.5)), 0.75);
    EXPECT_TRUE (static_cast<bool> (reloaded.getWithDefault ("Theme", false)));
    EXPECT_FALSE (static_cast<bool> (reloaded.getWithDefault ("MultiThreading", true)));
}

TEST_F (ValueFileTest, UnreadableFilesLeaveTheSetEmptyAndAreReplacedOnSave)
{
    // Plain XML that is not encoded, text that is no store at all, a digit prefix followed by text
    // that is not base64, a prefix with nothing after the dot, and a correctly encoded text that
    // holds no XML element.
    const juce::String unreadable[] = {
        "<?xml version=\"1.0\"?><Settings Theme=\"1\"/>",
        "not a settings file",
        "999999999.abc",
        "12.",
        encoded ("no element here"),
    };

    for (const auto& content : unreadable)
    {
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithText (content));
        ql::cache::ValueFile store { file };
        // The content is streamed into the failure message so a failing case can be told apart.
        EXPECT_FALSE (store.loadFromDisk()) << content;
        EXPECT_EQ (store.size(), 0);

        // After a failed load, a set replaces the unreadable file with a fresh document holding
        // just the new key.
        store.set ("Theme", true);
        EXPECT_TRUE (decodedContent().contains ("<Settings Theme=\"1\"/>"));
    }
}

TEST_F (ValueFileTest, HostileFilesLeaveTheSetEmptyQuickly)
{
    // The allowed time for each load grows with the size of the hostile text, as secondsAllowedFor
    // decides.
    for (const auto& hostile : nimbra::test::HostileXml::settingsTexts())
    {
        SCOPED_TRACE (hostile.description);
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (hostile.bytes.data(), hostile.bytes.size()));
        ql::cache::ValueFile store { file };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (store.loadFromDisk());
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (seconds, nimbra::test::HostileXml::secondsAllowedFor (hostile.bytes.size()));
        EXPECT_EQ (store.size(), 0);
    }
}

#if JUCE_LINUX
// Whatever sits at the settings path, creating a plug-in must not wait on it or read it for ever.
TEST_F (ValueFileTest, AFolderAPipeOrADeviceAtThePathIsUnreadable)
{
    folder.createDirectory();
    // A folder, a named pipe readable only by its owner, and a symbolic link to an endless device,
    // each placed at the store's path.
    const std::function<bool()> makers[] = {
        [this] { return file.createDirectory().wasOk(); },
        [this] { return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; },
        [this] { return juce::File ("/dev/zero").createSymbolicLink (file, true); },
    };

    for (const auto& make : makers)
    {
        // Clears whatever the previous maker left at the path so the next one can create its own
        // kind of entry.
        file.deleteRecursively();
        ASSERT_TRUE (make());
        ql::cache::ValueFile store { file };
        EXPECT_FALSE (store.loadFromDisk());
        EXPECT_EQ (store.size(), 0);
    }
    // Removes the last entry made before the fixture's teardown runs.
    file.deleteRecursively();
}
#endif

TEST_F (ValueFileTest, AnyRootElementLoadsItsAttributes)
{
    folder.createDirectory();
    // The root element here is not Settings, yet its attributes still load.
    ASSERT_TRUE (file.replaceWithText (encoded ("<Preferences Scale=\"0.6\" Theme=\"0\"/>")));
    ql::cache::ValueFile store { file };
    ASSERT_TRUE (store.loadFromDisk());
    EXPECT_EQ (store.getWithDefault ("Scale", {}).toString(), "0.6");
    // Each attribute of the root becomes one key, so two attributes give a size of two.
    EXPECT_EQ (store.size(), 2);
}

// Only a change is written, and only the changed key: the file keeps whatever else it holds now,
// whoever wrote it after this store read it (another process, say), and a store that changed
// nothing leaves it alone.
TEST_F (ValueFileTest, AChangeIsMergedIntoWhatTheFileHoldsNow)
{
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText (encoded ("<Settings Scale=\"0.6\" Theme=\"0\" MultiThreading=\"1\"/>")));
    ql::cache::ValueFile store { file };
    ASSERT_TRUE (store.loadFromDisk());

    // A second writer between this store's load and its change: new values for two keys and a
    // key of its own, all of which this store knows nothing of.
    {
        // This second store loads the same file and rewrites it with its own changes before the
        // first store changes anything.
        ql::cache::ValueFile other { file };
        ASSERT_TRUE (other.loadFromDisk());
        other.set ("Scale", 0.8);
        other.set ("MultiThreading", false);
        other.set ("MixLock", true);
    }
    // Taken as the file stands after the second writer, so later checks can tell whether the first
    // store wrote at all.
    const auto written = file.loadFileAsString();

    // Values whose text is already stored, and a removal of a key that is not there, change nothing.
    store.set ("Theme", false);
    // The text "0.6" equals what this store loaded for Scale, so it counts as no change even
    // though the file now holds 0.8; Theme false above matches its loaded "0" the same way.
    store.set ("Scale", "0.6");
    EXPECT_FALSE (store.remove ("Unknown"));
    EXPECT_EQ (file.loadFileAsString(), written);

    // A real change rereads the file and merges only Theme into it: the second writer's Scale 0.8,
    // MultiThreading 0 and MixLock 1 all survive.
    store.set ("Theme", true);
    EXPECT_EQ (decodedContent(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<Settings Scale=\"0.8\" Theme=\"1\" MultiThreading=\"0\" MixLock=\"1\"/>\r\n");
    // Removing a held key returns true and drops just that attribute from the file, keeping the
    // order of the rest.
    EXPECT_TRUE (store.remove ("Scale"));
    EXPECT_EQ (decodedContent(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<Settings Theme=\"1\" MultiThreading=\"0\" MixLock=\"1\"/>\r\n");
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
}

// The change a user makes in one instance is every instance's at once, and stays when any of them
// closes, including one opened before the change.
TEST_F (ValueFileTest, EveryInstanceOfAProcessSharesOneStore)
{
    const ql::ProductIdentity identity { "Nimbra", "QuillfenLabs", "1.2.2", {}, {} };
    const auto location = ql::cache::ValueFile::defaultLocation (identity, "data");
    // Deletes any file left at the default location so the shared store starts empty.
    location.deleteFile();

    // Two requests for the same identity and suffix while the first is still held return the same
    // object.
    auto openedFirst = ql::cache::ValueFile::shared (identity, "data");
    auto openedLater = ql::cache::ValueFile::shared (identity, "data");
    EXPECT_EQ (openedFirst, openedLater);
    // Getting the shared store does not create the file.
    EXPECT_FALSE (location.exists());

    openedLater->set ("MultiThreading", false);
    // The change made through one handle is seen through the other because both point at one
    // store.
    EXPECT_FALSE (static_cast<bool> (openedFirst->getWithDefault ("MultiThreading", true)));
    const auto written = location.loadFileAsString();
    // Releasing both handles writes nothing more: the file already held the change.
    openedFirst.reset();
    openedLater.reset();
    EXPECT_EQ (location.loadFileAsString(), written);

    // The next instance reads the file afresh.
    const auto reopened = ql::cache::ValueFile::shared (identity, "data");
    // Once every handle is gone, a new shared store reads the file again and finds the change.
    EXPECT_FALSE (static_cast<bool> (reopened->getWithDefault ("MultiThreading", true)));
    location.deleteFile();
}

// Instances on different threads change different keys of the shared store at once: each change
// reaches the file.
TEST_F (ValueFileTest, ChangesFromSeveralThreadsAllReachTheFile)
{
    folder.createDirectory();
    ql::cache::ValueFile store { file };
    // Four threads each set their own key to 1 through 50, so every key must end at 50 and the
    // file must hold four keys.
    constexpr int threads = 4;
    constexpr int changesEach = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back (
            [&store, t]
            {
                for (int i = 1; i <= changesEach; ++i)
                    store.set (juce::Identifier ("Key" + juce::String (t)), i);
            });
    for (auto& writer : writers)
        writer.join();

    // A separate store reads the file back, so the check is on what reached disk rather than on
    // memory.
    ql::cache::ValueFile reader { file };
    ASSERT_TRUE (reader.loadFromDisk());
    EXPECT_EQ (reader.size(), threads);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ (static_cast<int> (reader.getWithDefault (juce::Identifier ("Key" + juce::String (t)), 0)),
                   changesEach);
}

// Without a location the store keeps its values in memory alone, so this measures the value set's
// own lock, not the disk.
TEST_F (ValueFileTest, ValuesCanBeReadOnOneThreadWhileAnotherWritesThem)
{
    // A default-constructed File gives the store no location, so nothing is read or written.
    ql::cache::ValueFile store { juce::File() };
    std::atomic<bool> done { false };
    // Reads the same key in a loop until the writer is done, so reads overlap with the writes
    // below.
    std::thread reader { [&]
                         {
                             while (!done)
                                 (void)static_cast<bool> (store.getWithDefault ("MultiThreading", true));
                         } };

    constexpr int writes = 20000;
    for (int i = 0; i < writes; ++i)
    {
        store.set ("MultiThreading", (i % 2) == 0);
        // Keys Key0 through Key49 from i modulo 50, plus MultiThreading, make the 51 keys checked
        // below.
        store.set (juce::Identifier ("Key" + juce::String (i % 50)), i);
    }
    done = true;
    reader.join();
    EXPECT_EQ (store.size(), 51);
}
