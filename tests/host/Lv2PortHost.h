#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace nimbra::test
{
// A bare LV2 host on lilv, doing what JUCE's LV2 host never does: it connects only the ports a
// plug-in requires (every port not marked optional) and leaves each optional one unconnected,
// as the LV2 standard allows any host to. It runs the plug-in on blocks of its audio ports,
// speaks to its patch parameters as hosts not built on JUCE do (patch:Get and patch:Set on the
// control port, the replies read from the notify port) and saves and restores its state
// through the LV2 state interface.
class Lv2PortHost
{
public:
    Lv2PortHost (const juce::File& bundle, const juce::String& pluginUri, double sampleRate,
                 int maxBlockSize);
    ~Lv2PortHost();

    Lv2PortHost (const Lv2PortHost&) = delete;
    Lv2PortHost& operator= (const Lv2PortHost&) = delete;

    bool isInstantiated() const;
    int getNumAudioInputs() const;
    int getNumAudioOutputs() const;
    // The symbols of the ports left unconnected.
    juce::StringArray getUnconnectedPorts() const;

    // Runs one block in place: the audio inputs read the buffer's first channels and the outputs
    // write over them. The buffer needs as many channels as the larger of the two counts.
    void process (juce::AudioBuffer<float>& buffer);
    // Runs one block of silence, for the messages alone.
    void processSilence (int numSamples = 64);

    // Messages sent with the next block: a patch:Get for one parameter's URI, or for all of them
    // when the URI is empty; a patch:Set of a parameter to a value.
    void sendPatchGet (const juce::String& parameterUri = {});
    void sendPatchSet (const juce::String& parameterUri, float value);

    // The values the plug-in reported with patch:Set since the last call, in the order sent.
    struct Announcement
    {
        juce::String parameterUri;
        float value;
    };
    std::vector<Announcement> takeAnnouncements();

    // The plug-in's state as the state interface stores it, and restoring one; false when the
    // plug-in refuses it.
    struct StateEntry
    {
        juce::String key;
        juce::String type;
        juce::MemoryBlock value;
    };
    std::vector<StateEntry> saveState();
    bool restoreState (const std::vector<StateEntry>& state);

private:
    struct Session;
    std::unique_ptr<Session> session;
};
} // namespace nimbra::test
