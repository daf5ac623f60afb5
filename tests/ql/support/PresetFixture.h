#pragma once

#include "ql/presets/PresetLibrary.h"
#include "tests/ql/support/TestProcessor.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ql::test
{
// A preset library over a TestProcessor. Its folders lie in the private home (the machine-wide
// one under "machine") and go with the fixture; its clock stands still until the test moves it.
struct PresetFixture
{
    ~PresetFixture()
    {
        sharedRoot.deleteRecursively();
        identity.userDataFolder().deleteRecursively();
    }

    // A preset file that sets only Mix.
    static juce::File writePreset (const juce::File& file, const juce::String& mix)
    {
        const auto text = "<Parameters><PARAM id=\"Mix\" value=\"" + mix + "\"/></Parameters>";
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
        return file;
    }

    const juce::File sharedRoot { nimbra::test::TestEnvironment::home().getChildFile ("machine") };
    const ProductIdentity identity { "Testa", "Acme", "1.0.0", {}, sharedRoot };
    TestProcessor processor;
    juce::CriticalSection treeLock;
    juce::uint32 now = 1000;
    PresetLibrary library { processor.parameters, treeLock, identity, [this] { return now; } };
};
} // namespace ql::test
