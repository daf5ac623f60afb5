/*
 * Writes an XML element in the saved-state binary layout, starting at the destination block's
 * beginning.
 */
#include "ql/audio/StateBlob.h"

namespace ql
{
void StateBlob::write (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto numBytes = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out (destination, false);
    // sizeof minus one leaves out the literal's terminating zero, so exactly four magic bytes are
    // written.
    out.write (magic, sizeof (magic) - 1);
    out.writeInt (static_cast<int> (numBytes));
    out.write (text.toRawUTF8(), numBytes);
    out.writeByte (0);
}
} // namespace ql
