#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// Suites that open windows or use the message thread build this main with NIMBRA_TEST_GUI;
// the engine's need the framework's core alone, and no display.
#if NIMBRA_TEST_GUI
#include <juce_events/juce_events.h>
#endif

namespace
{
// JUCE reports a failed assertion through the logger when assertions are logged; any such
// report during a test fails that test.
class AssertionRecorder : public juce::Logger, public testing::EmptyTestEventListener
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
        {
            const juce::SpinLock::ScopedLockType lock (messagesLock);
            messages.add (message);
        }
        std::cerr << message << std::endl;
    }

    void OnTestEnd (const testing::TestInfo&) override
    {
        juce::StringArray failures;
        {
            const juce::SpinLock::ScopedLockType lock (messagesLock);
            failures.swapWith (messages);
        }
        for (const auto& failure : failures)
            ADD_FAILURE() << failure;
    }

private:
    juce::SpinLock messagesLock;
    juce::StringArray messages;
};
} // namespace

#if NIMBRA_TEST_GUI && JUCE_LINUX
namespace nimbra::test
{
void installX11ErrorTolerance();
} // namespace nimbra::test
#endif

int main (int argc, char** argv)
{
#if NIMBRA_TEST_GUI && JUCE_LINUX
    nimbra::test::installX11ErrorTolerance();
#endif
    testing::InitGoogleTest (&argc, argv);
    const nimbra::test::TestEnvironment environment;
#if NIMBRA_TEST_GUI
    const juce::ScopedJuceInitialiser_GUI juce;
#endif

    // GoogleTest owns its listeners and deletes them at exit; the logger only borrows it.
    auto* recorder = new AssertionRecorder();
    juce::Logger::setCurrentLogger (recorder);
    testing::UnitTest::GetInstance()->listeners().Append (recorder);

    const auto result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
