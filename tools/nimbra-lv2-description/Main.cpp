// nimbra-lv2-description: rewrites the parameters in an LV2 bundle's dsp.ttl, as the framework
// wrote them after linking, with what the parameter table says about each (see
// Lv2ParameterDescription). The framework writes every parameter as a float, and its switches
// and whole numbers as lists of values with port properties, so hosts draw switches as ramps.
//
//     nimbra-lv2-description BUNDLE/dsp.ttl
//
// The framework declares the parameters in host order, each as "plug:<name>" followed by
// "<tab>a lv2:Parameter ;" up to a statement ending in " ."; each is matched to the table's entry
// by its position and checked by its label. Rewriting a rewritten file changes nothing.

#include "Lv2ParameterDescription.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string parameterStart = "\ta lv2:Parameter ;";

std::string withoutTrailingSpace (const std::string& line)
{
    return line.substr (0, line.find_last_not_of (" \t\r") + 1);
}

// The framework ends a parameter's statements with " ." (after a value) or "] ." (after a list
// of labelled values); no line within them ends in a full stop.
bool endsStatements (const std::string& line)
{
    const auto trimmed = withoutTrailingSpace (line);
    return trimmed.size() >= 2 && trimmed.back() == '.' &&
           (trimmed[trimmed.size() - 2] == ' ' || trimmed[trimmed.size() - 2] == '\t' ||
            trimmed[trimmed.size() - 2] == ']');
}

std::string labelIn (const std::vector<std::string>& lines, size_t first, size_t last)
{
    const std::string key = "rdfs:label \"";
    for (auto i = first; i <= last; ++i)
        if (const auto at = lines[i].find (key); at != std::string::npos)
            return lines[i].substr (at + key.size(), lines[i].rfind ('"') - at - key.size());
    return {};
}

int fail (const std::string& message)
{
    std::cerr << "nimbra-lv2-description: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
        return fail ("usage: nimbra-lv2-description BUNDLE/dsp.ttl");
    const std::string path = argv[1];

    std::vector<std::string> lines;
    {
        std::ifstream in (path);
        if (!in)
            return fail ("cannot read " + path);
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
    }

    std::ostringstream out;
    size_t described = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        out << lines[i] << '\n';
        if (lines[i].rfind ("plug:", 0) != 0 || i + 1 >= lines.size() || lines[i + 1] != parameterStart)
            continue;

        auto last = i + 1;
        while (last < lines.size() && !endsStatements (lines[last]))
            ++last;
        if (last == lines.size())
            return fail ("the statements about " + lines[i] + " never end");
        if (described == ParameterTable::entries.size())
            return fail (path + " declares more parameters than the parameter table");

        const auto& entry = ParameterTable::entries[described++];
        if (const auto label = labelIn (lines, i + 1, last); label != entry.name)
            return fail (path + " declares \"" + label + "\" where the parameter table has \"" + entry.name + "\"");
        out << Lv2ParameterDescription::statementsFor (entry);
        i = last;
    }
    if (described != ParameterTable::entries.size())
        return fail (path + " declares " + std::to_string (described) + " parameters, the parameter table " +
                     std::to_string (ParameterTable::entries.size()));

    std::ofstream rewritten (path, std::ios::trunc);
    rewritten << out.str();
    rewritten.close();
    if (!rewritten)
        return fail ("cannot write " + path);
    return 0;
}
