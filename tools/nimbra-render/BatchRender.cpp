/*
 * Expands folder inputs into their audio files, maps each input to an output path in one folder,
 * and renders them one after another with a shared RenderJob. run first makes the folder and works
 * out every output, so a clash between two outputs stops the batch before any file is written.
 * Each file is then checked, read and rendered in its own try block, and a failure is reported on
 * the stream and skipped. Only an interruption is rethrown, and it ends the whole batch.
 */
#include "BatchRender.h"

#include "OutputChecks.h"
#include "OutputFormat.h"
#include "SoundFileReader.h"

#include <iostream>

namespace
{
// Used when the input's own extension is not one OutputFormat can write, so take.mp3 becomes
// take.wav in the folder.
constexpr const char* fallbackExtension = ".wav";

[[noreturn]] void refuse (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

// An existing folder is used and a missing one is created; a path that is an existing file is
// refused rather than replaced.
void prepareFolder (const juce::File& folder)
{
    if (folder.existsAsFile())
        refuse (folder.getFullPathName() + " is a file; --out-dir names a folder");
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        refuse ("cannot create the folder " + folder.getFullPathName());
}
} // namespace

juce::Array<juce::File> BatchRender::collectInputs (const juce::Array<juce::File>& inputs)
{
    juce::Array<juce::File> files;
    for (const auto& input : inputs)
    {
        // A non-folder is passed through as given; whether it exists is not checked here.
        if (!input.isDirectory())
        {
            files.add (input);
            continue;
        }
        // Only direct children that match the reader's wildcards are taken, not subfolders.
        auto inFolder = input.findChildFiles (juce::File::findFiles, false, SoundFileReader::fileWildcards);
        if (inFolder.isEmpty())
            refuse ("no audio files in " + input.getFullPathName());
        // Sorting makes the batch order and the [i/n] numbering independent of the order in which
        // the directory lists its files.
        inFolder.sort();
        files.addArray (inFolder);
    }
    return files;
}

juce::File BatchRender::outputFor (const juce::File& input, const juce::File& folder)
{
    const auto name = folder.getChildFile (input.getFileName());
    return OutputFormat::forFile (name) != nullptr ? name : name.withFileExtension (fallbackExtension);
}

int BatchRender::run (const RenderJob& job, const juce::Array<juce::File>& inputs, const juce::File& folder,
                      std::ostream& out)
{
    prepareFolder (folder);
    juce::Array<juce::File> outputs;
    for (const auto& input : inputs)
    {
        // All outputs are worked out before any rendering, so every clash is found first: a.mp3
        // maps to a.wav, so it clashes with an a.wav input, as do same-named files from two input
        // folders.
        const auto output = outputFor (input, folder);
        if (outputs.contains (output))
            refuse ("two inputs would both be written to " + output.getFullPathName() + "; rename one");
        outputs.add (output);
    }

    int exitCode = 0;
    int rendered = 0;
    for (int i = 0; i < inputs.size(); ++i)
    {
        const auto prefix = "[" + juce::String (i + 1) + "/" + juce::String (inputs.size()) + "] " +
                            inputs[i].getFullPathName();
        try
        {
            // Each output is checked against every input of the batch, so an output that is a link
            // to another input is skipped instead of written.
            OutputChecks::checkOutput (outputs[i], inputs);
            SoundFileReader reader { inputs[i] };
            const auto summary = job.run (reader, outputs[i]);
            out << prefix << " -> " << outputs[i].getFullPathName() << " | "
                << juce::String (summary.seconds, 2) << " s | " << summary.describeLevels() << std::endl;
            ++rendered;
        }
        catch (const ToolError& error)
        {
            // Ctrl-C ends the whole batch, not just the file being rendered.
            if (ToolError::isInterruption (error.exitCode))
                throw;
            out << prefix << ": skipped: " << error.message << std::endl;
            // Only the first failure's code is kept; later failures are still reported but do not
            // change the return value.
            if (exitCode == 0)
                exitCode = error.exitCode;
        }
    }

    out << "Rendered " << rendered << " of " << inputs.size() << " files into " << folder.getFullPathName()
        << std::endl;
    return exitCode;
}
