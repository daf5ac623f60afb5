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
    return ensureFileExists() && load (storeFile);
}

bool CacheFile::saveToDisk()
{
    const juce::ScopedLock scopedLock (storeLock);
    return ensureFileExists() && save (storeFile);
}

bool CacheFile::ensureFileExists() const
{
    if (storeFile == juce::File())
        return false;
    if (!storeFile.exists())
        storeFile.create();
    return true;
}
} // namespace ql::cache
