#pragma once

// Names and environment values whose bytes are not UTF-8, as a file system and an environment hold
// them: the framework reads each malformed sequence as U+FFFD.

#include <juce_core/juce_core.h>

#include <fstream>
#include <string>

namespace rawnames
{
    // An encoded zero in its overlong form, then letters: the name that corrupted memory when a
    // folder holding it was listed.
    inline const std::string overlongZero = "\xc0\x80" "ABCDEFGHI";

    // U+FFFD, as the framework's strings hold it.
    inline const std::string replacement = "\xef\xbf\xbd";

    // A string of UTF-8 bytes, as the framework makes one from them.
    inline juce::String utf8 (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    // Writes the bytes into a file of the folder whose name is `name`, byte for byte.
    inline bool writeFile (const juce::File& folder, const std::string& name, const std::string& bytes)
    {
        std::ofstream out (folder.getFullPathName().toStdString() + "/" + name, std::ios::binary);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        return out.good();
    }
}
