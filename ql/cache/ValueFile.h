#pragma once

#include "ql/cache/CacheFile.h"
#include "ql/core/ProductIdentity.h"

#include <map>
#include <memory>
#include <optional>

namespace ql::cache
{
// The per-user settings: a small key/value set kept in
// <user application data>/<maker>/<product>/<product>.<store name>, as the framework's
// memory-block text encoding of an XML element with one attribute per value.
//
// A change is written at once, and only what changed: the file is read again, the changed keys
// are merged into what it holds now and the result replaces it in one step. So a setting another
// process wrote in the meantime (a second host, a plug-in scanner) survives, and a store in which
// nothing changed never writes. Every instance of a process shares one store (shared()).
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
    // Tries once more to write changes a failed write left behind; writes nothing otherwise.
    ~ValueFile() override;

    // The process's one store for a product's store name, loaded by the first caller and kept
    // while anyone holds it.
    static std::shared_ptr<ValueFile> shared (const ProductIdentity& identity, const juce::String& storeName);

    // Both write at once when they change the set; a value whose text is already stored is no
    // change.
    void set (const juce::Identifier& key, const juce::var& value);
    bool remove (const juce::Identifier& key);

    juce::var getWithDefault (const juce::Identifier& key, const juce::var& defaultValue) const;
    bool contains (const juce::Identifier& key) const;
    int size() const;

    // The location for a store name, or an empty file where no per-user folder exists.
    static juce::File defaultLocation (const ProductIdentity& identity, const juce::String& storeName);

    // A file larger than this is not a settings file, whatever it holds.
    static constexpr std::size_t maxFileBytes = 1 << 20;

private:
    bool writeTo (const juce::File& target);
    bool readFrom (const juce::File& source);

    // What the file holds now, or nothing when it is missing or unreadable.
    static std::optional<juce::NamedValueSet> valuesIn (const juce::File& source);
    static juce::String toEncodedText (const juce::NamedValueSet& stored);

    juce::CriticalSection valuesLock;
    // The changes not yet in the file, by key: the new value, or none for a removed key.
    std::map<juce::String, std::optional<juce::var>> unwritten;
};
} // namespace ql::cache
