#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace nimbra::test
{
// A bare LV2 host on lilv, doing what JUCE's LV2 host never does: it connects only the ports a
// plug-in requires (every port not marked optional) and leaves each optional one unconnected,
// as the LV2 standard allows any host to. It runs the plug-in on blocks of its audio ports.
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

private:
    struct Session;
    std::unique_ptr<Session> session;
};
} // namespace nimbra::test
