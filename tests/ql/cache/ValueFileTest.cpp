#include "ql/cache/ValueFile.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
class ValueFileTest : public testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::String decodedContent() const
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (bytes.fromBase64Encoding (file.loadFileAsString()));
        return bytes.toString();
    }

    static juce::String encoded (const juce::String& text)
    {
        const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return bytes.toBase64Encoding();
    }

    const juce::File folder { nimbra::test::TestEnvironment::home().getChildFile ("store") };
    const juce::File file { folder.getChildFile ("Nimbra.data") };
};
} // namespace

TEST_F (ValueFileTest, LivesInTheUsersApplicationDataFolder)
{
    const ql::ProductIdentity identity { "Nimbra", "QuillfenLabs", "1.2.2", {}, {} };
    const auto expected =
        nimbra::test::TestEnvironment::home().getChildFile (".config/QuillfenLabs/Nimbra/Nimbra.data");
    EXPECT_EQ (ql::cache::ValueFile::defaultLocation (identity, "data"), expected);

    const ql::cache::ValueFile store { identity, "data" };
    EXPECT_TRUE (expected.getParentDirectory().isDirectory());
    EXPECT_FALSE (expected.exists());
}

TEST_F (ValueFileTest, FirstStartCreatesAnEmptyFileAndReadersUseTheirDefaults)
{
    ql::cache::ValueFile store { file };
    EXPECT_FALSE (store.loadFromDisk());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (store.size(), 0);
    EXPECT_EQ (static_cast<double> (store.getWithDefault ("Scale", 0.5)), 0.5);
    EXPECT_TRUE (static_cast<bool> (store.getWithDefault ("MultiThreading", true)));
}

TEST_F (ValueFileTest, SavesOneEncodedLineOfSettingsXmlAndReadsItBack)
{
    {
        ql::cache::ValueFile store { file };
        store.set ("Scale", 0.75);
        store.set ("Theme", true);
        store.set ("MultiThreading", false);
        ASSERT_TRUE (store.saveToDisk());
    }

    const auto raw = file.loadFileAsString();
    EXPECT_FALSE (raw.containsAnyOf ("\r\n"));
    EXPECT_TRUE (raw.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    EXPECT_EQ (decodedContent(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<Settings Scale=\"0.75\" Theme=\"1\" MultiThreading=\"0\"/>\r\n");
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());

    ql::cache::ValueFile reloaded { file };
    ASSERT_TRUE (reloaded.loadFromDisk());
    EXPECT_EQ (reloaded.getWithDefault ("Scale", {}).toString(), "0.75");
    EXPECT_EQ (static_cast<double> (reloaded.getWithDefault ("Scale", 0.5)), 0.75);
    EXPECT_TRUE (static_cast<bool> (reloaded.getWithDefault ("Theme", false)));
    EXPECT_FALSE (static_cast<bool> (reloaded.getWithDefault ("MultiThreading", true)));
}

TEST_F (ValueFileTest, UnreadableFilesLeaveTheSetEmptyAndAreReplacedOnSave)
{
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
        EXPECT_FALSE (store.loadFromDisk()) << content;
        EXPECT_EQ (store.size(), 0);

        store.set ("Theme", true);
        ASSERT_TRUE (store.saveToDisk());
        EXPECT_TRUE (decodedContent().contains ("<Settings Theme=\"1\"/>"));
    }
}

TEST_F (ValueFileTest, HostileFilesLeaveTheSetEmptyQuickly)
{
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
    const std::function<bool()> makers[] = {
        [this] { return file.createDirectory().wasOk(); },
        [this] { return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; },
        [this] { return juce::File ("/dev/zero").createSymbolicLink (file, true); },
    };

    for (const auto& make : makers)
    {
        file.deleteRecursively();
        ASSERT_TRUE (make());
        ql::cache::ValueFile store { file };
        EXPECT_FALSE (store.loadFromDisk());
        EXPECT_EQ (store.size(), 0);
    }
    file.deleteRecursively();
}
#endif

TEST_F (ValueFileTest, AnyRootElementLoadsItsAttributesAndReplacesTheSet)
{
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText (encoded ("<Preferences Scale=\"0.6\" Theme=\"0\"/>")));
    ql::cache::ValueFile store { file };
    store.set ("Stale", 1);
    ASSERT_TRUE (store.loadFromDisk());
    EXPECT_FALSE (store.contains ("Stale"));
    EXPECT_EQ (store.getWithDefault ("Scale", {}).toString(), "0.6");
    EXPECT_EQ (store.size(), 2);
}

TEST_F (ValueFileTest, TheStoreSavedLastDecides)
{
    ql::cache::ValueFile first { file };
    ql::cache::ValueFile second { file };
    first.loadFromDisk();
    second.loadFromDisk();
    second.set ("Theme", false);
    first.set ("Theme", true);

    first.saveToDisk();
    second.saveToDisk();

    ql::cache::ValueFile reader { file };
    ASSERT_TRUE (reader.loadFromDisk());
    EXPECT_FALSE (static_cast<bool> (reader.getWithDefault ("Theme", true)));
}

TEST_F (ValueFileTest, ValuesCanBeReadOnOneThreadWhileAnotherWritesThem)
{
    ql::cache::ValueFile store { file };
    std::atomic<bool> done { false };
    std::thread reader { [&]
                         {
                             while (!done)
                                 (void)static_cast<bool> (store.getWithDefault ("MultiThreading", true));
                         } };

    constexpr int writes = 20000;
    for (int i = 0; i < writes; ++i)
    {
        store.set ("MultiThreading", (i % 2) == 0);
        store.set (juce::Identifier ("Key" + juce::String (i % 50)), i);
    }
    done = true;
    reader.join();
    EXPECT_EQ (store.size(), 51);
}
