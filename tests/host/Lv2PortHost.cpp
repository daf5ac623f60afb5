#include "tests/host/Lv2PortHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nimbra::test
{
namespace
{
    // Comfortably above the minimum size a JUCE plug-in asks for its two atom ports.
    constexpr size_t atomBufferBytes = 1 << 16;

    // URIDs for the plug-in: it maps while it is created and may map from its own threads later.
    class UridMap
    {
    public:
        LV2_URID map (const char* uri)
        {
            const std::scoped_lock lock (mutex);
            const auto [position, added] = urids.try_emplace (uri, static_cast<LV2_URID> (urids.size() + 1));
            return position->second;
        }

        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                               { return static_cast<UridMap*> (handle)->map (uri); } };

    private:
        std::mutex mutex;
        std::map<std::string, LV2_URID> urids;
    };

    // An atom sequence buffer, kept 64-bit aligned as atoms require.
    struct AtomBuffer
    {
        std::vector<std::uint64_t> words =
            std::vector<std::uint64_t> (atomBufferBytes / sizeof (std::uint64_t));
        LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
    };

    struct NodeFree
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeFree>;
} // namespace

struct Lv2PortHost::Session
{
    Session (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int maxBlockSize)
        : blockLimit (maxBlockSize)
    {
        const auto bundlePath = juce::File::addTrailingSeparator (bundle.getFullPathName());
        const Node bundleUri { lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8()) };
        lilv_world_load_bundle (world, bundleUri.get());

        const Node uri { lilv_new_uri (world, pluginUri.toRawUTF8()) };
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
        if (plugin == nullptr)
            return;

        instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
        if (instance == nullptr)
            return;

        connectRequiredPorts();
        lilv_instance_activate (instance);
    }

    ~Session()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    void connectRequiredPorts()
    {
        const Node optional { lilv_new_uri (world, LV2_CORE__connectionOptional) };
        const Node audio { lilv_new_uri (world, LV2_CORE__AudioPort) };
        const Node atom { lilv_new_uri (world, LV2_ATOM__AtomPort) };
        const Node control { lilv_new_uri (world, LV2_CORE__ControlPort) };
        const Node input { lilv_new_uri (world, LV2_CORE__InputPort) };

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controlValues.resize (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controlValues.data());

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const auto isInput = lilv_port_is_a (plugin, port, input.get());

            if (lilv_port_has_property (plugin, port, optional.get()))
                unconnected.add (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
            else if (lilv_port_is_a (plugin, port, audio.get()))
                (isInput ? audioInputs : audioOutputs).push_back (index);
            else if (lilv_port_is_a (plugin, port, atom.get()))
                lilv_instance_connect_port (instance, index, (isInput ? atomInput : atomOutput).sequence());
            else if (lilv_port_is_a (plugin, port, control.get()))
                lilv_instance_connect_port (instance, index, &controlValues[index]);
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        const auto numSamples = buffer.getNumSamples();
        jassert (numSamples <= blockLimit);

        for (size_t channel = 0; channel < audioInputs.size(); ++channel)
            lilv_instance_connect_port (instance, audioInputs[channel],
                                        buffer.getWritePointer (static_cast<int> (channel)));
        for (size_t channel = 0; channel < audioOutputs.size(); ++channel)
            lilv_instance_connect_port (instance, audioOutputs[channel],
                                        buffer.getWritePointer (static_cast<int> (channel)));

        // An empty input sequence, and the whole output buffer offered for the plug-in's events.
        auto* in = atomInput.sequence();
        in->atom.type = urids.map (LV2_ATOM__Sequence);
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body = {};
        auto* out = atomOutput.sequence();
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));

        lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
    }

    LilvWorld* const world = lilv_world_new();
    UridMap urids;
    const int blockLimit;
    const int32_t maxBlockLength = blockLimit;
    const LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          urids.map (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const std::array<const LV2_Feature*, 4> features { &mapFeature, &optionsFeature, &boundedBlockFeature,
                                                       nullptr };

    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    AtomBuffer atomInput, atomOutput;
    std::vector<float> controlValues;
    std::vector<uint32_t> audioInputs, audioOutputs;
    juce::StringArray unconnected;
};

Lv2PortHost::Lv2PortHost (const juce::File& bundle, const juce::String& pluginUri, double sampleRate,
                          int maxBlockSize)
    : session (std::make_unique<Session> (bundle, pluginUri, sampleRate, maxBlockSize))
{
}

Lv2PortHost::~Lv2PortHost() = default;

bool Lv2PortHost::isInstantiated() const
{
    return session->instance != nullptr;
}

int Lv2PortHost::getNumAudioInputs() const
{
    return static_cast<int> (session->audioInputs.size());
}

int Lv2PortHost::getNumAudioOutputs() const
{
    return static_cast<int> (session->audioOutputs.size());
}

juce::StringArray Lv2PortHost::getUnconnectedPorts() const
{
    return session->unconnected;
}

void Lv2PortHost::process (juce::AudioBuffer<float>& buffer)
{
    jassert (isInstantiated());
    jassert (buffer.getNumChannels() >= juce::jmax (getNumAudioInputs(), getNumAudioOutputs()));
    session->process (buffer);
}
} // namespace nimbra::test
