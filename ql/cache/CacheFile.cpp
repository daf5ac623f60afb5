/*
 * Both disk operations hold the same critical section for the whole routine call. When the file is
 * the default empty one, they return false without calling the routine.
 */
#include "ql/cache/CacheFile.h"

namespace ql::cache
{
CacheFile::CacheFile (juce::File targetFile, Routine saveRoutine, Routine loadRoutine)
    : storeFile (std::move (targetFile))
    , save (std::move (saveRoutine))
    , load (std::move (loadRoutine))
{
}

bool CacheFile::loadFromDisk()
{
    const juce::ScopedLock scopedLock (storeLock);
    return hasLocation() && load (storeFile);
}

bool CacheFile::saveToDisk()
{
    const juce::ScopedLock scopedLock (storeLock);
    return hasLocation() && save (storeFile);
}

bool CacheFile::hasLocation() const
{
    return storeFile != juce::File();
}
} // namespace ql::cache
