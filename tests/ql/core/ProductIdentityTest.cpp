/*
 * Builds a minimal second product on ql::AudioProcessor with its own identity and a loopback
 * version server, and checks that its settings file, preset folders, update request and update
 * thread name all follow that identity. A helper waits until the update manager has asked the
 * server and finished, so its result can be read. The settings written through the product are
 * read back after the product is destroyed.
 */
#include "ql/audio/AudioProcessor.h"
#include "ql/presets/PresetLibrary.h"
#include "tests/ql/update/LoopbackVersionServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The smallest product the in-house layer can serve: one parameter, no sound, no editor.
class OtherProduct : public ql::AudioProcessor
{
public:
    // Hands the identity and a one-parameter layout to the base class, which sets up settings,
    // presets and updates from them.
    explicit OtherProduct (const ql::ProductIdentity& productIdentity)
        : ql::AudioProcessor (productIdentity, layout())
    {
    }

    // No editor, and prepare and process do nothing, so the test sees only what the base class
    // builds.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const ql::ProcessContext&) override {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        // A single float parameter "Tone", version 1, ranging 0 to 1 with default 0.5.
        return { std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Tone", 1 }, "Tone", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f) };
    }
};

// Polls every 5 ms and returns true once the server has seen at least one request and the update
// thread has stopped; after 10 seconds it gives up and returns false.
bool waitForRequest (const nimbra::test::LoopbackVersionServer& server, const ql::UpdateManager& manager)
{
    constexpr int deadlineMs = 10000;
    const auto deadline = juce::Time::getMillisecondCounter() + deadlineMs;
    // Both conditions are needed: a request alone could still be in flight, and a stopped thread
    // alone could mean it never started.
    while (server.requestCount() == 0 || manager.isThreadRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace

// Nothing of the layer may carry the product it was first written for: a second product's
// name, maker, version and service decide where its files go and what it asks.
TEST (ProductIdentity, ASecondProductsFilesAndUpdateRequestFollowItsIdentity)
{
    const auto home = nimbra::test::TestEnvironment::home();
    // Newer than the first product's version, older than this one's.
    const nimbra::test::LoopbackVersionServer server { "1.3.0" };
    // The fifth field is the machine-wide folder, here placed under the test home.
    const ql::ProductIdentity identity { "Orbis", "Fenwick Audio", "2.0.0", server.baseUrl(),
                                         home.getChildFile ("machine") };
    const auto productFolder = home.getChildFile (".config/Fenwick Audio/Orbis");
    const auto settingsFile = productFolder.getChildFile ("Orbis.data");

    {
        OtherProduct product { identity };
        EXPECT_EQ (product.getName(), "Orbis");
        // The settings file is named after the product and sits in its maker's and product's
        // folder.
        EXPECT_EQ (product.getSettings().getFile(), settingsFile);

        const ql::PresetLibrary presets { product.getValueTreeState(), product.getTreeLock(),
                                          product.getIdentity() };
        // True gives the user folder under .config; false gives the machine folder, which the
        // library creates.
        EXPECT_EQ (presets.getPresetFolder (true), productFolder.getChildFile ("Presets"));
        EXPECT_EQ (presets.getPresetFolder (false),
                   home.getChildFile ("machine/Fenwick Audio/Orbis/Presets"));
        EXPECT_TRUE (home.getChildFile ("machine/Fenwick Audio/Orbis/Presets").isDirectory());

        auto& updates = product.getUpdateManager();
        ASSERT_TRUE (waitForRequest (server, updates));
        // The request carries the product's name as the query.
        EXPECT_EQ (server.lastRequestLine(), "GET /product_version?product=Orbis HTTP/1.1");
        EXPECT_EQ (updates.getThreadName(), "Orbis - Update Manager");
        // The server's 1.3.0 is older than the identity's 2.0.0, so no update is flagged.
        EXPECT_FALSE (updates.updateAvailable.load());

        // Written while the product still exists; the store is read back below once the product is
        // gone.
        product.getSettings().set ("Theme", true);
    }

    ql::cache::ValueFile reread { settingsFile };
    ASSERT_TRUE (reread.loadFromDisk());
    EXPECT_TRUE (static_cast<bool> (reread.getWithDefault ("Theme", false)));
    // No folder of the first product's maker appears anywhere in the test home.
    EXPECT_FALSE (home.getChildFile (".config/QuillfenLabs").exists());
}
