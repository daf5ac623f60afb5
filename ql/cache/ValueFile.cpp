#include "ql/cache/ValueFile.h"

#include "ql/xml/BoundedFile.h"
#include "ql/xml/XmlReader.h"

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

// The file is only ever read within its bound: a folder, a pipe or a device at its place, or
// a file that grows while it is read, counts as unreadable.
bool ValueFile::readFrom (const juce::File& source)
{
    const auto content = xml::BoundedFile::read (source, maxFileBytes);
    if (!content.has_value())
        return false;

    const auto element = xml::XmlReader::parseEncodedText (content->getData(), content->getSize());
    if (element == nullptr)
        return false;

    const juce::ScopedLock guard (valuesLock);
    clear();
    for (int i = 0; i < element->getNumAttributes(); ++i)
        NamedValueSet::set (element->getAttributeName (i), element->getAttributeValue (i));
    return true;
}
} // namespace ql::cache
