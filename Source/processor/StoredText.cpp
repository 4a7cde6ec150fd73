/*
 * Turns bytes from files and hosts into text or JSON values, and gives an empty optional when they
 * fail a check. The file reader and the host-state reader test size and framing first, then hand
 * their payload to utf8Text, which checks the bytes before it makes a string. Nothing is kept
 * between calls.
 */
#include "processor/StoredText.h"

#include <limits>

namespace
{
    constexpr juce::uint32 kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr juce::uint32 kLargestState = 1u << 20; // our states take some 20 KB

    bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

    // Length of the UTF-8 sequence at bytes[0..available), or 0 when it is not a valid one.
    size_t sequenceLength (const unsigned char* bytes, size_t available) noexcept
    {
        const unsigned char lead = bytes[0];
        // A zero byte misses this range and the lead patterns below, so it is refused.
        if (lead >= 0x01 && lead < 0x80)
            return 1;

        size_t length = 0;
        juce::uint32 lowest = 0, value = 0;
        if ((lead & 0xe0) == 0xc0)      { length = 2; lowest = 0x80;    value = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; lowest = 0x800;   value = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; lowest = 0x10000; value = lead & 0x07u; }
        else
            return 0;

        // Tested before the loop, so a sequence cut off by the end of the block is not read past
        // it.
        if (length > available)
            return 0;
        for (size_t i = 1; i < length; ++i)
        {
            if (! isContinuation (bytes[i]))
                return 0;
            value = (value << 6) | (bytes[i] & 0x3fu);
        }
        const bool surrogate = value >= 0xd800 && value <= 0xdfff;
        // C3 A9 decodes to 0xe9, not below 0x80, and passes with length 2; C0 80 decodes to 0 and
        // is refused as too long a form.
        return value < lowest || surrogate || value > 0x10ffff ? 0 : length;
    }

    bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept
    {
        const auto* b = reinterpret_cast<const unsigned char*> (bytes);
        for (size_t i = 0; i < numBytes;)
        {
            const size_t length = sequenceLength (b + i, numBytes - i);
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }
}

std::optional<juce::String> storedText::utf8Text (const void* bytes, size_t numBytes)
{
    const auto* text = static_cast<const char*> (bytes);
    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }
    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! isValidUtf8 (text, numBytes))
        return {};
    return juce::String::fromUTF8 (text, (int) numBytes);
}

std::optional<juce::String> storedText::fileText (const juce::File& file, juce::int64 largestBytes)
{
    juce::MemoryBlock bytes;
    // The size is tested before loading, to spare reading a huge file, and again on the bytes
    // read, as the file may grow in between.
    if (file.getSize() > largestBytes || ! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > largestBytes)
        return {};
    return utf8Text (bytes.getData(), bytes.getSize());
}

std::optional<juce::String> storedText::hostStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 8)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateMark)
        return {};
    // The declared length must fit the block: a truncated state is refused, not read in part.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // sizeInBytes is at least 8 here, so the subtraction cannot wrap. In a block of 100 bytes a
    // length of 92 passes and 93 is refused.
    if (length == 0 || length > kLargestState || length > (juce::uint32) sizeInBytes - 8)
        return {};
    return utf8Text (bytes + 8, length);
}

std::optional<juce::var> storedText::readJson (const juce::String& text)
{
    juce::var value;
    if (juce::JSON::parse (text, value).failed())
        return {};
    return value;
}
