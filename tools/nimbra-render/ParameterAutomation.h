#pragma once

#include "RenderOptions.h"
#include "parameters/ParameterTable.h"

#include <vector>

// One parameter's automation from the command line (--automate ID=T:V[,T:V...]): values in the
// parameter's own units at times in seconds, linear between the points, held before the first
// and after the last. A whole-number parameter takes the nearest whole number, a switch keeps
// each point's value until the next point. The renderer hands the value over at every block's
// start, as a host hands over its automation.
class ParameterAutomation
{
public:
    struct Point
    {
        double seconds;
        float value;
    };

    // Every --automate of a command line. Throws ToolError (exit code 2) for an unknown ID, times
    // that are negative, not numbers or not increasing, values that are not numbers or outside
    // the range, and an ID automated twice or also given to --set.
    static std::vector<ParameterAutomation> resolve (const std::vector<RenderOptions::Setting>& automations,
                                                     const std::vector<RenderOptions::Setting>& settings);

    const ParameterTable::Entry& getEntry() const noexcept { return *entry; }
    const std::vector<Point>& getPoints() const noexcept { return points; }

    float valueAt (double seconds) const;
    float normalisedAt (double seconds) const;

private:
    ParameterAutomation (const ParameterTable::Entry& parameter, std::vector<Point> values);
    static ParameterAutomation parse (const RenderOptions::Setting& automation);

    const ParameterTable::Entry* entry;
    std::vector<Point> points;
};
