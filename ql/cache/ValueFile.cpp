#include "ql/cache/ValueFile.h"

#include "ql/xml/BoundedFile.h"
#include "ql/xml/XmlReader.h"

#include <mutex>

namespace ql::cache
{
namespace
{
    const juce::Identifier settingsTag { "Settings" };

    // The stored form of a value is its text, so a value with the same text is the same value.
    bool sameValue (const juce::var& a, const juce::var& b)
    {
        return a.toString() == b.toString();
    }

    bool sameChange (const std::optional<juce::var>& a, const std::optional<juce::var>& b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || sameValue (*a, *b));
    }
} // namespace

ValueFile::ValueFile (const ProductIdentity& identity, const juce::String& storeName)
    : ValueFile (defaultLocation (identity, storeName))
{
    if (getFile() != juce::File())
        getFile().getParentDirectory().createDirectory();
}

ValueFile::ValueFile (juce::File location)
    : CacheFile (
          std::move (location), [this] (const juce::File& target) { return writeTo (target); },
          [this] (const juce::File& source) { return readFrom (source); })
{
}

ValueFile::~ValueFile()
{
    saveToDisk();
}

std::shared_ptr<ValueFile> ValueFile::shared (const ProductIdentity& identity, const juce::String& storeName)
{
    // Instances come and go on the host's threads; the stores of a process are looked up by
    // their file, and one lives as long as an instance holds it.
    static std::mutex storesLock;
    static std::map<juce::String, std::weak_ptr<ValueFile>> stores;

    const std::scoped_lock lock (storesLock);
    auto& slot = stores[defaultLocation (identity, storeName).getFullPathName()];
    if (auto store = slot.lock())
        return store;

    auto store = std::make_shared<ValueFile> (identity, storeName);
    store->loadFromDisk();
    slot = store;
    return store;
}

juce::File ValueFile::defaultLocation (const ProductIdentity& identity, const juce::String& storeName)
{
    const auto folder = identity.userDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile (identity.productName + "." + storeName);
}

void ValueFile::set (const juce::Identifier& key, const juce::var& value)
{
    {
        const juce::ScopedLock guard (valuesLock);
        if (const auto* current = NamedValueSet::getVarPointer (key); current != nullptr && sameValue (*current, value))
            return;
        NamedValueSet::set (key, value);
        unwritten[key.toString()] = value;
    }
    saveToDisk();
}

bool ValueFile::remove (const juce::Identifier& key)
{
    {
        const juce::ScopedLock guard (valuesLock);
        if (!NamedValueSet::remove (key))
            return false;
        unwritten[key.toString()] = std::nullopt;
    }
    saveToDisk();
    return true;
}

juce::var ValueFile::getWithDefault (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const juce::ScopedLock guard (valuesLock);
    return NamedValueSet::getWithDefault (key, defaultValue);
}

bool ValueFile::contains (const juce::Identifier& key) const
{
    const juce::ScopedLock guard (valuesLock);
    return NamedValueSet::contains (key);
}

int ValueFile::size() const
{
    const juce::ScopedLock guard (valuesLock);
    return NamedValueSet::size();
}

juce::String ValueFile::toEncodedText (const juce::NamedValueSet& stored)
{
    juce::XmlElement element (settingsTag);
    for (const auto& value : stored)
        element.setAttribute (value.name, value.value.toString());

    const auto text = element.toString();
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return bytes.toBase64Encoding();
}

// The unwritten changes, merged into what the file holds now. A missing or unreadable file is
// replaced by what this store knows. The file is replaced in one step, so a crash or a full disk
// never leaves half a file; changes that could not be written are tried again with the next.
bool ValueFile::writeTo (const juce::File& target)
{
    std::map<juce::String, std::optional<juce::var>> changes;
    juce::NamedValueSet known;
    {
        const juce::ScopedLock guard (valuesLock);
        if (unwritten.empty())
            return true;
        changes = unwritten;
        known = static_cast<const NamedValueSet&> (*this);
    }

    auto merged = valuesIn (target).value_or (known);
    for (const auto& [key, change] : changes)
    {
        if (change.has_value())
            merged.set (key, *change);
        else
            merged.remove (key);
    }

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || !out.writeText (toEncodedText (merged), false, false, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return false;

    // A key changed again while the file was written stays unwritten.
    const juce::ScopedLock guard (valuesLock);
    for (const auto& [key, change] : changes)
        if (const auto it = unwritten.find (key); it != unwritten.end() && sameChange (it->second, change))
            unwritten.erase (it);
    return true;
}

// The file is only ever read within its bound: a folder, a pipe or a device at its place, or
// a file that grows while it is read, counts as unreadable.
std::optional<juce::NamedValueSet> ValueFile::valuesIn (const juce::File& source)
{
    const auto content = xml::BoundedFile::read (source, maxFileBytes);
    if (!content.has_value())
        return std::nullopt;

    const auto element = xml::XmlReader::parseEncodedText (content->getData(), content->getSize());
    if (element == nullptr)
        return std::nullopt;

    juce::NamedValueSet stored;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        stored.set (element->getAttributeName (i), element->getAttributeValue (i));
    return stored;
}

bool ValueFile::readFrom (const juce::File& source)
{
    auto stored = valuesIn (source);
    if (!stored.has_value())
        return false;

    const juce::ScopedLock guard (valuesLock);
    NamedValueSet::operator= (std::move (*stored));
    return true;
}
} // namespace ql::cache
