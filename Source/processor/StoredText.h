#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text the processor reads back from hosts and files, checked before the framework's parsers see
// it. Those parsers trust their input: the XML reader loops forever on some markup and reads past
// its buffer on a broken UTF-8 tail, and both the XML and the JSON number readers overflow an int on
// an exponent of ten digits (the JSON one on an integer of nineteen).
namespace storedText
{
    // Strict UTF-8: whole sequences in their shortest form, no surrogate halves, nothing above
    // U+10FFFF, and no zero byte.
    bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept;

    // Valid UTF-8 bytes as text, or nothing. A leading byte-order mark is dropped.
    std::optional<juce::String> utf8Text (const void* bytes, size_t numBytes);

    // The XML text of a host state block as the framework writes it (its mark, the length of the
    // text, the text, a zero byte), or nothing when the block is not one whole state of a sane size
    // in valid UTF-8, or when its text holds a processing instruction after the declaration.
    std::optional<juce::String> hostStateXml (const void* data, int sizeInBytes);

    // True when the framework would read the text as a number whose exponent runs past four digits.
    bool hasOverlongExponent (const juce::String& text) noexcept;

    // True when no number of the JSON text has nineteen digits before its point or an exponent past
    // four digits, and arrays and objects nest no deeper than a preset list ever does.
    bool hasSafeJsonNumbersAndNesting (const juce::String& text) noexcept;
}
