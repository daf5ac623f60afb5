#pragma once

#include "bench/session/SessionInstances.h"

#include <optional>
#include <stdexcept>
#include <vector>

// The command line of the session benchmark: which rows to measure and for how long.
struct SessionOptions
{
    // One measured configuration: K instances with these settings on one audio thread.
    struct Row
    {
        int instances = 1;
        int blockSize = 512;
        // The "Density" value, or none for the parameter's default.
        std::optional<float> density;
        SessionInstances::Input input = SessionInstances::Input::noise;
        bool multiThreading = true;
    };

    struct BadArguments : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    std::vector<int> instanceCounts { 1, 4, 16, 32 };
    std::vector<int> blockSizes { 256, 512 };
    std::vector<std::optional<float>> densities { std::nullopt, 128.0f };
    std::vector<SessionInstances::Input> inputs { SessionInstances::Input::noise,
                                                  SessionInstances::Input::silence };
    std::vector<bool> threading { true, false };
    double seconds = 10.0;
    double warmUpSeconds = 1.0;
    // Every row is measured this many times, the rows taking turns, and reports its rounds
    // pooled: a drift of the machine over the run then falls on every row alike.
    int rounds = 1;
    bool realtime = false;
    // After each row, the stand-in load at the row's mean block, for the missed deadlines.
    bool standIn = false;
    bool calibrate = false;
    bool help = false;

    // Every combination, MultiThreading on and off side by side.
    std::vector<Row> rows() const;

    // Throws BadArguments for anything it does not understand.
    static SessionOptions parse (const juce::StringArray& arguments);
    static juce::String usage();
};
