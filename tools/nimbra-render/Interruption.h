#pragma once

// Ctrl-C, or a polite kill, asks the render to stop at the next block instead of ending the
// process at once, so that the temporary file is removed and the previous output stays.
class Interruption
{
public:
    // Catches SIGINT and SIGTERM for the rest of the process.
    static void catchSignals();

    // Throws ToolError (exit code 130, as a shell reports Ctrl-C) once a signal has come.
    static void throwIfRequested();
};
