#include "processor/StoredText.h"

#include <limits>

namespace
{
    constexpr juce::uint32 kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr juce::uint32 kLargestState = 1u << 20; // our states take some 20 KB
    constexpr int kDeepestStateElement = 8;          // ours nest two deep
    constexpr int kDeepestJson = 64;                 // a preset list nests five deep
    constexpr int kLongestExponent = 4;
    constexpr int kLongestJsonInteger = 18;          // the reader sums integers in 64 bits

    bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

    // Length of the UTF-8 sequence at bytes[0..available), or 0 when it is not a valid one.
    size_t sequenceLength (const unsigned char* bytes, size_t available) noexcept
    {
        const unsigned char lead = bytes[0];
        if (lead >= 0x01 && lead < 0x80)
            return 1;

        size_t length = 0;
        juce::uint32 lowest = 0, value = 0;
        if ((lead & 0xe0) == 0xc0)      { length = 2; lowest = 0x80;    value = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; lowest = 0x800;   value = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; lowest = 0x10000; value = lead & 0x07u; }
        else
            return 0;

        if (length > available)
            return 0;
        for (size_t i = 1; i < length; ++i)
        {
            if (! isContinuation (bytes[i]))
                return 0;
            value = (value << 6) | (bytes[i] & 0x3fu);
        }
        const bool surrogate = value >= 0xd800 && value <= 0xdfff;
        return value < lowest || surrogate || value > 0x10ffff ? 0 : length;
    }

    // Counts digits from p on, leaving p after them; leading zeros do not count.
    int significantDigits (juce::String::CharPointerType& p) noexcept
    {
        int count = 0;
        for (; p.isDigit(); ++p)
            if (count > 0 || *p != '0')
                ++count;
        return count;
    }

    // An exponent marker at p: skips it and its sign and tells how many digits follow.
    int exponentDigits (juce::String::CharPointerType& p) noexcept
    {
        if (*p != 'e' && *p != 'E')
            return 0;
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        return significantDigits (p);
    }

    // The framework writes a declaration, then elements with attributes, with every '<' in a value
    // escaped: no processing instruction may follow the declaration anywhere (the reader loops
    // forever on one followed by text in an element), no '<' may stand inside a tag, and elements
    // nest no deeper than a state of ours could.
    bool hasPlainMarkup (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        if (p.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)
        {
            const int end = p.indexOf (juce::CharPointer_ASCII ("?>"));
            if (end < 0)
                return false;
            p += end + 2;
        }
        if (p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0)
            return false;

        int depth = 0;
        while (! p.isEmpty())
        {
            if (p.getAndAdvance() != '<')
                continue;
            if (*p == '/' || *p == '!')
            {
                depth -= *p == '/' ? 1 : 0;
                continue;
            }
            if (++depth > kDeepestStateElement)
                return false;
            juce::juce_wchar previous = 0;
            while (! p.isEmpty() && *p != '>')
            {
                previous = p.getAndAdvance();
                if (previous == '<')
                    return false;
            }
            if (previous == '/')
                --depth;
        }
        return true;
    }
}

bool storedText::isValidUtf8 (const char* bytes, size_t numBytes) noexcept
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

std::optional<juce::String> storedText::hostStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 8)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateMark)
        return {};
    // The declared length must fit the block: a truncated state is refused, not read in part.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > kLargestState || length > (juce::uint32) sizeInBytes - 8)
        return {};

    auto text = utf8Text (bytes + 8, length);
    if (! text || ! hasPlainMarkup (*text))
        return {};
    return text;
}

bool storedText::hasOverlongExponent (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    const auto start = p;
    significantDigits (p);
    if (*p == '.')
    {
        ++p;
        significantDigits (p);
    }
    return p != start && exponentDigits (p) > kLongestExponent;
}

bool storedText::hasSafeJsonNumbersAndNesting (const juce::String& text) noexcept
{
    int depth = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;
        if (c == '"')
        {
            // To the closing quote, past escaped characters.
            for (++p; ! p.isEmpty() && *p != '"'; ++p)
                if (*p == '\\' && p[1] != 0)
                    ++p;
            if (! p.isEmpty())
                ++p;
        }
        else if (c == '-' || p.isDigit())
        {
            if (c == '-')
                ++p;
            if (significantDigits (p) > kLongestJsonInteger)
                return false;
            if (*p == '.')
            {
                ++p;
                significantDigits (p);
            }
            if (exponentDigits (p) > kLongestExponent)
                return false;
        }
        else
        {
            if ((c == '[' || c == '{') && ++depth > kDeepestJson)
                return false;
            if (c == ']' || c == '}')
                --depth;
            ++p;
        }
    }
    return true;
}
