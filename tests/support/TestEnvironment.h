#pragma once

#include <juce_core/juce_core.h>

namespace nimbra::test
{
// A private home folder for the whole test process, so no test reads or writes the real
// user's settings or presets. Everything JUCE derives user folders from points inside it.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment (const TestEnvironment&) = delete;
    TestEnvironment& operator= (const TestEnvironment&) = delete;

    static const juce::File& home();

private:
    static void setVariable (const char* name, const juce::String& value);

    juce::File folder;
};
} // namespace nimbra::test
