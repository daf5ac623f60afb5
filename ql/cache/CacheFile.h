#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ql::cache
{
// A store backed by one file. The concrete store supplies how its content is written and
// read; this class serialises loads and saves and does neither where there is no location.
class CacheFile
{
public:
    using Routine = std::function<bool (const juce::File&)>;

    CacheFile (juce::File file, Routine saveRoutine, Routine loadRoutine);
    virtual ~CacheFile() = default;

    CacheFile (const CacheFile&) = delete;
    CacheFile& operator= (const CacheFile&) = delete;

    bool loadFromDisk();
    bool saveToDisk();

    const juce::File& getFile() const noexcept { return storeFile; }

private:
    // False when there is no usable location (no per-user folder could be found).
    bool hasLocation() const;

    const juce::File storeFile;
    juce::CriticalSection storeLock;
    Routine save;
    Routine load;
};
} // namespace ql::cache
