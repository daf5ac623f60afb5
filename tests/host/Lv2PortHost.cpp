/*
 * Loads an LV2 bundle through lilv, instantiates one plug-in from it and drives it block by block
 * for tests. The public Lv2PortHost methods forward to a private Session. The Session owns the
 * lilv world, the URID map shared with the plug-in, the feature list and the port buffers. Patch
 * Get and Set requests wait in a queue until the next process call, which forges them into the
 * atom input sequence. After the plug-in runs, patch:Set events in its atom output are kept as
 * announcements until taken. Saved and restored state passes keys and types as URIs through the
 * same map.
 */
#include "tests/host/Lv2PortHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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
        // Hands out URIDs in order of first request. A URI already present returns its existing
        // URID, because try_emplace leaves the map untouched.
        LV2_URID map (const char* uri)
        {
            const std::scoped_lock lock (mutex);
            // The candidate URID is computed before insertion, so the first URI gets 0 + 1 = 1 and
            // the third new one gets 3. This means 0 is never issued. For a duplicate URI the
            // candidate is simply discarded.
            const auto [position, added] = urids.try_emplace (uri, static_cast<LV2_URID> (urids.size() + 1));
            // uris is indexed by URID minus one, so it grows only together with a new map entry to
            // keep that correspondence.
            if (added)
                uris.push_back (uri);
            return position->second;
        }

        std::string unmap (LV2_URID urid)
        {
            const std::scoped_lock lock (mutex);
            // Any URID outside 1 to count, including 0, gives an empty string instead of failing.
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
        }

        // The C-callable map feature given to the plug-in. The captureless lambda converts to a
        // function pointer and finds this object again through the handle.
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                               { return static_cast<UridMap*> (handle)->map (uri); } };

    private:
        // Guards both containers together, since the plug-in and the host may map at the same
        // time.
        std::mutex mutex;
        std::map<std::string, LV2_URID> urids;
        std::vector<std::string> uris;
    };

    // An atom sequence buffer, kept 64-bit aligned as atoms require.
    struct AtomBuffer
    {
        // Storing the buffer as uint64_t words gives 8-byte alignment. 65536 / 8 = 8192 words
        // keeps the byte size equal to atomBufferBytes.
        std::vector<std::uint64_t> words =
            std::vector<std::uint64_t> (atomBufferBytes / sizeof (std::uint64_t));
        LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
        std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*> (words.data()); }
    };

    // A patch message waiting for the next block: a patch:Get (for every parameter when the
    // property is 0) or a patch:Set.
    struct PatchMessage
    {
        bool isGet;
        // 0 means no patch:property key is written.
        LV2_URID property;
        // Only written for a patch:Set; ignored for a patch:Get.
        float value;
    };

    struct NodeFree
    {
        // Lets Node release lilv nodes when they leave scope.
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeFree>;
} // namespace

struct Lv2PortHost::Session
{
    // Every failure (plug-in not found or instantiation failing) leaves instance null instead of
    // throwing. isInstantiated reports this. All members, including world and features, are
    // already initialised when the body runs.
    Session (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int maxBlockSize)
        : blockLimit (maxBlockSize)
    {
        // A bundle URI must name a directory with a trailing slash, so the separator is added
        // before the path is converted.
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

        // Ports are connected before activation, and the control values already hold defaults by
        // then.
        connectRequiredPorts();
        lilv_instance_activate (instance);
    }

    ~Session()
    {
        // Deactivation and freeing happen only for a created instance. The world is freed last
        // because the plug-in and its nodes belong to it.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    // connectionOptional is checked first, so optional ports of any type stay unconnected and only
    // their symbols are recorded. Audio ports are only remembered here and are connected in each
    // block. Control ports point at their entries in controlValues.
    void connectRequiredPorts()
    {
        const Node optional { lilv_new_uri (world, LV2_CORE__connectionOptional) };
        const Node audio { lilv_new_uri (world, LV2_CORE__AudioPort) };
        const Node atom { lilv_new_uri (world, LV2_ATOM__AtomPort) };
        const Node control { lilv_new_uri (world, LV2_CORE__ControlPort) };
        const Node input { lilv_new_uri (world, LV2_CORE__InputPort) };

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controlValues.resize (numPorts);
        // Each control port starts at its default value from the plug-in's description.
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

    // Audio ports are reconnected for every block because the caller's buffer pointers may change.
    // Input and output channel n share one array, so the plug-in processes in place and the output
    // replaces the input.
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

        // The waiting messages as the input sequence, and the whole output buffer offered for
        // the plug-in's events.
        writePendingMessages();
        // The output header offers the full capacity as a Chunk: 65536 - 8 = 65528 body bytes. The
        // plug-in overwrites the header with a Sequence when it writes events.
        auto* out = atomOutput.sequence();
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));

        lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
        readAnnouncements();
    }

    // The input sequence is rebuilt for every block, so an empty queue gives an empty sequence and
    // no message is seen twice. Every event is placed at frame 0. The queue is cleared afterwards.
    void writePendingMessages()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.feature);
        lv2_atom_forge_set_buffer (&forge, atomInput.bytes(), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& message : pending)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            // Object id 0 makes each message a blank object.
            lv2_atom_forge_object (&forge, &object, 0, message.isGet ? patchGet : patchSet);
            if (message.property != 0)
            {
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, message.property);
            }
            if (!message.isGet)
            {
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, message.value);
            }
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();
    }

    // Returns early if the plug-in left the Chunk header. Only patch:Set objects whose property is
    // a URID and that carry a value are kept. Announcements accumulate across blocks until
    // takeAnnouncements.
    void readAnnouncements()
    {
        const auto* out = atomOutput.sequence();
        if (out->atom.type != urids.map (LV2_ATOM__Sequence))
            return;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != atomObject)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != patchSet)
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
            if (property == nullptr || property->type != urids.map (LV2_ATOM__URID) || value == nullptr)
                continue;

            // A property URID that this map never issued unmaps to an empty URI.
            const auto uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            announcements.push_back ({ juce::String::fromUTF8 (uri.c_str()), numberIn (*value) });
        }
    }

    // A value as the plug-in may send it: a float, a double, an integer or a boolean.
    float numberIn (const LV2_Atom& value)
    {
        // An unrecognised value type, such as a string, is still announced, but as NaN. Booleans
        // become 1 or 0.
        if (value.type == urids.map (LV2_ATOM__Float))
            return reinterpret_cast<const LV2_Atom_Float&> (value).body;
        if (value.type == urids.map (LV2_ATOM__Double))
            return static_cast<float> (reinterpret_cast<const LV2_Atom_Double&> (value).body);
        if (value.type == urids.map (LV2_ATOM__Int))
            return static_cast<float> (reinterpret_cast<const LV2_Atom_Int&> (value).body);
        if (value.type == urids.map (LV2_ATOM__Bool))
            return reinterpret_cast<const LV2_Atom_Bool&> (value).body != 0 ? 1.0f : 0.0f;
        return std::numeric_limits<float>::quiet_NaN();
    }

    // Null when the plug-in does not offer the state extension.
    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    // Returns an empty list without the state interface. Entries appear in the order the plug-in
    // stores them. Keys and types are kept as URIs, so saved state does not depend on this
    // session's URID numbers. Each value's bytes are copied into a MemoryBlock.
    std::vector<StateEntry> saveState()
    {
        std::vector<StateEntry> state;
        const auto* interface = stateInterface();
        if (interface == nullptr)
            return state;

        // Bundles the session and the output list so the captureless store callback can reach them
        // through its handle.
        struct Saving
        {
            Session& session;
            std::vector<StateEntry>& state;
        } saving { *this, state };
        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                               uint32_t type, uint32_t) -> LV2_State_Status
        {
            auto& [self, entries] = *static_cast<Saving*> (handle);
            entries.push_back ({ juce::String::fromUTF8 (self.urids.unmap (key).c_str()),
                                 juce::String::fromUTF8 (self.urids.unmap (type).c_str()),
                                 juce::MemoryBlock (value, size) });
            return LV2_STATE_SUCCESS;
        };
        interface->save (lilv_instance_get_handle (instance), store, &saving, LV2_STATE_IS_POD, features.data());
        return state;
    }

    // retrieve searches linearly by key URI, and with duplicate keys the first entry wins. An
    // absent key yields null. Stored type URIs are mapped again, so a new type may get a fresh
    // URID. Returns false without the state interface or when the plug-in reports any status other
    // than success.
    bool restoreState (const std::vector<StateEntry>& state)
    {
        const auto* interface = stateInterface();
        if (interface == nullptr)
            return false;

        struct Restoring
        {
            Session& session;
            const std::vector<StateEntry>& state;
        } restoring { *this, state };
        const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags) -> const void*
        {
            auto& [self, entries] = *static_cast<Restoring*> (handle);
            const auto uri = juce::String::fromUTF8 (self.urids.unmap (key).c_str());
            for (const auto& entry : entries)
                if (entry.key == uri)
                {
                    *size = entry.value.getSize();
                    *type = self.urids.map (entry.type.toRawUTF8());
                    *flags = LV2_STATE_IS_POD;
                    // Points into the caller's vector, which outlives the restore call.
                    return entry.value.getData();
                }
            return nullptr;
        };
        return interface->restore (lilv_instance_get_handle (instance), retrieve, &restoring, 0, features.data()) ==
               LV2_STATE_SUCCESS;
    }

    // Declared first so the world exists before any member or the constructor body uses it.
    LilvWorld* const world = lilv_world_new();
    UridMap urids;
    const int blockLimit;
    // Declared after blockLimit so it copies an initialised value. It is an int32_t because the
    // option below gives its size as sizeof (int32_t) and points at it.
    const int32_t maxBlockLength = blockLimit;
    // The zero entry ends the option list. The pointer to maxBlockLength stays valid because a
    // Session, holding a mutex, cannot be copied or moved.
    const LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          urids.map (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    // Carries no data. It tells the plug-in that blocks never exceed maxBlockLength, which process
    // asserts.
    const LV2_Feature boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The null entry terminates the list that instantiate, save and restore receive.
    const std::array<const LV2_Feature*, 4> features { &mapFeature, &optionsFeature, &boundedBlockFeature,
                                                       nullptr };

    // Mapped while members are initialised, after urids exists, and cached for comparisons during
    // each block.
    const LV2_URID atomObject = urids.map (LV2_ATOM__Object);
    const LV2_URID patchGet = urids.map (LV2_PATCH__Get);
    const LV2_URID patchSet = urids.map (LV2_PATCH__Set);
    const LV2_URID patchProperty = urids.map (LV2_PATCH__property);
    const LV2_URID patchValue = urids.map (LV2_PATCH__value);

    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    AtomBuffer atomInput, atomOutput;
    std::vector<PatchMessage> pending;
    std::vector<Announcement> announcements;
    std::vector<float> controlValues;
    std::vector<uint32_t> audioInputs, audioOutputs;
    juce::StringArray unconnected;
};

// Never throws when loading fails; callers check isInstantiated.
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

// Requires an instance and at least as many channels as the larger of the input and output counts.
void Lv2PortHost::process (juce::AudioBuffer<float>& buffer)
{
    jassert (isInstantiated());
    jassert (buffer.getNumChannels() >= juce::jmax (getNumAudioInputs(), getNumAudioOutputs()));
    session->process (buffer);
}

void Lv2PortHost::processSilence (int numSamples)
{
    // The zeroed buffer still runs a block, so queued messages are delivered and announcements
    // collected. The output is discarded.
    juce::AudioBuffer<float> silence (juce::jmax (getNumAudioInputs(), getNumAudioOutputs()), numSamples);
    silence.clear();
    process (silence);
}

void Lv2PortHost::sendPatchGet (const juce::String& parameterUri)
{
    // An empty URI is queued with property 0, which asks for every parameter.
    session->pending.push_back (
        { true, parameterUri.isEmpty() ? 0 : session->urids.map (parameterUri.toRawUTF8()), 0.0f });
}

void Lv2PortHost::sendPatchSet (const juce::String& parameterUri, float value)
{
    session->pending.push_back ({ false, session->urids.map (parameterUri.toRawUTF8()), value });
}

std::vector<Lv2PortHost::Announcement> Lv2PortHost::takeAnnouncements()
{
    // Hands over the collected announcements and leaves the list empty, so each one is returned
    // only once.
    return std::exchange (session->announcements, {});
}

std::vector<Lv2PortHost::StateEntry> Lv2PortHost::saveState()
{
    return session->saveState();
}

bool Lv2PortHost::restoreState (const std::vector<StateEntry>& state)
{
    return session->restoreState (state);
}
} // namespace nimbra::test
