#include "tests/support/TestEnvironment.h"

#include <cstdlib>

namespace nimbra::test
{
namespace
{
    juce::File currentHome;
} // namespace

// CTest starts several test processes at once; a random name keeps their homes apart, where
// "first name not yet taken" could hand two of them the same folder.
TestEnvironment::TestEnvironment()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("nimbra-test-home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
{
    folder.createDirectory();
    currentHome = folder;

    setVariable ("HOME", folder.getFullPathName());
    setVariable ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
    setVariable ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName());
    setVariable ("XDG_CACHE_HOME", folder.getChildFile (".cache").getFullPathName());
    setVariable ("XDG_DOCUMENTS_DIR", folder.getChildFile ("Documents").getFullPathName());
    setVariable ("APPDATA", folder.getChildFile ("AppData/Roaming").getFullPathName());
    setVariable ("LOCALAPPDATA", folder.getChildFile ("AppData/Local").getFullPathName());
    setVariable ("USERPROFILE", folder.getFullPathName());

    // Local test servers are reached directly, whatever proxy the machine configures.
    setVariable ("no_proxy", "127.0.0.1,localhost,::1");
    setVariable ("NO_PROXY", "127.0.0.1,localhost,::1");
}

TestEnvironment::~TestEnvironment()
{
    folder.deleteRecursively();
}

const juce::File& TestEnvironment::home()
{
    return currentHome;
}

void TestEnvironment::setVariable (const char* name, const juce::String& value)
{
#if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
#else
    setenv (name, value.toRawUTF8(), 1);
#endif
}
} // namespace nimbra::test
