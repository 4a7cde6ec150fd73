#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text the program reads from hosts and files that it did not write itself: saved host states,
// the user preset file, tour scripts. The framework's XML and JSON readers take any text (their
// faults are mended in cmake/patches); what they cannot check is checked here: that the bytes are
// UTF-8, which the framework's strings take for granted, and that there are not too many of them.
namespace storedText
{
    // Valid UTF-8 bytes as text, or nothing. Strict: whole sequences in their shortest form, no
    // surrogate halves, nothing above U+10FFFF and no zero byte. A leading byte-order mark is dropped.
    std::optional<juce::String> utf8Text (const void* bytes, size_t numBytes);

    // A whole file of at most largestBytes as text, or nothing when it cannot be read, is larger or
    // is no valid UTF-8.
    std::optional<juce::String> fileText (const juce::File& file, juce::int64 largestBytes);

    // The XML text of a host state block as the framework writes it (its mark, the length of the
    // text, the text, a zero byte), or nothing when the block is not one whole state of a sane size
    // in valid UTF-8.
    std::optional<juce::String> hostStateXml (const void* data, int sizeInBytes);

    // The value of a JSON text from outside the program (void for a text of white space only), or
    // nothing when the text is no JSON.
    std::optional<juce::var> readJson (const juce::String& text);
}
