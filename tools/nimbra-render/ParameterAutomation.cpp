/*
 * Turns each --automate setting into a parameter entry and a list of strictly increasing
 * time/value points, and evaluates that curve at any time. parse splits the comma-separated points
 * and validates each value through ParameterText. resolve runs parse over every setting, then
 * rejects duplicates and clashes with --set. valueAt and normalisedAt are the queries made per
 * block.
 */
#include "ParameterAutomation.h"

#include "ParameterText.h"
#include "StrictNumber.h"
#include "ToolError.h"

#include <algorithm>

namespace
{
const juce::String option { "--automate" };

[[noreturn]] void badInput (const juce::String& message)
{
    throw ToolError { ToolError::badInput, option + ": " + message };
}
} // namespace

ParameterAutomation::ParameterAutomation (const ParameterTable::Entry& parameter, std::vector<Point> values)
    : entry (&parameter)
    , points (std::move (values))
{
}

ParameterAutomation ParameterAutomation::parse (const RenderOptions::Setting& automation)
{
    // entryFor throws for an unknown ID, so an unknown parameter fails before any of its points
    // are read.
    const auto& parameter = ParameterText::entryFor (automation.parameterId, option);
    const auto id = juce::String (parameter.id);

    std::vector<Point> points;
    for (const auto& pointText : juce::StringArray::fromTokens (automation.valueText, ",", {}))
    {
        // Each point is split at its first colon; everything after that colon goes to valueFrom as
        // the value text.
        if (!pointText.containsChar (':'))
            badInput (id + " takes points TIME:VALUE, not '" + pointText.trim() + "'");
        const auto timeText = pointText.upToFirstOccurrenceOf (":", false, false);
        const auto seconds = strictNumber (timeText);
        if (!seconds.has_value())
            badInput ("'" + timeText.trim() + "' is not a time in seconds (" + id + ")");
        if (*seconds < 0.0)
            badInput (id + " has a negative time, " + timeText.trim());
        // Strictly increasing times keep the interpolation span in valueAt nonzero; equal times
        // would divide by zero.
        if (!points.empty() && *seconds <= points.back().seconds)
            badInput (id + "'s times must increase: " + timeText.trim() + " follows " +
                      juce::String (points.back().seconds));

        const auto value =
            ParameterText::valueFrom (parameter, pointText.fromFirstOccurrenceOf (":", false, false), option);
        points.push_back ({ *seconds, value });
    }
    // A value text with no points is refused here.
    if (points.empty())
        badInput (id + " needs at least one point TIME:VALUE");
    return { parameter, std::move (points) };
}

std::vector<ParameterAutomation>
ParameterAutomation::resolve (const std::vector<RenderOptions::Setting>& automations,
                              const std::vector<RenderOptions::Setting>& settings)
{
    std::vector<ParameterAutomation> resolved;
    for (const auto& automation : automations)
    {
        auto parsed = parse (automation);
        // Duplicates are found by comparing entry addresses rather than the ID text.
        const auto* entry = &parsed.getEntry();
        const auto sameEntry = [entry] (const ParameterAutomation& other)
        { return &other.getEntry() == entry; };
        if (std::any_of (resolved.begin(), resolved.end(), sameEntry))
            badInput (juce::String (entry->id) +
                      " is automated twice; give all its points in one --automate");
        // A --set with an unknown ID does not fail here: find returns nullptr, which never equals
        // entry.
        for (const auto& setting : settings)
            if (ParameterTable::find (setting.parameterId.toStdString()) == entry)
                badInput (juce::String (entry->id) + " is given to both --set and --automate");
        resolved.push_back (std::move (parsed));
    }
    return resolved;
}

float ParameterAutomation::valueAt (double seconds) const
{
    // next is the first point strictly after the time, so a time equal to a point's time takes
    // that point as before.
    const auto next = std::find_if (points.begin(), points.end(),
                                    [seconds] (const Point& point) { return point.seconds > seconds; });
    // Before the first point, that point's value is held.
    if (next == points.begin())
        return points.front().value;
    const auto& before = *std::prev (next);
    // After the last point, its value is held; a switch also holds each point's value until the
    // next point instead of interpolating.
    if (next == points.end() || entry->kind == ParameterTable::Kind::boolean)
        return before.value;

    // Points at 1 s = 0 and 3 s = 10, queried at 1.5 s, give share 0.25 and value 2.5, which a
    // whole-number parameter rounds to 3.
    const auto share = (seconds - before.seconds) / (next->seconds - before.seconds);
    const auto value = static_cast<float> (static_cast<double> (before.value) +
                                           share * static_cast<double> (next->value - before.value));
    return entry->kind == ParameterTable::Kind::integer ? std::round (value) : value;
}

float ParameterAutomation::normalisedAt (double seconds) const
{
    // Maps the plain value into 0..1 through the parameter's own range and skew, the normalised
    // form in which plug-in parameters take values.
    return ParameterText::rangeOf (*entry).convertTo0to1 (valueAt (seconds));
}
