// Shared by every fuzz target: a framework assertion is a finding, not a log line.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

namespace
{
class AbortOnAssertion : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure"))
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed: assertions may still be logged while the process exits.
    juce::Logger::setCurrentLogger (new AbortOnAssertion());
    return 0;
}
