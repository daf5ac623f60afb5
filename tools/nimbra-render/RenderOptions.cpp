#include "RenderOptions.h"

namespace
{
constexpr double maxSampleRate = 768000.0;
constexpr double minSampleRate = 8000.0;
constexpr double maxTailSeconds = 600.0;
constexpr double maxBpm = 999.0;

[[noreturn]] void fail (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

double numberFrom (const juce::String& option, const juce::String& text, double min, double max)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.-+eE"))
        fail (option + " needs a number, not '" + text + "'");
    const auto value = trimmed.getDoubleValue();
    if (!(value >= min && value <= max))
        fail (option + " must lie between " + juce::String (min) + " and " + juce::String (max));
    return value;
}

juce::File fileFrom (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& args)
        : arguments (args)
    {
    }

    bool atEnd() const { return index >= arguments.size(); }
    juce::String next() { return arguments[index++]; }

    juce::String valueFor (const juce::String& option)
    {
        if (atEnd())
            fail (option + " needs a value");
        return next();
    }

private:
    const juce::StringArray& arguments;
    int index = 0;
};
} // namespace

RenderOptions RenderOptions::parse (const juce::StringArray& arguments, const juce::File& defaultPlugin)
{
    RenderOptions options;
    options.plugin = defaultPlugin;
    ArgumentReader reader { arguments };

    while (!reader.atEnd())
    {
        const auto option = reader.next();
        if (option == "--plugin")
            options.plugin = fileFrom (reader.valueFor (option));
        else if (option == "--list-params")
            options.listParams = true;
        else if (option == "--demo")
            options.demo = true;
        else if (option == "--in")
            options.input = fileFrom (reader.valueFor (option));
        else if (option == "--out")
            options.output = fileFrom (reader.valueFor (option));
        else if (option == "--set")
        {
            const auto assignment = reader.valueFor (option);
            if (!assignment.containsChar ('='))
                fail ("--set takes ID=VALUE, not '" + assignment + "'");
            options.settings.push_back ({ assignment.upToLastOccurrenceOf ("=", false, false),
                                          assignment.fromLastOccurrenceOf ("=", false, false) });
        }
        else if (option == "--sample-rate")
            options.sampleRate = numberFrom (option, reader.valueFor (option), minSampleRate, maxSampleRate);
        else if (option == "--block")
        {
            const auto value = numberFrom (option, reader.valueFor (option), 1.0, maxBlockSize);
            if (value != std::floor (value))
                fail ("--block needs a whole number of samples");
            options.blockSize = static_cast<int> (value);
        }
        else if (option == "--bpm")
            options.bpm = numberFrom (option, reader.valueFor (option), 1.0, maxBpm);
        else if (option == "--tail")
            options.tailSeconds = numberFrom (option, reader.valueFor (option), 0.0, maxTailSeconds);
        else if (option == "--state")
            options.stateIn = fileFrom (reader.valueFor (option));
        else if (option == "--preset")
            options.preset = fileFrom (reader.valueFor (option));
        else if (option == "--save-state")
            options.stateOut = fileFrom (reader.valueFor (option));
        else
            fail ("unknown argument '" + option + "'");
    }

    if (options.listParams)
        return options;
    if (options.demo == options.input.has_value())
        fail ("give exactly one of --in IN.wav and --demo");
    if (!options.output.has_value())
        fail ("--out OUT.wav is required");
    return options;
}

juce::String RenderOptions::usage()
{
    return "usage: nimbra-render [--plugin PATH.vst3] (--in IN.wav | --demo) --out OUT.wav [--set "
           "ID=VALUE]...\n"
           "                     [--sample-rate HZ] [--block N] [--bpm BPM] [--tail SECONDS]\n"
           "                     [--state FILE] [--preset FILE.flavor] [--save-state FILE]\n"
           "       nimbra-render [--plugin PATH.vst3] --list-params\n";
}
