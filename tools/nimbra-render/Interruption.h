#pragma once

#include <juce_core/juce_core.h>

// Ctrl-C (SIGINT) or a polite kill (SIGTERM) ends the tool within a second, whatever it is doing,
// with the exit code a shell reports for the signal (130, 143) and no file of its own left
// behind. A render stops at its next block, so the temporary file is removed and the previous
// output stays; anything that does not come back that soon (a plug-in loading, a file being read)
// is ended by a watchdog, which first removes the temporary files still registered.
class Interruption
{
public:
    // Catches SIGINT and SIGTERM for the rest of the process and starts the watchdog.
    static void catchSignals();

    // Throws ToolError (exit code 128 + the signal) once a signal has come.
    static void throwIfRequested();

    // A temporary file the watchdog removes if it has to end the tool while the file exists.
    class Leftover
    {
    public:
        explicit Leftover (const juce::File& temporaryFile);
        ~Leftover();

        Leftover (const Leftover&) = delete;
        Leftover& operator= (const Leftover&) = delete;

    private:
        const juce::File file;
    };

    // How long a render may take to reach its next block and end by itself.
    static constexpr int graceMs = 500;
};
