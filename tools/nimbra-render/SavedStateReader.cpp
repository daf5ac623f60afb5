/*
 * Sorts incoming bytes into three kinds: the plug-in's own state, a host's wrapper that holds that
 * state as base64 text in IComponent, or a preset. Only the first two can give a state, and only
 * once each parameter value that is present has been checked to be a finite number. Every refusal
 * is worded to follow the file's name.
 */
#include "SavedStateReader.h"

#include "StrictNumber.h"

#include "ql/audio/StateIds.h"
#include "ql/xml/ExactName.h"
#include "ql/xml/XmlReader.h"

namespace
{
namespace ids = ql::StateIds;
using ql::xml::ExactName;
using ql::xml::XmlReader;

// A reading with no state; wrappedByHost stays false because nothing was accepted.
SavedStateReader::Reading refusal (const juce::String& problem)
{
    return { nullptr, false, problem };
}

// Both callers check that a Parameters child exists before calling, so the dereference here never
// meets a null child.
SavedStateReader::Reading checked (std::unique_ptr<juce::XmlElement> state, bool wrappedByHost)
{
    if (const auto problem = SavedStateReader::problemWithValues (*ExactName::child (*state, ids::parameters.toString()));
        problem.isNotEmpty())
        return refusal (problem);
    return { std::move (state), wrappedByHost, {} };
}

bool isState (const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml != nullptr && ExactName::matches (*xml, ids::state.toString());
}
} // namespace

juce::String SavedStateReader::problemWithValues (const juce::XmlElement& parameters)
{
    for (const auto* param : ExactName::children (parameters, ids::param.toString()))
        if (param->hasAttribute (ids::paramValue.toString()) &&
            !strictNumber (param->getStringAttribute (ids::paramValue.toString())).has_value())
            return "gives " + param->getStringAttribute (ids::paramId.toString()).quoted() + " the value " +
                   param->getStringAttribute (ids::paramValue.toString()).quoted() +
                   ", which is not a finite number";
    return {};
}

SavedStateReader::Reading SavedStateReader::read (const void* data, std::size_t numBytes)
{
    // The plug-in's own blob, as a host other than this tool may have stored it.
    if (auto state = XmlReader::parseBinary (data, numBytes, pluginStateLimits); isState (state))
    {
        if (ExactName::child (*state, ids::parameters.toString()) == nullptr)
            return refusal ("is a Nimbra state without parameters; there is nothing in it to restore");
        return checked (std::move (state), false);
    }

    // Bytes that are not a plug-in state are tried next as a host wrapper, whose limits allow text
    // content.
    const auto host = XmlReader::parseBinary (data, numBytes, hostStateLimits);
    if (host == nullptr || !ExactName::matches (*host, SavedStateReader::hostStateTag))
    {
        // This parse serves only to word the refusal: a root named Parameters shows that a preset
        // was handed to --state.
        if (const auto text = XmlReader::parse (data, numBytes);
            text != nullptr && ExactName::matches (*text, ids::parameters.toString()))
            return refusal ("is a preset, not a saved state; load it with --preset");
        return refusal ("is not a saved Nimbra state");
    }

    const auto* component = ExactName::child (*host, SavedStateReader::componentTag);
    const auto encoded = component != nullptr ? component->getAllSubText() : juce::String();
    juce::MemoryBlock blob;
    // A missing IComponent child leaves the text empty, and that text goes through the same
    // plausibility and decoding checks as any other.
    if (!XmlReader::isPlausibleEncoding (encoded) || !blob.fromBase64Encoding (encoded))
        return refusal ("is not a saved Nimbra state");

    // The decoded blob is parsed within the plug-in's own limits, just as an unwrapped state is.
    auto state = XmlReader::parseBinary (blob.getData(), blob.getSize(), pluginStateLimits);
    if (!isState (state) || ExactName::child (*state, ids::parameters.toString()) == nullptr)
        return refusal ("holds the state of another plug-in, or a damaged one; a Nimbra instance cannot restore it");
    return checked (std::move (state), true);
}
