/*
 * Turns the command-line arguments into RenderOptions in one pass, then checks how the chosen
 * options combine. ArgumentReader walks the arguments by index: each option either sets a flag or
 * takes the next argument as its value, and --in also takes every following argument that does not
 * start with "--". Numbers go through a strict parse and a range check from RenderLimits, and
 * paths are resolved against the working directory. Any problem throws ToolError as bad input.
 * usage builds the help text from the same limits and from the output formats.
 */
#include "RenderOptions.h"

#include "OutputFormat.h"
#include "PluginBundle.h"
#include "RenderLimits.h"
#include "StrictNumber.h"

#include "plugin/GrainSeed.h"

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

// The check is written negated so that a NaN, which fails both comparisons, is refused too.
double numberFrom (const juce::String& option, const juce::String& text, double min, double max)
{
    const auto value = strictNumber (text);
    if (!value.has_value())
        fail (option + " needs a number, not '" + text + "'");
    if (!(*value >= min && *value <= max))
        fail (option + " must lie between " + juce::String (min) + " and " + juce::String (max));
    return *value;
}

juce::File fileFrom (const juce::String& path)
{
    // Relative paths are taken from the working directory; getChildFile keeps an absolute path as
    // it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "ID=..." split at its last '=': IDs hold none, but may hold spaces.
RenderOptions::Setting assignmentFrom (const juce::String& option, const juce::String& text, const char* form)
{
    if (!text.containsChar ('='))
        fail (option + " takes " + form + ", not '" + text + "'");
    // With the form ID=VALUE, 'Some Id=0.5' gives the ID 'Some Id' and the value '0.5'; for
    // --automate, 'X=0:1,2:3' gives 'X' and '0:1,2:3', whose colons are left to later parsing.
    return { text.upToLastOccurrenceOf ("=", false, false), text.fromLastOccurrenceOf ("=", false, false) };
}

bool isOption (const juce::String& argument)
{
    // Only the two-dash prefix marks an option; a single dash, as in a negative number, counts as
    // a value.
    return argument.startsWith ("--");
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
    // An argument starting with "--" ends a value list, so a file name of that form can only come
    // as the first value after --in.
    bool nextIsValue() const { return !atEnd() && !isOption (arguments[index]); }

    // This takes the next argument whatever it is, so '--out --demo' names a file '--demo' rather
    // than failing.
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

void checkCombinations (const RenderOptions& options)
{
    // This is checked before the early return, so it holds for --list-params too.
    if (options.keepMix && !options.preset.has_value())
        fail ("--keep-mix keeps Dry-Wet through a preset: give --preset FILE");
    // A listing renders nothing, so none of the input and output rules below apply to it.
    if (options.listParams)
        return;
    // The test is true when both or neither are given: --demo together with --in fails, and so
    // does giving neither.
    if (options.demo == !options.inputs.isEmpty())
        fail ("give exactly one of --in IN... and --demo");
    if (options.output.has_value() == options.outputFolder.has_value())
        fail ("give exactly one of --out OUT and --out-dir DIR");
    if (options.demo && options.outputFolder.has_value())
        fail ("--demo renders one file: use --out OUT");
    // This counts --in arguments, not the files a folder holds.
    if (options.inputs.size() > 1 && options.output.has_value())
        fail ("several inputs render into a folder: use --out-dir DIR");
    if (options.stateOut.has_value() && options.outputFolder.has_value())
        fail ("--save-state saves the state of a single render: use --out OUT");
}
} // namespace

RenderOptions RenderOptions::parse (const juce::StringArray& arguments)
{
    RenderOptions options;
    ArgumentReader reader { arguments };

    while (!reader.atEnd())
    {
        const auto option = reader.next();
        // Options may come in any order; a repeated single-valued option keeps its last value,
        // while --in, --set and --automate add to lists, and any argument not matched is refused
        // by name.
        if (option == "--plugin")
            options.plugin = fileFrom (reader.valueFor (option));
        else if (option == "--list-params")
            options.listParams = true;
        else if (option == "--demo")
            options.demo = true;
        else if (option == "--in")
        {
            // The first value is required even if it starts with "--"; later values stop at the
            // next option.
            options.inputs.add (fileFrom (reader.valueFor (option)));
            while (reader.nextIsValue())
                options.inputs.add (fileFrom (reader.next()));
        }
        else if (option == "--out")
            options.output = fileFrom (reader.valueFor (option));
        else if (option == "--out-dir")
            options.outputFolder = fileFrom (reader.valueFor (option));
        else if (option == "--set")
            options.settings.push_back (assignmentFrom (option, reader.valueFor (option), "ID=VALUE"));
        else if (option == "--automate")
            options.automations.push_back (
                assignmentFrom (option, reader.valueFor (option), "ID=TIME:VALUE[,TIME:VALUE...]"));
        else if (option == "--sample-rate")
        {
            // A value such as 44100.5 passes the range check and is then refused by the
            // whole-number test after it.
            options.sampleRate = numberFrom (option, reader.valueFor (option), RenderLimits::minSampleRate,
                                             RenderLimits::maxSampleRate);
            // Files store whole-number rates; a fraction would render at one rate and label another.
            if (*options.sampleRate != std::floor (*options.sampleRate))
                fail ("--sample-rate needs a whole number of hertz");
        }
        else if (option == "--block")
        {
            // The range keeps the value within int, so the cast below is exact once the value is
            // whole; 256 is taken, while 256.5 and 0 are refused.
            const auto value = numberFrom (option, reader.valueFor (option), 1.0, RenderLimits::maxBlockSize);
            if (value != std::floor (value))
                fail ("--block needs a whole number of samples");
            options.blockSize = static_cast<int> (value);
        }
        else if (option == "--bpm")
            options.bpm =
                numberFrom (option, reader.valueFor (option), RenderLimits::minBpm, RenderLimits::maxBpm);
        else if (option == "--tail")
            options.tailSeconds =
                numberFrom (option, reader.valueFor (option), 0.0, RenderLimits::maxTailSeconds);
        else if (option == "--state")
            options.stateIn = fileFrom (reader.valueFor (option));
        else if (option == "--preset")
            options.preset = fileFrom (reader.valueFor (option));
        else if (option == "--keep-mix")
            options.keepMix = true;
        else if (option == "--save-state")
            options.stateOut = fileFrom (reader.valueFor (option));
        else if (option == "--seed")
        {
            const auto text = reader.valueFor (option);
            // Surrounding whitespace is trimmed before parsing, but the error quotes the text as
            // given.
            options.seed = nimbra::parseGrainSeed (text.trim());
            if (!options.seed.has_value())
                fail ("--seed takes a whole number from 0 to 4294967295, not '" + text + "'");
        }
        else
            fail ("unknown argument '" + option + "'");
    }

    // Combinations are checked only once every argument is read, so the order of options on the
    // line does not matter.
    checkCombinations (options);
    return options;
}

// The limits and the default bundle name come from the same constants the parser and PluginBundle
// use, so the help text follows them when they change.
juce::String RenderOptions::usage()
{
    using namespace RenderLimits;
    juce::String text;
    text << "usage: nimbra-render [--plugin PATH.vst3] (--in IN | --demo) --out OUT [options]\n"
         << "       nimbra-render [--plugin PATH.vst3] --in IN... --out-dir DIR [options]\n"
         << "       nimbra-render [--plugin PATH.vst3] [--state FILE] [--preset FILE.flavor [--keep-mix]] "
            "[--set ID=VALUE]... [--automate ID=T:V,...]... --list-params\n"
         << "options:\n"
         << "  --in IN...          files, or folders (every audio file directly inside); several need "
            "--out-dir\n"
         << "  --demo              a short synthesised stereo phrase instead of --in\n"
         << "  --out OUT           the file to write; its extension picks the format (below)\n"
         << "  --out-dir DIR       one file per input, named after it (extensions this tool cannot write "
            "become "
            ".wav)\n"
         << "  --plugin PATH.vst3  default: " << PluginBundle::bundleName()
         << " beside this tool, then in the VST3 folders hosts scan (~/.vst3 first)\n"
         << "  --set ID=VALUE      a parameter in its own units (IDs, ranges and units: --list-params)\n"
         << "  --automate ID=T:V[,T:V...]\n"
         << "                      a parameter's values (as --set takes them) at times T in seconds, linear\n"
         << "                      between them, held before the first and after the last; handed over at\n"
         << "                      each block's start, as a host does. One per parameter, not also in --set\n"
         << "  --preset FILE       a .flavor preset, applied after --state and before --set, as the plug-in "
            "loads\n"
         << "                      one: what the preset does not set stays, and so does Freeze\n"
         << "  --keep-mix          the preset leaves Dry-Wet as it was (the plug-in's mix lock)\n"
         << "  --state FILE        a state saved with --save-state (or the plug-in's own state blob)\n"
         << "  --save-state FILE   the plug-in's state after the render (single renders only)\n"
         << "  --sample-rate HZ    render at this rate, " << minSampleRate << " to " << maxSampleRate
         << " (default: the input's)\n"
         << "  --block N           samples per block, 1 to " << maxBlockSize << " (default "
         << defaultBlockSize << "); blocks longer than a grain thin the grains out\n"
         << "  --bpm BPM           host tempo, " << minBpm << " to " << maxBpm << " (default " << defaultBpm
         << ")\n"
         << "  --tail SECONDS      silence appended so echoes ring out, 0 to " << maxTailSeconds
         << " (default " << defaultTailSeconds << ")\n"
         << "  --seed N            reproducible grains, 0 to 4294967295: the same command and seed give the "
            "same\n"
         << "                      audio, and the same bytes but for a header field of RF64 and Ogg files\n"
         << "  --list-params       the parameters, their ranges and units, and the values this command line\n"
         << "                      would start the render with\n"
         << "input: WAV, W64, RF64, AIFF, FLAC, Ogg Vorbis/Opus; mono or stereo; " << minSampleRate << " to "
         << maxSampleRate << " Hz\n"
         << "output format by the extension of OUT:\n"
         << OutputFormat::describeAll()
         << "exit codes: 0 done, 1 failed while rendering or writing, 2 refused the command line or an "
            "input,\n"
         << "            130 interrupted (Ctrl-C), 143 stopped (SIGTERM); an output is replaced only by a "
            "complete\n"
         << "            render\n";
    return text;
}
