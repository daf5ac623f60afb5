#include "Lv2ParameterDescription.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace Lv2ParameterDescription
{
namespace
{
    namespace id = ParameterIds;

    enum class Unit
    {
        none,
        decibels,
        hertz,
        seconds,
        semitones
    };

    // What the table's kinds and ranges do not say: the unit, whether the values are better
    // spread logarithmically, and labels for values that stand for something else.
    struct Hint
    {
        const char* id;
        Unit unit;
        bool logarithmic;
        bool noteDivisionLabels;
    };

    constexpr std::array hints {
        Hint { id::pitch, Unit::semitones, false, false },
        Hint { id::delay, Unit::seconds, false, false },
        Hint { id::delayBpm, Unit::none, false, true },
        Hint { id::hiPassFreq, Unit::hertz, true, false },
        Hint { id::loPassFreq, Unit::hertz, true, false },
        Hint { id::inputGain, Unit::decibels, false, false },
        Hint { id::outputGain, Unit::decibels, false, false },
    };

    // Compares names rather than find()'s result with a null pointer: under the sanitizers GCC
    // does not fold an array element's address against null, so that check would not compile.
    consteval bool everyHintNamesAParameter()
    {
        return std::all_of (hints.begin(), hints.end(),
                            [] (const Hint& hint)
                            {
                                return std::any_of (ParameterTable::entries.begin(),
                                                    ParameterTable::entries.end(),
                                                    [&hint] (const ParameterTable::Entry& entry)
                                                    { return std::string_view (hint.id) == entry.id; });
                            });
    }
    static_assert (everyHintNamesAParameter());

    const Hint* hintFor (std::string_view parameterId)
    {
        const auto it = std::find_if (hints.begin(), hints.end(),
                                      [parameterId] (const Hint& hint) { return parameterId == hint.id; });
        return it != hints.end() ? &*it : nullptr;
    }

    const char* unitName (Unit unit)
    {
        switch (unit)
        {
            case Unit::decibels:
                return "units:db";
            case Unit::hertz:
                return "units:hz";
            case Unit::seconds:
                return "units:s";
            case Unit::semitones:
                return "units:semitone12TET";
            case Unit::none:
                break;
        }
        return nullptr;
    }

    // The shortest text that reads back as the same single-precision value; a whole number keeps
    // a decimal point, so that the literal is a decimal like the range it belongs to.
    std::string decimal (float value)
    {
        std::array<char, 32> text {};
        const auto result = std::to_chars (text.data(), text.data() + text.size(), value);
        std::string written (text.data(), result.ptr);
        if (written.find_first_of (".e") == std::string::npos)
            written += ".0";
        return written;
    }

    std::string whole (float value)
    {
        return std::to_string (static_cast<long> (value));
    }

    const char* rangeOf (ParameterTable::Kind kind)
    {
        switch (kind)
        {
            case ParameterTable::Kind::boolean:
                return "atom:Bool";
            case ParameterTable::Kind::integer:
                return "atom:Int";
            case ParameterTable::Kind::floating:
                break;
        }
        return "atom:Float";
    }

    std::string quoted (std::string_view text)
    {
        std::string result { '"' };
        for (const auto c : text)
        {
            if (c == '"' || c == '\\')
                result += '\\';
            result += c;
        }
        return result + '"';
    }
} // namespace

std::string statementsFor (const ParameterTable::Entry& entry)
{
    const auto isFloat = entry.kind == ParameterTable::Kind::floating;
    const auto number = [isFloat] (float value) { return isFloat ? decimal (value) : whole (value); };

    std::vector<std::string> statements {
        "a lv2:Parameter",
        "rdfs:label " + quoted (entry.name),
        std::string ("rdfs:range ") + rangeOf (entry.kind),
        "lv2:default " + number (entry.defaultValue),
        "lv2:minimum " + number (entry.min),
        "lv2:maximum " + number (entry.max),
    };

    if (const auto* hint = hintFor (entry.id))
    {
        if (const auto* unit = unitName (hint->unit))
            statements.push_back (std::string ("units:unit ") + unit);
        // LV2 knows these two only as port properties; hosts that read them read them from
        // parameters too.
        if (hint->logarithmic)
            statements.push_back ("lv2:portProperty pprop:logarithmic");
        if (hint->noteDivisionLabels)
        {
            statements.push_back ("lv2:portProperty lv2:enumeration");
            std::string points = "lv2:scalePoint";
            for (size_t index = 0; index < NoteDivisions::table.size(); ++index)
                points += std::string (index == 0 ? "\n\t\t" : " ,\n\t\t") + "[ rdfs:label " +
                          quoted (NoteDivisions::table[index].text) + " ; rdf:value " + std::to_string (index) + " ]";
            statements.push_back (points);
        }
    }

    std::string text;
    for (size_t i = 0; i < statements.size(); ++i)
        text += "\t" + statements[i] + (i + 1 < statements.size() ? " ;\n" : " .\n");
    return text;
}
} // namespace Lv2ParameterDescription
