// nimbra_measure: writes test signals for nimbra-render and reads figures off its renders.
//
//   nimbra_measure noise OUT.wav [--seconds S] [--seed N] [--level DBFS]     stereo white noise (RMS)
//   nimbra_measure sine OUT.wav [--seconds S] [--hz F] [--level DBFS]        a stereo tone (peak)
//   nimbra_measure level FILE [--from S] [--to S]        RMS, envelope flutter, envelope lines
//   nimbra_measure sidebands FILE [--hz F] [--spacing F] [--count K] [--from S] [--to S]
//   nimbra_measure steps FILE [--from S] [--to S]        largest first and second differences

#include "bench/measure/SoundMeasures.h"

#include <iomanip>
#include <iostream>
#include <map>
#include <stdexcept>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int stereo = 2;
// The loudness contour: 5 ms of RMS every millisecond.
constexpr double envelopeWindowSeconds = 0.005;
constexpr double envelopeHopSeconds = 0.001;
// Slower movements are the grains' own; the block rates of hosts lie above.
constexpr double lowestLineHz = 15.0;
constexpr int linesShown = 3;

struct Arguments
{
    juce::String command;
    juce::File file;
    std::map<juce::String, double> options;

    double get (const juce::String& name, double fallback) const
    {
        const auto found = options.find (name);
        return found != options.end() ? found->second : fallback;
    }

    SoundMeasures::Stretch stretch() const { return { get ("--from", 0.0), get ("--to", 0.0) }; }
};

Arguments parse (int argc, char* argv[])
{
    if (argc < 3)
        throw std::invalid_argument (
            "usage: nimbra_measure noise|sine|level|sidebands|steps FILE [--option VALUE]...");
    Arguments arguments;
    arguments.command = argv[1];
    arguments.file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const juce::String value { argv[i + 1] };
        if (!value.containsOnly ("0123456789.-+e"))
            throw std::invalid_argument (std::string ("not a number: ") + argv[i + 1]);
        arguments.options[argv[i]] = value.getDoubleValue();
    }
    return arguments;
}

void printLevel (const Arguments& arguments)
{
    const auto audio = SoundMeasures::read (arguments.file);
    const auto stretch = arguments.stretch();
    const auto contour = SoundMeasures::envelope (audio, stretch, envelopeWindowSeconds, envelopeHopSeconds);
    std::cout << std::fixed << std::setprecision (2) << "rms " << SoundMeasures::rmsDb (audio, stretch)
              << " dB | flutter " << SoundMeasures::flutter (contour) << " | lines";
    for (const auto& line : SoundMeasures::strongestLines (contour, lowestLineHz, linesShown))
        std::cout << std::setprecision (1) << ' ' << line.hz << " Hz (+" << line.aboveMedianDb << " dB)";
    std::cout << '\n';
}

void printSidebands (const Arguments& arguments)
{
    const auto audio = SoundMeasures::read (arguments.file);
    const auto stretch = arguments.stretch();
    const auto hz = arguments.get ("--hz", 1000.0);
    const auto spacing = arguments.get ("--spacing", 46.875);
    const auto count = static_cast<int> (arguments.get ("--count", 5.0));
    const auto carrier = SoundMeasures::toneLevelDb (audio, stretch, hz);
    std::cout << std::fixed << std::setprecision (1) << "carrier " << carrier
              << " dBFS | sidebands (dBc, the "
              << "stronger side of each)";
    for (int k = 1; k <= count; ++k)
    {
        const auto below = SoundMeasures::toneLevelDb (audio, stretch, hz - k * spacing);
        const auto above = SoundMeasures::toneLevelDb (audio, stretch, hz + k * spacing);
        std::cout << ' ' << std::max (below, above) - carrier;
    }
    std::cout << '\n';
}

void printSteps (const Arguments& arguments)
{
    const auto audio = SoundMeasures::read (arguments.file);
    const auto steps = SoundMeasures::largestSteps (audio, arguments.stretch());
    std::cout << std::scientific << std::setprecision (3) << "largest step " << steps.first
              << " | largest change of step " << steps.second << '\n';
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        const auto arguments = parse (argc, argv);
        const auto seconds = arguments.get ("--seconds", 8.0);
        if (arguments.command == "noise")
            SoundMeasures::write (
                arguments.file,
                SoundMeasures::noise (seconds, sampleRate, stereo,
                                      static_cast<float> (arguments.get ("--level", -12.0)),
                                      static_cast<juce::int64> (arguments.get ("--seed", 7.0))));
        else if (arguments.command == "sine")
            SoundMeasures::write (
                arguments.file,
                SoundMeasures::sine (seconds, sampleRate, stereo, arguments.get ("--hz", 1000.0),
                                     static_cast<float> (arguments.get ("--level", -12.0))));
        else if (arguments.command == "level")
            printLevel (arguments);
        else if (arguments.command == "sidebands")
            printSidebands (arguments);
        else if (arguments.command == "steps")
            printSteps (arguments);
        else
            throw std::invalid_argument ("unknown command " + arguments.command.toStdString());
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "nimbra_measure: " << error.what() << '\n';
        return 2;
    }
}
