/*
 * Checks paths before a render begins. Outputs that are folders, have extensions the tool cannot
 * write, or resolve to an input are refused. State files are refused when their folder is unusable
 * or when they collide with the output or an input. Each refusal throws a badInput ToolError
 * naming the paths, and sameFile decides whether two paths are one file.
 */
#include "OutputChecks.h"

#include "OutputFormat.h"
#include "ToolError.h"

#include <filesystem>

namespace
{
[[noreturn]] void refuse (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

std::filesystem::path pathOf (const juce::File& file)
{
    // The path is built from UTF-8 bytes through char8_t so that non-ASCII names convert
    // correctly, including on Windows, where a plain char path would use the local code page.
    return std::filesystem::path (reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8()));
}
} // namespace

// The file system's own identity of a file (device and inode, or their equivalent) decides,
// so a link to the input is the input.
bool OutputChecks::sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths return at once, which also covers an output that does not exist yet.
    if (a == b)
        return true;
    std::error_code error;
    // equivalent reports an error when either path does not exist, so an output not yet created
    // counts as a different file.
    return std::filesystem::equivalent (pathOf (a), pathOf (b), error) && !error;
}

void OutputChecks::checkOutput (const juce::File& output, const juce::Array<juce::File>& inputs)
{
    if (output.isDirectory())
        refuse (output.getFullPathName() + " is a folder; --out names the file to write");
    OutputFormat::requireFor (output);
    for (const auto& input : inputs)
        if (sameFile (output, input))
            refuse ("the output " + output.getFullPathName() + " is the input " + input.getFullPathName() +
                    "; writing it would destroy the input");
}

void OutputChecks::checkStateFile (const juce::File& stateFile, const juce::File& output,
                                   const juce::Array<juce::File>& inputs)
{
    // The folder must already exist; it is not created here.
    const auto folder = stateFile.getParentDirectory();
    if (!folder.isDirectory())
        refuse ("no folder " + folder.getFullPathName() + " to save the state into");
    if (!folder.hasWriteAccess())
        refuse ("cannot save the state into " + folder.getFullPathName());
    if (stateFile.isDirectory())
        refuse (stateFile.getFullPathName() + " is a folder; --save-state names the file to write");
    if (sameFile (stateFile, output))
        refuse ("--save-state and --out name the same file");
    for (const auto& input : inputs)
        if (sameFile (stateFile, input))
            refuse ("--save-state names the input " + input.getFullPathName());
}
