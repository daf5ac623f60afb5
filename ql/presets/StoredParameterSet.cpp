/*
 * Turns a stored parameter set from an XML element of PARAM children into id and value pairs, and
 * back. read gives up on the first child that breaks a rule, so a caller gets every value or none.
 * write produces the same element shape from a list. finiteFloat is the strict text-to-float check
 * that read relies on.
 */
#include "ql/presets/StoredParameterSet.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace ql
{
namespace
{
    const juce::String paramTag { "PARAM" };
    const juce::String idAttribute { "id" };
    const juce::String valueAttribute { "value" };

    std::optional<float> finiteFloat (const juce::String& text)
    {
        // Trimmed because from_chars does not skip white space. A missing attribute gives empty
        // text, which is rejected.
        const auto utf8 = text.trim().toStdString();
        double value = 0.0;
        const auto* end = utf8.data() + utf8.size();
        const auto [last, error] = std::from_chars (utf8.data(), end, value);
        // last != end rejects trailing text such as "0.5dB". from_chars reads "inf" and "nan",
        // which isfinite then rejects. The range test rejects values that are finite as double but
        // overflow float, such as "1e39".
        if (utf8.empty() || error != std::errc() || last != end || !std::isfinite (value) ||
            std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
            return std::nullopt;
        return static_cast<float> (value);
    }
} // namespace

std::optional<std::vector<StoredParameterSet::Value>> StoredParameterSet::read (const juce::XmlElement& set)
{
    std::vector<Value> values;
    std::set<juce::String> ids;
    for (const auto* child : set.getChildIterator())
    {
        // Compared exactly: the framework's own comparison ignores case (and asserts when only
        // the case differs).
        if (child->isTextElement() || child->getTagName() != paramTag || !child->hasAttribute (idAttribute))
            return std::nullopt;
        const auto id = child->getStringAttribute (idAttribute);
        const auto value = finiteFloat (child->getStringAttribute (valueAttribute));
        // insert returns false for an id already seen, so a duplicate rejects the whole set.
        if (id.isEmpty() || !value.has_value() || !ids.insert (id).second)
            return std::nullopt;
        values.push_back ({ id, *value });
    }
    return values;
}

std::unique_ptr<juce::XmlElement> StoredParameterSet::write (const std::vector<Value>& values,
                                                             const juce::String& tagName)
{
    auto set = std::make_unique<juce::XmlElement> (tagName);
    for (const auto& [id, value] : values)
    {
        auto* param = set->createNewChildElement (paramTag);
        param->setAttribute (idAttribute, id);
        // The float is widened to double for setAttribute.
        param->setAttribute (valueAttribute, static_cast<double> (value));
    }
    return set;
}
} // namespace ql
