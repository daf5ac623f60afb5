#pragma once

#include "parameters/ParameterTable.h"

#include <string>

// How an LV2 host is told what each parameter is, in the terms hosts read for patch parameters:
// its value type (a switch is a boolean, a whole number an integer), its range and default, its
// unit, a logarithmic scale and labelled values where they apply. Everything follows from the
// parameter table, so a parameter added there is described with no change here.
namespace Lv2ParameterDescription
{
// The Turtle statements about one parameter, after its subject: "\ta lv2:Parameter ;" to the
// closing " .", one statement a line, with the prefixes of the framework's dsp.ttl.
std::string statementsFor (const ParameterTable::Entry& entry);
} // namespace Lv2ParameterDescription
