// The framework's string as cmake/patches mends it: made from bytes that are not strict UTF-8
// (overlong forms, an encoded zero, surrogates, code points past U+10FFFF, cut-off and stray
// sequences, lead bytes no character has), it holds U+FFFD in place of each malformed sequence and
// nothing its copy routines measure differently; well-formed text is kept as it is. Run under the
// address build, a copy that wrote past its allocation fails here.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    // The code point's bits split as 1111, 111111 and 111101 behind the lead and continuation
    // prefixes, giving EF BF BD. It is a well-formed character itself, so a replacement must
    // survive being read again.
    const std::string fffd = "\xef\xbf\xbd";

    // Bytes, the string they must make, and what they are.
    struct Case
    {
        // Built from literals without a length, so it holds no zero byte; makers that stop at a
        // zero and makers that are given a size therefore see the same text.
        std::string bytes;
        std::string expected;
        // Points at a literal and serves only to name the case in failure messages.
        const char* what;
    };

    // Unicode's recommended practice: one U+FFFD for each longest start of a sequence that could
    // have begun a character, and one for each byte that could not.
    std::string replaced (int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += fffd;
        return text;
    }

    const std::vector<Case>& malformedSequences()
    {
        // The counts follow from which second bytes a lead accepts. E0 needs A0..BF next, so in E0
        // 8F 9A the E0 stands alone and 8F and 9A are strays: three replacements. E2 82 is a valid
        // start that merely ends early, so it makes one.
        static const std::vector<Case> cases {
            { "\xc0\x80", replaced (2), "an encoded zero, overlong" },
            { "\xc1\xbf", replaced (2), "an overlong two-byte form" },
            { "\xe0\x8f\x9a", replaced (3), "an overlong three-byte form" },
            { "\xe0\x80\x80", replaced (3), "a zero in three bytes" },
            { "\xf0\x80\x80\x80", replaced (4), "a zero in four bytes" },
            { "\xf0\x8f\xbf\xbf", replaced (4), "an overlong four-byte form" },
            { "\xed\xa0\x80", replaced (3), "a lone high surrogate" },
            { "\xed\xbf\xbf", replaced (3), "a lone low surrogate" },
            { "\xf4\x90\x80\x80", replaced (4), "U+110000, past the last code point" },
            { "\xf7\xbf\xbf\xbf", replaced (4), "a code point past U+10FFFF with an F7 lead" },
            { "\xf8\x88\x80\x80\x80", replaced (5), "a five-byte form" },
            { "\xfc\x84\x80\x80\x80\x80", replaced (6), "a six-byte form" },
            { "\xc3", replaced (1), "a two-byte sequence cut off" },
            { "\xe2\x82", replaced (1), "a three-byte sequence cut off" },
            { "\xf0\x9f\x98", replaced (1), "a four-byte sequence cut off" },
            { "\x80", replaced (1), "a stray continuation byte" },
            { "\xbf\x80\xbf", replaced (3), "stray continuation bytes" },
            { "\xf5", replaced (1), "an F5 lead byte" },
            { "\xfe\xff", replaced (2), "FE and FF" },
            { "\xe2\x28\xa1", fffd + "(" + fffd, "a sequence broken by ASCII" },
        };
        return cases;
    }

    const std::vector<Case>& wellFormedText()
    {
        // In the last entry alone the bytes and the expected text differ: ED A0 BD is U+D83D and
        // ED B8 80 is U+DE00, which combine as 0x10000 + (0x3D << 10) + 0x200 = U+1F600, or F0 9F
        // 98 80. Comparisons of made strings must therefore use expected, not bytes.
        static const std::vector<Case> cases {
            { "plain ASCII", "plain ASCII", "ASCII" },
            { "caf\xc3\xa9", "caf\xc3\xa9", "a two-byte character" },
            { "\xe2\x82\xac 5", "\xe2\x82\xac 5", "a three-byte character" },
            { "\xef\xbf\xbd", "\xef\xbf\xbd", "U+FFFD itself" },
            { "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!", "a four-byte character" },
            { "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "U+10FFFF, the last code point" },
            { "\xed\x9f\xbf", "\xed\x9f\xbf", "U+D7FF, just below the surrogates" },
            { "\xed\xa0\xbd\xed\xb8\x80", "\xf0\x9f\x98\x80", "a surrogate pair encoded as two sequences" },
        };
        return cases;
    }

    // Every malformed sequence at the start, in the middle and at the end of some text, and at the
    // very end of a buffer, where a cut-off sequence has no zero byte after it.
    std::vector<Case> everyPlacement()
    {
        std::vector<Case> placed;
        for (const auto& c : malformedSequences())
        {
            // The ASCII after a cut-off sequence must not be swallowed by it: C3 followed by "abc"
            // gives one U+FFFD and then all of "abc".
            placed.push_back ({ c.bytes + "abc", c.expected + "abc", c.what });
            // The two-byte character ahead makes byte and character positions differ before the
            // malformed part is reached, so a routine that confuses the two shows up.
            placed.push_back ({ "ab\xc3\xa9" + c.bytes + "cd", "ab\xc3\xa9" + c.expected + "cd", c.what });
            placed.push_back ({ "abc" + c.bytes, "abc" + c.expected, c.what });
        }
        for (const auto& c : wellFormedText())
            placed.push_back (c);
        return placed;
    }

    // Strict UTF-8, as RFC 3629 has it, read independently of the framework.
    bool isStrictUtf8 (const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();)
        {
            const auto lead = (unsigned char) bytes[i];
            int extra = 0;
            // These bounds apply to the second byte only. Raising low to A0 after E0 or to 90
            // after F0 rejects overlong forms; lowering high to 9F after ED rejects surrogates,
            // and to 8F after F4 rejects code points past U+10FFFF.
            unsigned char low = 0x80, high = 0xbf;
            // ED has to be tested before the range E1..EF that contains it, or surrogates would
            // pass. Continuation bytes, C0, C1 and F5..FF match no branch and are refused as
            // leads.
            if (lead < 0x80) extra = 0;
            else if (lead >= 0xc2 && lead <= 0xdf) extra = 1;
            else if (lead == 0xe0) { extra = 2; low = 0xa0; }
            else if (lead == 0xed) { extra = 2; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
            else if (lead == 0xf0) { extra = 3; low = 0x90; }
            else if (lead == 0xf4) { extra = 3; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
            else return false;
            // i + extra is the index of the sequence's last byte, so it must lie below the size.
            // For E2 82 alone that is 0 + 2 >= 2, and the text is refused before the loop below
            // can index past its end.
            if (i + (size_t) extra >= bytes.size())
                return false;
            for (int k = 1; k <= extra; ++k)
            {
                const auto next = (unsigned char) bytes[i + (size_t) k];
                if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                    return false;
            }
            i += (size_t) extra + 1;
        }
        // Empty text falls through to here and counts as strict.
        return true;
    }

    std::string bytesOf (const juce::String& s)
    {
        // The length comes from the string's own count, without the terminating zero, so a wrong
        // count alters the result rather than being hidden. The copy also outlives a temporary
        // argument.
        return std::string (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    // A string is sound when its bytes are strict UTF-8, the framework reads them so too, and every
    // measure of it agrees with its bytes.
    void expectSound (const juce::String& s, const juce::String& where)
    {
        // Measured up to the first zero byte, independently of the counts the string reports,
        // which are compared with it below. For "a" and one U+FFFD it is 4 bytes, so the measures
        // must be 4 without the terminator and 5 with it.
        const auto raw = std::string (s.toRawUTF8());
        EXPECT_TRUE (isStrictUtf8 (raw)) << where;
        // The extra byte lets the check reach the terminating zero.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw.c_str(), (int) raw.size() + 1)) << where;
        EXPECT_EQ (s.getNumBytesAsUTF8(), raw.size()) << where;
        EXPECT_EQ (s.getCharPointer().sizeInBytes(), raw.size() + 1) << where;
        // With no destination, copyToUTF8 only reports the room it needs, terminator included;
        // callers allocate by that figure.
        EXPECT_EQ (s.copyToUTF8 (nullptr, 0), raw.size() + 1) << where;
    }

    // Each way the framework makes a string from bytes.
    struct Maker
    {
        const char* name;
        // The bytes are lent for the call alone, so the returned string must own its text.
        std::function<juce::String (const std::string&)> make;
    };

    const std::vector<Maker>& makersFromUtf8Bytes()
    {
        // The makers find the end of the text by a zero byte, a size, an end pointer or a
        // character limit. The limit of size + 8 cuts nothing, since each character or replacement
        // uses up at least one byte. Construction from a plain char pointer is absent because it
        // widens bytes instead of decoding them, and has its own test.
        static const std::vector<Maker> makers {
            { "String (CharPointer_UTF8)", [] (const std::string& b) { return juce::String (juce::CharPointer_UTF8 (b.c_str())); } },
            { "String (CharPointer_UTF8, maxChars)", [] (const std::string& b) { return juce::String (juce::CharPointer_UTF8 (b.c_str()), b.size() + 8); } },
            { "String (CharPointer_UTF8 start, end)", [] (const std::string& b) { return juce::String (juce::CharPointer_UTF8 (b.data()), juce::CharPointer_UTF8 (b.data() + b.size())); } },
            { "String (std::string)", [] (const std::string& b) { return juce::String (b); } },
            { "String (StringRef)", [] (const std::string& b) { return juce::String (juce::StringRef (b.c_str())); } },
            { "String::fromUTF8 (sized)", [] (const std::string& b) { return juce::String::fromUTF8 (b.data(), (int) b.size()); } },
            { "String::fromUTF8 (to the zero byte)", [] (const std::string& b) { return juce::String::fromUTF8 (b.c_str()); } },
            { "String += const char*", [] (const std::string& b) { juce::String s; s += b.c_str(); return s; } },
            { "String + const char*", [] (const std::string& b) { return juce::String() + b.c_str(); } },
            { "appendCharPointer", [] (const std::string& b) { juce::String s; s.appendCharPointer (juce::CharPointer_UTF8 (b.data()), juce::CharPointer_UTF8 (b.data() + b.size())); return s; } },
            { "MemoryOutputStream::toUTF8", [] (const std::string& b) { juce::MemoryOutputStream out; out.write (b.data(), b.size()); return out.toUTF8(); } },
        };
        return makers;
    }

    // A sized reader sees only the bytes it is given: the buffer ends right after them.
    juce::String fromExactBuffer (const std::string& bytes)
    {
        // Unlike a std::string, the vector puts no zero after the last byte, so reading one byte
        // too many leaves the allocation, where the address build can catch it.
        std::vector<char> exact (bytes.begin(), bytes.end());
        return juce::String::fromUTF8 (exact.data(), (int) exact.size());
    }

    // Where text is checked in blocks of 256 bytes or eight bytes at a time: a sequence that begins
    // at, before or after the edge of a word or a block, or runs across it.
    std::vector<size_t> offsetsAroundWordsAndBlocks()
    {
        std::vector<size_t> offsets;
        // The offsets are unsigned, so 0 - 12 would wrap to a huge value; the first range starts
        // at 0 instead. The ranges are 0..12, 244..268 and 500..524, wide enough for even the
        // six-byte form to begin wholly before an edge or straddle it.
        for (size_t blockStart : { 0, 256, 512 })
            for (size_t offset = blockStart < 12 ? 0 : blockStart - 12; offset <= blockStart + 12; ++offset)
                offsets.push_back (offset);
        return offsets;
    }

    // Malformed bytes would not print legibly in a failure message, hence the hexadecimal form.
    std::string hex (const std::string& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size()).toStdString();
    }
}

TEST (StringFromBytes, EveryMakerReplacesEachMalformedSequenceAndKeepsWellFormedText)
{
    for (const auto& maker : makersFromUtf8Bytes())
        for (const auto& c : everyPlacement())
        {
            const auto where = juce::String (maker.name) + ", " + c.what;
            const auto made = maker.make (c.bytes);
            // The exact bytes are compared first, because a string can be sound in all its
            // measures and still hold the wrong number of replacements.
            EXPECT_EQ (bytesOf (made), c.expected) << where;
            expectSound (made, where);
        }
}

TEST (StringFromBytes, AppendingMalformedBytesToTextKeepsTheTextBeforeThem)
{
    for (const auto& c : everyPlacement())
    {
        // Decoded through CharPointer_UTF8, since the plain char constructor would turn C3 A9 into
        // two characters. The append then has to allow for the bytes already held plus the
        // replacements, which can be longer than their source: C0 80 grows from two bytes to six.
        juce::String text (juce::CharPointer_UTF8 ("before \xc3\xa9 "));
        text += c.bytes.c_str();
        EXPECT_EQ (bytesOf (text), "before \xc3\xa9 " + c.expected) << c.what;
        expectSound (text, c.what);
    }
}

TEST (StringFromBytes, ACutOffSequenceAtTheEndOfAnExactBufferIsReadOnlyWithinIt)
{
    for (const auto& c : malformedSequences())
    {
        const auto made = fromExactBuffer ("abc" + c.bytes);
        EXPECT_EQ (bytesOf (made), "abc" + c.expected) << c.what;
        expectSound (made, c.what);
    }
    // A well-formed character cut by the buffer's size, though whole in memory.
    const std::string euro = "\xe2\x82\xac";
    // The AC lies in memory just past the given size. A reader that looked at it would return the
    // whole character instead of one replacement for E2 82.
    EXPECT_EQ (bytesOf (juce::String::fromUTF8 (euro.data(), 2)), fffd);
}

TEST (StringFromBytes, CharacterLimitsCountTheReplacementsAsCharacters)
{
    // The literal is split because b and c are hexadecimal digits and would otherwise be taken
    // into the \x80 escape.
    const std::string bytes = "a\xc0\x80" "bc";
    // C0 and 80 are replaced separately, so a limit of 2 keeps "a" and the first replacement only,
    // while 4 takes both and reaches "b".
    EXPECT_EQ (bytesOf (juce::String (juce::CharPointer_UTF8 (bytes.c_str()), 2)), "a" + fffd);
    EXPECT_EQ (bytesOf (juce::String (juce::CharPointer_UTF8 (bytes.c_str()), 4)), "a" + fffd + fffd + "b");
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (bytes.c_str()), 0), juce::String());
}

TEST (StringFromBytes, EveryCopyRoutineOfAMendedStringMeasuresWhatItCopies)
{
    for (const auto& maker : makersFromUtf8Bytes())
        for (const auto& c : everyPlacement())
        {
            const auto where = juce::String (maker.name) + ", " + c.what;
            // The spaces, the x and the = give the trimming, searching and replacing routines
            // something to find, with the case's bytes on both sides of the match.
            const auto made = maker.make ("  " + c.bytes + " x=" + c.bytes + "  ");
            // This counts characters, not bytes, so the substrings below are cut at character
            // positions.
            const int length = made.length();

            // Only the soundness of these results is checked, not their content, so a new routine
            // can be added without working out its output for each case.
            const std::vector<std::pair<const char*, juce::String>> copies {
                { "substring", made.substring (1, length - 1) },
                { "substring from each place", made.substring (length / 2) },
                { "trim", made.trim() },
                { "trimStart", made.trimStart() },
                { "trimEnd", made.trimEnd() },
                { "trimCharactersAtStart", made.trimCharactersAtStart (" ") },
                { "fromFirstOccurrenceOf", made.fromFirstOccurrenceOf ("=", false, false) },
                { "upToFirstOccurrenceOf", made.upToFirstOccurrenceOf ("=", false, false) },
                { "fromLastOccurrenceOf", made.fromLastOccurrenceOf (" ", true, false) },
                { "replace", made.replace ("x", "\xc3\xa9\xc3\xa9") },
                { "replaceCharacter", made.replaceCharacter (' ', '_') },
                { "dropLastCharacters", made.dropLastCharacters (3) },
                { "getLastCharacters", made.getLastCharacters (5) },
                { "toUpperCase", made.toUpperCase() },
                { "quoted", made.quoted() },
                { "copy", juce::String (made) },
                { "assign", [&made] { juce::String s ("old"); s = made; return s; }() },
                { "concatenation", made + made },
                { "toUTF8 round trip", juce::String (made.toUTF8()) },
                { "fromUTF8 round trip", juce::String::fromUTF8 (made.toRawUTF8(), (int) made.getNumBytesAsUTF8()) },
                { "toStdString round trip", juce::String (made.toStdString()) },
                { "toWideCharPointer round trip", juce::String (made.toWideCharPointer()) },
                { "toUTF16 round trip", juce::String (made.toUTF16()) },
                { "StringArray join", juce::StringArray::fromTokens (made, " ", "").joinIntoString ("|") },
            };
            // Each copy is measured afresh: a routine that sized its allocation one way and filled
            // it another would leave the counts and the bytes at odds.
            for (const auto& [routine, copy] : copies)
                expectSound (copy, where + ", " + routine);

            EXPECT_EQ (juce::String (made.toUTF8()), made) << where;
            EXPECT_EQ (made.compare (juce::String (made.toStdString())), 0) << where;
            EXPECT_TRUE (made.trim().isNotEmpty()) << where;
            // Exactly as large as the text and its terminator, so that a single byte written
            // beyond the reported count falls outside the allocation.
            std::vector<char> buffer (made.getNumBytesAsUTF8() + 1);
            // The returned count includes the terminating zero, hence the comparison with the full
            // buffer size.
            EXPECT_EQ (made.copyToUTF8 (buffer.data(), buffer.size()), buffer.size()) << where;
            EXPECT_EQ (std::string (buffer.data()), bytesOf (made)) << where;
        }
}

TEST (StringFromBytes, WellFormedTextIsKeptByteForByte)
{
    // The surrogate pair is the exception to keeping bytes: its six become the four of one
    // character, which is why expected is compared.
    for (const auto& c : wellFormedText())
        for (const auto& maker : makersFromUtf8Bytes())
            EXPECT_EQ (bytesOf (maker.make (c.bytes)), c.expected) << maker.name << ", " << c.what;
}

TEST (StringFromBytes, PlainCharPointersStayASCIIWideningEachByte)
{
    // The constructors from a plain char pointer take ASCII; a byte above 127 becomes the character
    // of its value, which is always well formed.
    for (const auto& c : everyPlacement())
    {
        // The limit equals the number of bytes and each byte makes one character, so both strings
        // must be the same. C0 80 becomes U+00C0 and U+0080: length 2, stored as C3 80 C2 80.
        const juce::String widened (c.bytes.c_str()), limited (c.bytes.c_str(), c.bytes.size());
        EXPECT_EQ (widened.length(), (int) c.bytes.size()) << c.what;
        EXPECT_EQ (widened, limited) << c.what;
        expectSound (widened, c.what);
        // Dropping the first character may mean dropping two bytes; a cut made by bytes would
        // leave a stray continuation byte in front.
        expectSound (widened.substring (1), c.what);
    }
}

TEST (StringFromBytes, WritingAReferenceToBytesWritesThemAsTheyAre)
{
    for (const auto& c : everyPlacement())
    {
        juce::MemoryOutputStream out;
        // No juce::String is made here, so nothing is replaced and the expectation is the original
        // bytes, not the expected text.
        out << juce::StringRef (c.bytes.c_str());
        EXPECT_EQ (std::string ((const char*) out.getData(), out.getDataSize()), c.bytes) << c.what;
    }
}

TEST (StringFromBytes, JsonEscapesOfACharacterPastU_FFFFReadAsThatCharacterAndWriteBackAlike)
{
    // The doubled backslashes leave the escapes for the JSON parser to read. The second element's
    // D83D is followed by a full stop rather than a low surrogate, so it stays alone.
    const auto parsed = juce::JSON::parse ("[\"smile \\ud83d\\ude00\", \"lone \\ud83d.\"]");
    EXPECT_EQ (bytesOf (parsed[0].toString()), "smile \xf0\x9f\x98\x80");
    // A lone D83D encodes as ED A0 BD. ED accepts only 80..9F next, so each of the three bytes is
    // replaced separately.
    EXPECT_EQ (bytesOf (parsed[1].toString()), "lone " + replaced (3) + ".");
    // The character is written back as its surrogate pair; the case of the hexadecimal digits is
    // left open.
    EXPECT_TRUE (juce::JSON::toString (parsed[0], true).containsIgnoreCase ("\\ud83d\\ude00"));
}

TEST (StringFromBytes, EachSequenceIsReadAlikeWhereverItFallsInALongText)
{
    // A copy, so that adding the well-formed cases leaves the shared static table unchanged.
    auto sequences = malformedSequences();
    sequences.insert (sequences.end(), wellFormedText().begin(), wellFormedText().end());

    for (const auto& c : sequences)
        for (auto offset : offsetsAroundWordsAndBlocks())
        {
            // The filler adds up to 700 bytes at each offset. The largest offset is 524, so the
            // subtraction cannot wrap and at least 176 bytes follow the sequence, enough for
            // block-wise reading to carry on after it.
            const std::string before (offset, 'a'), after (700 - offset, 'z');
            const auto where = juce::String (c.what) + " at " + juce::String ((int) offset);

            for (const auto& maker : makersFromUtf8Bytes())
                EXPECT_EQ (bytesOf (maker.make (before + c.bytes + after)), before + c.expected + after) << maker.name << ", " << where;

            // Without the filler behind it, the sequence ends at the edge of the allocation as
            // well as near a word or block edge.
            EXPECT_EQ (bytesOf (fromExactBuffer (before + c.bytes)), before + c.expected) << "at the end of an exact buffer, " << where;
        }
}

TEST (StringFromBytes, LongWellFormedTextOfEveryKindOfCharacterIsKeptByteForByte)
{
    std::string text;
    // Built from the expected forms, the text is strict throughout and must come back unchanged.
    // Mixing runs of 40 dashes with single spaces moves the characters to varying places within
    // words and blocks.
    while (text.size() < 3000)
        for (const auto& c : wellFormedText())
            text += c.expected + (text.size() % 3 == 0 ? std::string (40, '-') : " ");

    for (const auto& maker : makersFromUtf8Bytes())
        EXPECT_EQ (bytesOf (maker.make (text)), text) << maker.name;
}

TEST (StringFromBytes, EveryShortSequenceIsReadAlikeByEveryMakerAndKeptExactlyWhenStrict)
{
    // Every lead byte of 0x80 or more, every second byte, and after them bytes at the edges of the
    // continuation range, at each place within a word and with or without text after them.
    const unsigned char laterBytes[] = { 0x41, 0x80, 0xbf, 0xc0 };
    // numRead also chooses the padding of each sequence below, so it must advance once for each
    // one. The loops make 128 * 255 * 16 = 522,240 sequences.
    size_t numRead = 0, numDiffering = 0;
    std::string firstDiffering;

    // The second byte starts at 1 because a zero would end the text early for the makers that stop
    // at one, and they would then differ from the sized ones.
    for (int lead = 0x80; lead <= 0xff; ++lead)
        for (int second = 1; second <= 0xff; ++second)
            for (auto third : laterBytes)
                for (auto fourth : laterBytes)
                {
                    // The prefix of 0 to 7 letters sets the place within a word, and each third
                    // sequence has no letter after it. As 8 and 3 share no factor, 24 sequences in
                    // a row meet each pairing of the two.
                    const auto bytes = std::string (numRead % 8, 'a') + (char) lead + (char) second + (char) third + (char) fourth
                                        + (numRead % 3 == 0 ? "" : "z");
                    ++numRead;

                    // Serves as the reference for the other makers. The limit is the number of
                    // bytes, which the number of characters cannot exceed, so it cuts nothing.
                    const auto byCharacter = bytesOf (juce::String (juce::CharPointer_UTF8 (bytes.c_str()), bytes.size()));
                    juce::String appended ("x");
                    appended += bytes.c_str();

                    // Agreement alone could hide a fault common to the makers, so the reference is
                    // also judged by isStrictUtf8: its result must be strict, and must equal the
                    // input exactly when the input was strict. No surrogate pair fits in four
                    // bytes, so that exception does not arise.
                    const auto alike = bytesOf (fromExactBuffer (bytes)) == byCharacter
                                        && bytesOf (juce::String (juce::CharPointer_UTF8 (bytes.c_str()))) == byCharacter
                                        && bytesOf (juce::String (bytes)) == byCharacter
                                        && bytesOf (appended) == "x" + byCharacter
                                        && isStrictUtf8 (byCharacter)
                                        && (byCharacter == bytes) == isStrictUtf8 (bytes);

                    // The count rises only for a sequence that differs, and the first one is kept;
                    // a general failure then gives one message instead of hundreds of thousands.
                    if (! alike && numDiffering++ == 0)
                        firstDiffering = hex (bytes);
                }

    EXPECT_EQ (numDiffering, 0u) << "of " << numRead << " sequences; the first: " << firstDiffering;
}
