#include "ql/cache/ValueFile.h"

namespace ql::cache
{
namespace
{
    const juce::Identifier settingsTag { "Settings" };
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

juce::File ValueFile::defaultLocation (const ProductIdentity& identity, const juce::String& storeName)
{
    const auto folder = identity.userDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile (identity.productName + "." + storeName);
}

void ValueFile::set (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock guard (valuesLock);
    NamedValueSet::set (key, value);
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

bool ValueFile::remove (const juce::Identifier& key)
{
    const juce::ScopedLock guard (valuesLock);
    return NamedValueSet::remove (key);
}

int ValueFile::size() const
{
    const juce::ScopedLock guard (valuesLock);
    return NamedValueSet::size();
}

juce::String ValueFile::toEncodedText() const
{
    juce::XmlElement element (settingsTag);
    {
        const juce::ScopedLock guard (valuesLock);
        for (int i = 0; i < NamedValueSet::size(); ++i)
            element.setAttribute (getName (i), getValueAt (i).toString());
    }

    const auto text = element.toString();
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return bytes.toBase64Encoding();
}

// The file is replaced in one step, so a crash or a full disk never leaves half a file.
bool ValueFile::writeTo (const juce::File& target)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || !out.writeText (toEncodedText(), false, false, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool ValueFile::readFrom (const juce::File& source)
{
    if (source.getSize() > maxFileBytes)
        return false;

    const auto element = parseEncodedText (source.loadFileAsString());
    if (element == nullptr)
        return false;

    const juce::ScopedLock guard (valuesLock);
    clear();
    for (int i = 0; i < element->getNumAttributes(); ++i)
        NamedValueSet::set (element->getAttributeName (i), element->getAttributeValue (i));
    return true;
}

std::unique_ptr<juce::XmlElement> ValueFile::parseEncodedText (const juce::String& text)
{
    // The encoding starts with the decoded size; refuse sizes the text cannot hold before the
    // decoder reserves them, so a damaged file cannot ask for gigabytes.
    const auto dot = text.indexOfChar ('.');
    const auto count = text.substring (0, dot);
    if (dot <= 0 || !count.containsOnly ("0123456789") || count.length() > 9)
        return {};
    constexpr int bitsPerByte = 8;
    constexpr int bitsPerCharacter = 6;
    const auto encodedBits = static_cast<juce::int64> (text.length() - dot - 1) * bitsPerCharacter;
    if (count.getLargeIntValue() * bitsPerByte > encodedBits + bitsPerByte)
        return {};

    juce::MemoryBlock bytes;
    if (!bytes.fromBase64Encoding (text))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                                   static_cast<int> (bytes.getSize())));
}
} // namespace ql::cache
