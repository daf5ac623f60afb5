// nimbra-render: renders audio offline through a Nimbra VST3 bundle, hosted as a DAW would.

#include "BatchRender.h"
#include "BufferSource.h"
#include "DemoPhrase.h"
#include "Interruption.h"
#include "OutputChecks.h"
#include "PluginBundle.h"
#include "RenderJob.h"
#include "SoundFileReader.h"

#include "plugin/GrainSeed.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
// Used for the synthesised phrase when the options give no sample rate.
constexpr double demoSampleRate = 48000.0;

// The plug-in reads the seed as an instance is created. Without --seed the variable goes, so
// that a value left in the environment cannot make renders repeat. The framework can read the
// environment but not write it, hence the C runtime.
void useGrainSeed (std::optional<std::uint32_t> seed)
{
    // Without a seed the value is an empty string, which on Windows makes _putenv_s remove the
    // variable.
    const auto value = seed.has_value() ? juce::String (*seed) : juce::String();
#if JUCE_WINDOWS
    _putenv_s (nimbra::grainSeedVariable, value.toRawUTF8());
#else
    if (seed.has_value())
        setenv (nimbra::grainSeedVariable, value.toRawUTF8(), 1);
    else
        unsetenv (nimbra::grainSeedVariable);
#endif
}

// Runs before the input is opened, so that a refused output costs no reading.
void checkOutputs (const RenderOptions& options, const juce::Array<juce::File>& inputs)
{
    // Requires options.output to be set; the state file, when asked for, is also checked against
    // the output and the inputs.
    OutputChecks::checkOutput (*options.output, inputs);
    if (options.stateOut.has_value())
        OutputChecks::checkStateFile (*options.stateOut, *options.output, inputs);
}

int renderOne (const RenderJob& job, RenderSource& source, const juce::File& output)
{
    // This always returns 0, because a failure in job.run propagates to main as an exception.
    const auto summary = job.run (source, output);
    std::cout << "Rendered " << juce::String (summary.seconds, 2) << " s to " << output.getFullPathName()
              << " | " << summary.describeLevels() << std::endl;
    return 0;
}

int run (const RenderOptions& options)
{
    // The seed is set first, before anything below can create a plug-in instance.
    useGrainSeed (options.seed);
    // Without an explicit plug-in path, PluginBundle::find decides which bundle is used.
    const auto plugin = options.plugin.has_value() ? *options.plugin : PluginBundle::find();
    const RenderJob job { options, plugin };
    std::cerr << "Plug-in: " << plugin.getFullPathName() << std::endl;

    // Listing parameters needs no input or output, so it returns before any output check.
    if (options.listParams)
    {
        job.listParameters (std::cout);
        return 0;
    }

    if (options.demo)
    {
        const auto rate = options.sampleRate.value_or (demoSampleRate);
        // The demo has no input files, so only the output and the state file are checked.
        checkOutputs (options, {});
        BufferSource demo { DemoPhrase::render (rate), rate };
        return renderOne (job, demo, *options.output);
    }

    // In batch mode, outputs are checked file by file inside BatchRender rather than here.
    if (options.outputFolder.has_value())
        return BatchRender::run (job, BatchRender::collectInputs (options.inputs), *options.outputFolder,
                                 std::cout);

    // Single-file mode uses only the first input.
    const auto& input = options.inputs.getReference (0);
    if (input.isDirectory())
        throw ToolError { ToolError::badInput,
                          input.getFullPathName() + " is a folder: render it with --out-dir DIR" };
    checkOutputs (options, options.inputs);
    SoundFileReader reader { input };
    return renderOne (job, reader, *options.output);
}
} // namespace

int main (int argc, char* argv[])
{
    // Signals are caught before the framework starts, so an early Ctrl-C still ends the tool
    // through the watchdog with the signal's exit code.
    Interruption::catchSignals();
    // Initialises the framework for the rest of main; it is torn down after run returns or throws.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Help is handled before parsing, so it prints even when other arguments would be refused.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    RenderOptions options;
    try
    {
        options = RenderOptions::parse (arguments);
    }
    catch (const ToolError& error)
    {
        // A parsing error prints the usage text after the message, unlike errors from the render
        // itself.
        std::cerr << "nimbra-render: " << error.message << "\n" << RenderOptions::usage();
        return error.exitCode;
    }

    try
    {
        return run (options);
    }
    catch (const ToolError& error)
    {
        std::cerr << "nimbra-render: " << error.message << std::endl;
        return error.exitCode;
    }
    catch (const std::exception& error)
    {
        // Any other standard exception maps to the generic failure code.
        std::cerr << "nimbra-render: " << error.what() << std::endl;
        return ToolError::failure;
    }
}
