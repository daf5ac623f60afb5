// nimbra-render: renders audio offline through a Nimbra VST3 bundle, hosted as a DAW would.

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "PluginRenderer.h"
#include "PresetState.h"
#include "RenderOptions.h"
#include "SavedState.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;
constexpr float silenceDb = -200.0f;

juce::File defaultPluginBundle()
{
    auto file = juce::File (NIMBRA_BUILT_PLUGIN);
    while (file != file.getParentDirectory() && !file.hasFileExtension ("vst3"))
        file = file.getParentDirectory();
    return file;
}

float rmsOf (const juce::AudioBuffer<float>& audio)
{
    double sumOfSquares = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto rms = static_cast<double> (audio.getRMSLevel (c, 0, audio.getNumSamples()));
        sumOfSquares += rms * rms;
    }
    return static_cast<float> (std::sqrt (sumOfSquares / juce::jmax (1, audio.getNumChannels())));
}

void printSummary (const juce::File& output, const AudioFiles::Audio& audio, double secondsTaken)
{
    const auto seconds = audio.buffer.getNumSamples() / audio.sampleRate;
    const auto peak = juce::Decibels::gainToDecibels (
        audio.buffer.getMagnitude (0, audio.buffer.getNumSamples()), silenceDb);
    const auto rms = juce::Decibels::gainToDecibels (rmsOf (audio.buffer), silenceDb);
    const auto speed = secondsTaken > 0.0 ? seconds / secondsTaken : 0.0;
    std::cout << "Rendered " << juce::String (seconds, 2) << " s to " << output.getFullPathName()
              << " | peak " << juce::String (peak, 1) << " dBFS | RMS " << juce::String (rms, 1) << " dBFS | "
              << juce::String (speed, 1) << "x real time" << std::endl;
}

int run (const juce::StringArray& arguments)
{
    const auto options = RenderOptions::parse (arguments, defaultPluginBundle());
    if (options.listParams)
    {
        const PluginRenderer renderer { options.plugin };
        renderer.listParameters (std::cout);
        return 0;
    }

    // Everything the user typed is checked before the plug-in runs or a file is written.
    const auto values = PluginRenderer::resolve (options.settings);
    const auto state =
        options.stateIn.has_value() ? std::optional (SavedState::read (*options.stateIn)) : std::nullopt;
    const auto preset = options.preset.has_value()
                            ? std::optional (PresetState::hostStateFor (*options.preset))
                            : std::nullopt;
    auto input = options.demo
                     ? AudioFiles::Audio { DemoPhrase::render (options.sampleRate.value_or (demoSampleRate)),
                                           options.sampleRate.value_or (demoSampleRate) }
                     : AudioFiles::read (*options.input);
    if (options.sampleRate.has_value())
        input = AudioFiles::resample (input, *options.sampleRate);
    AudioFiles::appendSilence (input, options.tailSeconds);

    PluginRenderer renderer { options.plugin };
    if (state.has_value())
        renderer.restoreState (*state);
    if (preset.has_value())
        renderer.restoreState (*preset);
    auto result = renderer.render (input.buffer, input.sampleRate, options.blockSize, options.bpm, values);

    const AudioFiles::Audio output { std::move (result.audio), input.sampleRate };
    AudioFiles::writeFloatWav (*options.output, output);
    if (options.stateOut.has_value())
    {
        const auto saved = renderer.saveState();
        if (!options.stateOut->replaceWithData (saved.getData(), saved.getSize()))
            throw ToolError { ToolError::failure, "cannot write " + options.stateOut->getFullPathName() };
    }

    printSummary (*options.output, output, result.secondsTaken);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    try
    {
        return run (arguments);
    }
    catch (const ToolError& error)
    {
        std::cerr << "nimbra-render: " << error.message << std::endl;
        if (error.exitCode == ToolError::badInput)
            std::cerr << RenderOptions::usage();
        return error.exitCode;
    }
}
