/*
 * Writes each output file through a TemporaryFile next to the target and moves it into place only
 * after the content has been written and flushed without error. Any failure throws ArtError naming
 * the target, and the existing file is left in place. jpeg, png and text differ only in the
 * callback that produces the bytes.
 */
#include "ArtWriter.h"

#include "ArtError.h"

namespace nimbra::art
{
namespace
{
    // High enough that the frames' soft gradients show no blocks; the strips stay a few
    // hundred kilobytes each.
    constexpr float jpegQuality = 0.9f;
} // namespace

ArtWriter::ArtWriter (const juce::File& folderToUse)
    : outputFolder (folderToUse)
{
    // An existing folder is accepted; only a folder that cannot be made ends the run.
    if (!outputFolder.createDirectory())
        throw ArtError ("cannot create the folder " + outputFolder.getFullPathName());
}

void ArtWriter::jpeg (const juce::String& fileName, const juce::Image& image) const
{
    write (fileName,
           [&] (juce::OutputStream& stream)
           {
               juce::JPEGImageFormat format;
               format.setQuality (jpegQuality);
               return format.writeImageToStream (image, stream);
           });
}

void ArtWriter::png (const juce::String& fileName, const juce::Image& image) const
{
    write (fileName, [&] (juce::OutputStream& stream)
           { return juce::PNGImageFormat().writeImageToStream (image, stream); });
}

void ArtWriter::text (const juce::String& fileName, const juce::String& content) const
{
    // UTF-8 with no byte-order mark and "\n" line endings, whatever the platform.
    write (fileName,
           [&] (juce::OutputStream& stream) { return stream.writeText (content, false, false, "\n"); });
}

void ArtWriter::write (const juce::String& fileName,
                       const std::function<bool (juce::OutputStream&)>& writeContent) const
{
    const auto target = outputFolder.getChildFile (fileName);
    const juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        // The comma operator flushes before the status check, and short-circuiting skips
        // writeContent when the stream failed to open.
        if (!stream.openedOk() || !writeContent (stream) || (stream.flush(), stream.getStatus().failed()))
            throw ArtError ("cannot write " + target.getFullPathName());
    }
    // Runs after the inner block has closed the stream, so the temporary file is complete before
    // it replaces the target.
    if (!temporary.overwriteTargetFileWithTemporary())
        throw ArtError ("cannot replace " + target.getFullPathName());
}
} // namespace nimbra::art
