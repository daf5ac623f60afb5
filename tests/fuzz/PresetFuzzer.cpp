// Preset files: a whole XML document as it lies on disk, read the way the preset library reads
// it, file and all.

#include "AcceptedTreeCheck.h"
#include "ql/presets/PresetFile.h"

#include <cstdlib>
#include <iostream>

namespace
{
// The input becomes the content of one file per process, so that parallel fuzzing jobs do not
// share it.
const juce::File& presetHolding (const std::uint8_t* data, std::size_t size)
{
    static const juce::TemporaryFile preset (".flavor");
    juce::FileOutputStream out (preset.getFile());
    auto written = out.openedOk() && out.setPosition (0) && out.truncate().wasOk() &&
                   (size == 0 || out.write (data, size));
    out.flush();
    written = written && out.getStatus().wasOk();
    if (!written)
    {
        std::cerr << "PresetFuzzer: cannot write " << preset.getFile().getFullPathName() << std::endl;
        std::abort();
    }
    return preset.getFile();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto tree = ql::PresetFile::parse (presetHolding (data, size)))
        AcceptedTreeCheck::run (*tree, ql::PresetFile::limits);
    return 0;
}
