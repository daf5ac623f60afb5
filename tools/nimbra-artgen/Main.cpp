// nimbra-artgen: paints every picture the editor embeds, for both themes, into one folder.

#include "ArtError.h"
#include "ArtGenerator.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int usageError = 2;
constexpr int generationError = 1;
} // namespace

int main (int argc, char* argv[])
{
    using namespace nimbra::art;
    if (argc != 4)
    {
        std::cerr << "usage: nimbra-artgen OUTPUT_FOLDER Montserrat-Regular.ttf Montserrat-SemiBold.ttf"
                  << std::endl;
        return usageError;
    }

    // Brings up (and at the end shuts down) the font machinery the lettering goes through.
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const ArtFonts fonts { cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]) };
        const ArtWriter writer { cwd.getChildFile (argv[1]) };
        const ArtGenerator generator { fonts, writer };
        generator.writeTheme (ArtPalette::light());
        generator.writeTheme (ArtPalette::dark());
        generator.writeUnthemed();
    }
    catch (const ArtError& error)
    {
        std::cerr << "nimbra-artgen: " << error.what() << std::endl;
        return generationError;
    }
    return 0;
}
