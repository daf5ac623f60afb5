// nimbra-contact-sheet: writes one PNG per theme showing the embedded artwork on the panel.

#include "ArtError.h"
#include "ArtWriter.h"
#include "ContactSheet.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int usageError = 2;
constexpr int writeError = 1;
} // namespace

int main (int argc, char* argv[])
{
    using namespace nimbra::art;
    if (argc != 2)
    {
        std::cerr << "usage: nimbra-contact-sheet OUTPUT_FOLDER" << std::endl;
        return usageError;
    }

    // The vector icons are parsed into drawables, which are components.
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        const ArtWriter writer { juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) };
        for (const auto theme : { ContactSheet::Theme::light, ContactSheet::Theme::dark })
        {
            writer.png (ContactSheet::fileNameFor (theme), ContactSheet::compose (theme));
            std::cout << writer.folder().getChildFile (ContactSheet::fileNameFor (theme)).getFullPathName()
                      << std::endl;
        }
    }
    catch (const ArtError& error)
    {
        std::cerr << "nimbra-contact-sheet: " << error.what() << std::endl;
        return writeError;
    }
    return 0;
}
