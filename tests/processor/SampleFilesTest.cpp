/*
 * Exercises the listing of a samples folder and the checks a sample file passes before it is
 * opened. The listing tests fill temporary folders, scan them, and compare the sorted names, the
 * lookups and the steps to the next and previous file; a list stays empty until it is scanned. The
 * others hand files to SampleFiles::open, which gives back a reader, or null with the reason in a
 * string the tests compare word for word. Those files come from a scripted text format that can
 * claim any header, from WAV files altered in place, and from stored reproducers.
 */
#include <gtest/gtest.h>
#include "RawNames.h"
#include "SampleFolder.h"
#include "ScriptedAudioFormat.h"
#include "SignalTools.h"

#include "processor/SampleFiles.h"

#include <sys/stat.h>
#include <unistd.h>

using samplefolder::TemporaryFolder;
using samplefolder::writeWav;

namespace
{
    // The basic formats' file patterns, which decide what a scan lists. The scripted format is not
    // among them.
    juce::String wildcard()
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return formats.getWildcardForAllFormats();
    }

    juce::StringArray names (const SamplesFolder& list)
    {
        juce::StringArray result;
        for (const auto& f : list.files())
            result.add (f.getFileName());
        return result;
    }
}

TEST (SamplesFolder, ListsAudioFilesSortedIgnoringCase)
{
    TemporaryFolder temp;
    // Covers the filter as well as the order: notes.txt matches no pattern and nested/c.wav lies a
    // level down, so neither is listed, while the hidden file is.
    for (const char* name : { "b.wav", "A.flac", ".hidden.wav", "notes.txt", "nested/c.wav", "Full_Drums_120.ogg", "full_drums_120.wav" })
        temp.touch (name);
    TemporaryFolder elsewhere;
    const auto outside = elsewhere.touch ("elsewhere.wav");
    // The link's own name ends in .aiff but its target, outside the folder, in .wav, so the
    // listing shows which of the two names is used.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), temp.folder.getChildFile ("linked.aiff").getFullPathName().toRawUTF8()), 0);

    SamplesFolder list (temp.folder, wildcard());
    EXPECT_TRUE (list.isEmpty()) << "nothing is read before the first scan";
    list.scan();
    // The two drum files are equal up to the extension when case is ignored, so .ogg before .wav
    // settles their order.
    EXPECT_EQ (names (list), juce::StringArray ({ ".hidden.wav", "A.flac", "b.wav", "Full_Drums_120.ogg", "full_drums_120.wav", "linked.aiff" }));
}

TEST (SamplesFolder, FindsNamesExactlyAndWrapsBothWays)
{
    TemporaryFolder temp;
    for (const char* name : { "Full_Drums_120.ogg", "full_drums_120.wav", "Chord Sequence C Minor_120.wav" })
        temp.touch (name);
    SamplesFolder list (temp.folder, wildcard());
    list.scan();
    ASSERT_EQ (list.files().size(), 3);

    // Sorted, the chord file is 0, the .ogg 1 and the .wav 2. Names are matched without extension
    // and with exact case, which is all that tells the two drum files apart.
    EXPECT_EQ (list.indexOfName ("Full_Drums_120"), 1);
    EXPECT_EQ (list.indexOfName ("full_drums_120"), 2);
    EXPECT_EQ (list.indexOfName ("FULL_DRUMS_120"), -1);
    EXPECT_EQ (list.indexOfName ("Full_Drums_120.ogg"), -1);
    EXPECT_EQ (list.indexOfName ("Chord Sequence C Minor_120"), 0);
    EXPECT_EQ (list.indexOfFile (temp.folder.getChildFile ("full_drums_120.wav")), 2);
    // The whole path counts: the same file name in another folder is no match.
    EXPECT_EQ (list.indexOfFile (juce::File ("/elsewhere/full_drums_120.wav")), -1);

    // From -1, no current file, next gives the first and previous the last. With three files, next
    // from 2 wraps to 0 and previous from 0 wraps to 2.
    struct Step { int from, next, previous; };
    for (const auto& s : { Step { -1, 0, 2 }, Step { 0, 1, 2 }, Step { 1, 2, 0 }, Step { 2, 0, 1 } })
    {
        EXPECT_EQ (list.nextIndex (s.from), s.next) << s.from;
        EXPECT_EQ (list.previousIndex (s.from), s.previous) << s.from;
    }
}

TEST (SamplesFolder, MissingOrEmptyFolderListsNothing)
{
    TemporaryFolder temp;
    for (const auto& folder : { temp.folder, temp.folder.getChildFile ("missing") })
    {
        SamplesFolder list (folder, wildcard());
        list.scan();
        EXPECT_TRUE (list.isEmpty());
        // With no files there is nothing to wrap to, so the answer stays -1 and must not be used
        // as an index.
        EXPECT_EQ (list.nextIndex (-1), -1);
        EXPECT_EQ (list.previousIndex (-1), -1);
        EXPECT_EQ (list.indexOfName ("Full_Drums_120"), -1);
    }
}

// A name whose bytes are not UTF-8 is listed readably, each malformed sequence read as U+FFFD; the
// file under that name is then not on the disk, and is refused as any missing file is.
TEST (SamplesFolder, ANameThatIsNotUtf8IsListedReadablyAndRefusedAsMissing)
{
    TemporaryFolder temp;
    // Its bytes are reused under the malformed name, so that file's audio is good and only its
    // name can cause the refusal.
    const auto audio = writeWav (temp.folder.getChildFile ("b.wav"), signals::constant (2, 100, 0.5f), 48000.0);
    juce::MemoryBlock wav;
    ASSERT_TRUE (audio.loadFileAsData (wav));
    ASSERT_TRUE (rawnames::writeFile (temp.folder, rawnames::overlongZero + ".wav", std::string ((const char*) wav.getData(), wav.getSize())));

    SamplesFolder list (temp.folder, wildcard());
    list.scan();
    const auto listed = rawnames::utf8 (rawnames::replacement + rawnames::replacement + "ABCDEFGHI");
    EXPECT_EQ (names (list), juce::StringArray ("b.wav", listed + ".wav"));
    EXPECT_EQ (list.indexOfName (listed), 1);
    EXPECT_EQ (list.nextIndex (0), 1);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String why;
    // Index 1 holds the readable name, which no longer has the bytes of the name on disk, so the
    // path leads nowhere. Index 0 has the same audio under a plain name and opens.
    EXPECT_EQ (SampleFiles::open (formats, list.files()[1], [] { return true; }, why), nullptr);
    EXPECT_EQ (why, "could not be found");
    EXPECT_NE (SampleFiles::open (formats, list.files()[0], [] { return true; }, why), nullptr);
}

TEST (SamplesFolder, TheProjectsSamplesFolderIsFixedAtBuildTime)
{
    EXPECT_EQ (SampleFiles::samplesFolder().getParentDirectory(), SampleFiles::projectDirectory());
    EXPECT_EQ (SampleFiles::samplesFolder().getFileName(), "samples");
    EXPECT_TRUE (SampleFiles::projectDirectory().getChildFile ("CMakeLists.txt").existsAsFile());
}

namespace
{
    // A stereo WAV file of 1000 frames, its data chunk's size raised by `claimedExtraBytes`, then
    // its bytes cut to `keptBytes` (all when negative).
    juce::File wavClaiming (const juce::File& file, juce::uint32 claimedExtraBytes, int keptBytes)
    {
        writeWav (file, signals::constant (2, 1000, 0.5f), 48000.0);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        auto* data = static_cast<char*> (bytes.getData());
        // The first chunk follows the 12 bytes of RIFF, size and WAVE. Each chunk is a 4-byte id,
        // a 4-byte little-endian size and the data, hence the step of 8 plus the size; the loop's
        // condition keeps both header fields within the block.
        for (size_t i = 12; i + 8 <= bytes.getSize(); i += 8 + (size_t) juce::ByteOrder::littleEndianInt (data + i + 4))
        {
            if (juce::String (data + i, 4) == "data")
            {
                const auto size = juce::ByteOrder::littleEndianInt (data + i + 4) + claimedExtraBytes;
                // Low byte first, as RIFF stores sizes, whatever the machine's own order: 0x0F4240
                // would go in as 40 42 0F 00.
                for (int b = 0; b < 4; ++b)
                    data[i + 4 + (size_t) b] = (char) ((size >> (8 * b)) & 0xff);
                break;
            }
        }
        // Cutting comes after the size is patched, so the header goes on claiming the audio that
        // was cut. keptBytes must not exceed the block's size, as it is used unchecked.
        file.replaceWithData (bytes.getData(), keptBytes < 0 ? bytes.getSize() : (size_t) keptBytes);
        return file;
    }
}

// Every check a file's header meets before anything is sized from it: a rate audio files use, some
// audio, at most ten minutes, and no more than the file can hold.
TEST (SampleFiles, HeadersAreCheckedBeforeAnythingIsRead)
{
    TemporaryFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The manager takes ownership of the format and deletes it.
    formats.registerFormat (new scriptedaudio::Format(), false);
    constexpr const char* accepted = "";
    constexpr const char* badRate = "has a sample rate the player cannot take (it takes 8 kHz to 768 kHz)";
    constexpr const char* tooLong = "is longer than 10 minutes, the most the player takes";
    constexpr const char* moreThanItHolds = "claims more audio than the file holds (it may be cut off)";
    const auto tooManyChannels = [] (int channels)
    {
        return "has " + juce::String (channels) + " channels, more than the player takes (it takes up to 64 and plays the first two)";
    };

    // A scripted file's text, padded to `bytes` so it could hold that many frames of a compressed format.
    struct Row { const char* what; const char* contents; int bytes; juce::String why; };
    // The text gives the rate, the frames and, optionally, the channels. Ten minutes at 8000 Hz
    // are 8000 × 600 = 4800000 frames, so one more is too long. At 8192 frames a byte, 13 bytes
    // can hold 106496 frames, while the 12 bytes of "44100 200000" can hold only 98304. Rows that
    // break two rules fix the order of the checks: a bad rate is reported before too many
    // channels, and too great a length before more audio than the file holds.
    const Row rows[] {
        { "the lowest rate", "8000 1000", 0, accepted },
        { "below it", "7999 1000", 0, badRate },
        { "the highest rate", "768000 1000", 0, accepted },
        { "above it", "768001 1000", 0, badRate },
        { "two samples at 2147483647 Hz", "2147483647 2", 0, badRate },
        { "no rate", "0 1000", 0, badRate },
        { "a rate that is not a number", "nan 1000", 0, badRate },
        { "no samples", "44100 0", 0, "holds no audio" },
        { "no channels", "44100 1000 0", 0, "holds no audio" },
        { "64 channels", "44100 1000 64", 0, accepted },
        { "65 channels", "44100 1000 65", 0, tooManyChannels (65) },
        { "65535 channels", "44100 1000 65535", 0, tooManyChannels (65535) },
        { "too many channels at a rate it cannot take", "1 1000 65", 0, badRate },
        { "ten minutes", "8000 4800000", 600, accepted },
        { "a sample more", "8000 4800001", 600, tooLong },
        { "an hour", "44100 158760000", 20000, tooLong },
        { "2^31 samples", "768000 2147483648", 0, tooLong },
        { "more than 8192 frames a byte", "44100 200000", 0, moreThanItHolds },
        { "as many", "44100 106496", 13, accepted },
    };
    for (const auto& row : rows)
    {
        const auto file = temp.folder.getChildFile ("header.scripted");
        // Padding never shortens, so rows with 0 keep the length of their text, and that length
        // sets how many frames they may claim.
        file.replaceWithText (juce::String (row.contents).paddedRight (' ', row.bytes));
        juce::String why;
        const auto reader = SampleFiles::open (formats, file, [] { return true; }, why);
        EXPECT_EQ (why, row.why) << row.what;
        EXPECT_EQ (reader != nullptr, why.isEmpty()) << row.what;
    }

    // The plain formats hold every frame whole: their claim is held against the file's size.
    struct WavRow { const char* what; juce::uint32 extraBytes; int keptBytes; const char* why; };
    for (const auto& row : { WavRow { "as written", 0, -1, accepted }, WavRow { "cut off half way", 0, 3000, moreThanItHolds },
                             WavRow { "claiming a megabyte more", 1000000, -1, moreThanItHolds } })
    {
        juce::String why;
        const auto file = wavClaiming (temp.folder.getChildFile ("claims.wav"), row.extraBytes, row.keptBytes);
        EXPECT_EQ (SampleFiles::open (formats, file, [] { return true; }, why) != nullptr, juce::String (row.why).isEmpty()) << row.what;
        EXPECT_EQ (why, row.why) << row.what;
    }

    // A frame of the hostile files is wider than the framework's readers once read in one pass.
    const auto hostileSamples = juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files");
    // At 32 bits a sample, 1441 channels make a frame of 1441 × 4 = 5764 bytes. The limit of 64
    // channels refuses both files at opening, so no such frame has to be played.
    for (const auto& name : { "sample_wav_1441_channels_32bit_frame_wider_than_reader_buffer_hangs_loader.wav",
                              "sample_aiff_1441_channels_32bit_frame_wider_than_reader_buffer_hangs_loader.aiff" })
    {
        juce::String why;
        EXPECT_EQ (SampleFiles::open (formats, hostileSamples.getChildFile (name), [] { return true; }, why), nullptr) << name;
        EXPECT_EQ (why, tooManyChannels (1441)) << name;
    }

    // The framework reads WAV and AIFF files' chunks within the file: the hostile files that hung or
    // crashed it open at once, playable or refused as unreadable, as is a frame of no whole byte.
    constexpr const char* unreadable = "is not an audio file the player can read";
    juce::MemoryOutputStream fourBits;
    // writeInt stores the low byte first, so one number can carry two 16-bit fields: 0x40001 has
    // the 4 bits in its upper half. The eleven numbers make 44 bytes, and the 36 is what follows
    // the first 8. The 24000 is the byte rate, 48000 × 4 / 8.
    for (const int field : { 0x46464952, 36, 0x45564157, 0x20746d66, 16, 0x10001, 48000, 24000, 0x40001, 0x61746164, 0 })
        fourBits.writeInt (field); // RIFF, WAVE, then a format of one channel of 4 bits, and no data
    temp.folder.getChildFile ("4 bits.wav").replaceWithData (fourBits.getData(), fourBits.getDataSize());
    // The LIST and cue files open in their WAV form and are refused in their RF64 form, so a
    // change in chunk reading shows up as a different answer, not only as a hang.
    for (const auto& [file, expected] : { std::pair { hostileSamples.getChildFile ("sample_wav_LIST_adtl_past_file_end_endless_loop.wav"), accepted },
                                          std::pair { hostileSamples.getChildFile ("sample_rf64_LIST_adtl_past_file_end_endless_loop.wav"), unreadable },
                                          std::pair { hostileSamples.getChildFile ("sample_wav_cue_chunk_claims_2GB_metadata_loop_hang.wav"), accepted },
                                          std::pair { hostileSamples.getChildFile ("sample_rf64_cue_chunk_claims_1.8GB_metadata_loop_hang.wav"), unreadable },
                                          std::pair { hostileSamples.getChildFile ("sample_wav_inst_chunk_claims_4GB_calloc.wav"), accepted },
                                          std::pair { hostileSamples.getChildFile ("sample_aiff_1ch_4bit_frame_width_0_divide_by_zero.aiff"), unreadable },
                                          std::pair { hostileSamples.getChildFile ("sample_aiff_1ch_4bit_ssnd_first_frame_width_0_divide_by_zero.aiff"), unreadable },
                                          std::pair { temp.folder.getChildFile ("4 bits.wav"), unreadable } })
    {
        juce::String why;
        EXPECT_EQ (SampleFiles::open (formats, file, [] { return true; }, why) != nullptr, juce::String (expected).isEmpty()) << file.getFileName();
        EXPECT_EQ (why, expected) << file.getFileName();
    }

    juce::String why;
    const auto pipe = temp.folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // The pipe is named .wav, so its extension passes and only the kind of file can refuse it.
    EXPECT_EQ (SampleFiles::open (formats, pipe, [] { return true; }, why), nullptr) << "a pipe's reader would wait for a writer";
    EXPECT_EQ (why, "is not an ordinary file (it may be a pipe or a device)");
    EXPECT_EQ (SampleFiles::open (formats, temp.folder.getChildFile ("missing.wav"), [] { return true; }, why), nullptr);
    EXPECT_EQ (why, "could not be found");
    // Text of the shape the scripted format reads, so the extension alone is left to cause the
    // refusal.
    temp.folder.getChildFile ("notes.txt").replaceWithText ("44100 1000");
    EXPECT_EQ (SampleFiles::open (formats, temp.folder.getChildFile ("notes.txt"), [] { return true; }, why), nullptr);
    EXPECT_EQ (why, "is not an audio file the player can read") << "formats are chosen by the file's extension";
}
