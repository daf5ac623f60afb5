#pragma once

#include "ql/cache/CacheFile.h"
#include "ql/core/ProductIdentity.h"

namespace ql::cache
{
// The per-user settings: a small key/value set kept in
// <user application data>/<maker>/<product>/<product>.<store name>, as the framework's
// memory-block text encoding of an XML element with one attribute per value.
//
// The value set is guarded by its own lock, so that a host preparing on another thread can
// read a value while the editor writes one on the message thread. The audio thread never
// touches this class.
class ValueFile : public CacheFile, private juce::NamedValueSet
{
public:
    ValueFile (const ProductIdentity& identity, const juce::String& storeName);
    // For tests and tools: a store over an explicit file.
    explicit ValueFile (juce::File location);

    void set (const juce::Identifier& key, const juce::var& value);
    juce::var getWithDefault (const juce::Identifier& key, const juce::var& defaultValue) const;
    bool contains (const juce::Identifier& key) const;
    bool remove (const juce::Identifier& key);
    int size() const;

    // The location for a store name, or an empty file where no per-user folder exists.
    static juce::File defaultLocation (const ProductIdentity& identity, const juce::String& storeName);

    // A file larger than this is not a settings file, whatever it holds.
    static constexpr std::size_t maxFileBytes = 1 << 20;

private:
    bool writeTo (const juce::File& target);
    bool readFrom (const juce::File& source);

    juce::String toEncodedText() const;

    juce::CriticalSection valuesLock;
};
} // namespace ql::cache
