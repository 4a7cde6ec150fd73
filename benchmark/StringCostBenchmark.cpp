// What the framework's strings cost to make from bytes, in instructions: built twice from this file,
// against the framework as cmake/patches mends it (strings read bytes as strict UTF-8) and against
// the installed one, and run a case at a time under callgrind by scripts/string-cost.sh, which
// compares the two. Instruction counts stay the same from run to run on a busy machine.
//
//   brimvale_string_cost_patched --list    one line per case: number, path, size, text
//   brimvale_string_cost_patched N         runs case N once; only brimvale_measured_case is counted

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The bytes of a case, and the same text already held by a string.
    struct Piece
    {
        const std::string& bytes;
        const juce::String& held;
    };

    using Path = juce::String (*) (const Piece&);

    struct NamedPath
    {
        const char* name;
        Path make;
    };

    juce::CharPointer_UTF8 startOf (const std::string& b) { return juce::CharPointer_UTF8 (b.c_str()); }
    juce::CharPointer_UTF8 endOf (const std::string& b)   { return juce::CharPointer_UTF8 (b.c_str() + b.size()); }

    // Every way a string is made that the strict reading of bytes touches.
    const std::vector<NamedPath>& paths()
    {
        static const std::vector<NamedPath> all {
            { "String (CharPointer_UTF8)",             [] (const Piece& p) { return juce::String (startOf (p.bytes)); } },
            { "String (CharPointer_UTF8, maxChars)",   [] (const Piece& p) { return juce::String (startOf (p.bytes), p.bytes.size()); } },
            { "String (CharPointer_UTF8 start, end)",  [] (const Piece& p) { return juce::String (startOf (p.bytes), endOf (p.bytes)); } },
            { "String (std::string)",                  [] (const Piece& p) { return juce::String (p.bytes); } },
            { "String (StringRef)",                    [] (const Piece& p) { return juce::String (juce::StringRef (p.bytes.c_str())); } },
            { "String::fromUTF8 (sized)",              [] (const Piece& p) { return juce::String::fromUTF8 (p.bytes.data(), (int) p.bytes.size()); } },
            { "String::fromUTF8 (to the zero byte)",   [] (const Piece& p) { return juce::String::fromUTF8 (p.bytes.c_str()); } },
            { "appendCharPointer (start, end)",        [] (const Piece& p) { juce::String s ("> "); s.appendCharPointer (startOf (p.bytes), endOf (p.bytes)); return s; } },
            { "String += const char*",                 [] (const Piece& p) { juce::String s ("> "); s += p.bytes.c_str(); return s; } },
            { "String + const char*",                  [] (const Piece& p) { return juce::String ("> ") + p.bytes.c_str(); } },
            { "String += String",                      [] (const Piece& p) { juce::String s ("> "); s += p.held; return s; } },
            { "String += StringRef",                   [] (const Piece& p) { juce::String s ("> "); s += juce::StringRef (p.held); return s; } },
            { "String + String",                       [] (const Piece& p) { return juce::String ("> ") + p.held; } },
            { "const char* + String",                  [] (const Piece& p) { return "> " + p.held; } },
            { "(\" \" + s).trim()",                    [] (const Piece& p) { return (" " + p.held).trim(); } },
            { "String::substring (2)",                 [] (const Piece& p) { return p.held.substring (2); } },
        };
        return all;
    }

    enum class Size { large, small };
    enum class Text { ascii, mixed };

    constexpr size_t largeBytes = 10 << 20;
    constexpr size_t smallCount = 100000;

    // A line such as a file name, a preset or a log holds; in the mixed one two characters in five
    // take more than a byte (three bytes in five): accented Latin, Greek, Cyrillic, Japanese, an emoji.
    const char* lineOf (Text text)
    {
        return text == Text::ascii ? "Full_Drums_120.wav at 48000 Hz, 2 channels; preset \"Warm Tape\" mix 0.75\n"
                                   : "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln: caf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve \xe2\x80\x93 "
                                     "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac, "
                                     "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9, "
                                     "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 "
                                     "\xf0\x9f\x8e\xb5 drums 120\n";
    }

    bool startsCharacter (char byte) { return (((unsigned char) byte) & 0xc0) != 0x80; }

    // The line repeated to at least `bytes` bytes, then cut back to where a character starts.
    std::string repeatedText (Text text, size_t bytes)
    {
        const std::string line = lineOf (text);
        std::string all;
        all.reserve (bytes + line.size());
        while (all.size() < bytes)
            all += line;
        size_t end = bytes;
        while (! startsCharacter (all[end]))
            --end;
        all.resize (end);
        return all;
    }

    // Pieces of 4 to 40 bytes cut from running text, each ending where a character starts.
    std::vector<std::string> smallPieces (Text text)
    {
        const auto source = repeatedText (text, smallCount * 48);
        std::vector<std::string> pieces;
        pieces.reserve (smallCount);
        size_t start = 0;
        for (size_t i = 0; i < smallCount; ++i)
        {
            auto end = start + 4 + i % 37;
            while (! startsCharacter (source[end]))
                ++end;
            pieces.push_back (source.substr (start, end - start));
            start = end;
        }
        return pieces;
    }

    struct Inputs
    {
        std::vector<std::string> bytes;
        std::vector<juce::String> held;
    };

    Inputs inputsFor (Size size, Text text)
    {
        Inputs inputs;
        if (size == Size::large)
            inputs.bytes.push_back (repeatedText (text, largeBytes));
        else
            inputs.bytes = smallPieces (text);

        for (const auto& b : inputs.bytes)
            inputs.held.push_back (juce::String::fromUTF8 (b.data(), (int) b.size()));
        return inputs;
    }

    struct Case
    {
        const NamedPath& path;
        Size size;
        Text text;
    };

    std::vector<Case> cases()
    {
        std::vector<Case> all;
        for (const auto& path : paths())
            for (auto size : { Size::large, Size::small })
                for (auto text : { Text::ascii, Text::mixed })
                    all.push_back ({ path, size, text });
        return all;
    }
}

// The only function callgrind counts: every string the case makes, and its release.
extern "C" __attribute__ ((noinline)) size_t brimvale_measured_case (Path make, const Inputs& inputs)
{
    size_t made = 0;
    for (size_t i = 0; i < inputs.bytes.size(); ++i)
        made += make ({ inputs.bytes[i], inputs.held[i] }).isNotEmpty() ? 1 : 0;
    return made;
}

int main (int argc, char* argv[])
{
    const auto all = cases();

    if (argc == 2 && std::strcmp (argv[1], "--list") == 0)
    {
        for (size_t i = 0; i < all.size(); ++i)
            std::printf ("%zu\t%s\t%s\t%s\n", i, all[i].path.name,
                         all[i].size == Size::large ? "10 MB" : "100,000 small",
                         all[i].text == Text::ascii ? "ASCII" : "mixed");
        return 0;
    }

    const auto index = argc == 2 ? std::strtoul (argv[1], nullptr, 10) : all.size();
    if (index >= all.size())
    {
        std::fprintf (stderr, "usage: %s --list | CASE (0 to %zu)\n", argv[0], all.size() - 1);
        return 2;
    }

    const auto& c = all[index];
    const auto inputs = inputsFor (c.size, c.text);
    const auto made = brimvale_measured_case (c.path.make, inputs);
    return made == inputs.bytes.size() ? 0 : 1;
}
