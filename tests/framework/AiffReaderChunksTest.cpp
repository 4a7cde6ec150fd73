// The framework's AIFF reader as cmake/patches mends it: every chunk it parses, built small with a
// size or a count it does not hold, is read within a bound of processor time and of heap that
// grows with the file, and is either refused or read with its audio intact; well-formed files
// read their samples and metadata as they always did. The same for the FLAC reader's metadata and
// the Ogg reader's codebooks.

#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <cmath>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Big-endian fields, as AIFF writes them.
    Bytes be16 (int v) { return { (juce::uint8) (v >> 8), (juce::uint8) v }; }
    Bytes be32 (juce::uint32 v) { return { (juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8), (juce::uint8) v }; }
    Bytes text (const char* s) { return Bytes (s, s + std::strlen (s)); }

    Bytes join (std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }

    Bytes repeated (juce::uint8 byte, size_t count) { return Bytes (count, byte); }

    // A chunk whose header claims `claimed` bytes, its fields as given (and a pad byte after an odd
    // number of them, as AIFF aligns chunks).
    Bytes chunk (const char* type, const Bytes& fields, std::optional<juce::uint32> claimed = {})
    {
        auto bytes = join ({ text (type), be32 (claimed.value_or ((juce::uint32) fields.size())), fields });
        if (fields.size() % 2 != 0 && ! claimed.has_value())
            bytes.push_back (0);
        return bytes;
    }

    Bytes form (const Bytes& chunks, const char* formType = "AIFF", std::optional<juce::uint32> claimed = {})
    {
        return join ({ text ("FORM"), be32 (claimed.value_or ((juce::uint32) (4 + chunks.size()))), text (formType), chunks });
    }

    // 44.1 kHz as an 80-bit float, and rates the reader refuses.
    const Bytes rate44100 { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    const Bytes rateZero (10, 0);
    const Bytes rateNaN { 0x7f, 0xff, 0xc0, 0, 0, 0, 0, 0, 0, 0 };
    const Bytes rateInfinite { 0x7f, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 0 };
    const Bytes rateNegative { 0xc0, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    const Bytes rate2GHz { 0x40, 0x1e, 0xee, 0x6b, 0x28, 0, 0, 0, 0, 0 };

    Bytes comm (int channels, juce::uint32 frames, int bits, const Bytes& rate = rate44100)
    {
        return chunk ("COMM", join ({ be16 (channels), be32 (frames), be16 (bits), rate }));
    }

    // An AIFC format chunk with its compression type and name.
    Bytes commCompressed (int channels, juce::uint32 frames, int bits, const char* compression)
    {
        return chunk ("COMM", join ({ be16 (channels), be32 (frames), be16 (bits), rate44100, text (compression), { 0 } }));
    }

    // The audio of most rows: two channels of 16 bits, frame f holding (f + 1) * 1000 on the left
    // and its negative on the right.
    constexpr int kFrames = 10;
    int sampleOf (int channel, int frame) { return (channel == 0 ? 1 : -1) * (frame + 1) * 1000; }

    Bytes stereoSamples (int frames = kFrames)
    {
        Bytes bytes;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                for (auto b : be16 (sampleOf (c, f)))
                    bytes.push_back (b);
        return bytes;
    }

    Bytes ssnd (const Bytes& samples, juce::uint32 offset = 0, std::optional<juce::uint32> claimed = {})
    {
        return chunk ("SSND", join ({ be32 (offset), be32 (0), repeated (0, offset), samples }), claimed);
    }

    const Bytes stereoComm = comm (2, kFrames, 16);
    const Bytes stereoSound = ssnd (stereoSamples());

    // The expected audio: the first `frames` frames of the rows' audio.
    juce::AudioBuffer<float> stereoAudio (int frames = kFrames)
    {
        juce::AudioBuffer<float> audio (2, frames);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < frames; ++f)
                audio.setSample (c, f, (float) sampleOf (c, f) / 32768.0f);
        return audio;
    }

    Bytes stereoFileWith (const Bytes& chunkBefore, const Bytes& chunkAfter = {})
    {
        return form (join ({ chunkBefore, stereoComm, stereoSound, chunkAfter }));
    }

    // What a row's file must give: nothing (refused), or this audio and these metadata values.
    struct Expected
    {
        std::optional<juce::AudioBuffer<float>> audio;
        std::map<juce::String, juce::String> metadata;
    };

    const Expected refused {};
    Expected reads (juce::AudioBuffer<float> audio, std::map<juce::String, juce::String> metadata = {})
    {
        return { std::move (audio), std::move (metadata) };
    }

    struct Row
    {
        std::string name;
        Bytes file;
        Expected expected;
    };

    void PrintTo (const Row& row, std::ostream* out) { *out << row.name; }

    // What opening took: the processor time of the thread that opened the file, the most heap held
    // meanwhile beyond what was held before, and the reader, if it opened, with the bytes it reads.
    struct Opening
    {
        double cpuSeconds = 0.0;
        long long heapBytes = 0;
        std::shared_ptr<const Bytes> file;
        std::unique_ptr<juce::AudioFormatReader> reader;
    };

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // Opens the bytes as the format manager does (the stream stays the caller's when opening
    // fails), on a thread of its own that is waited for no longer than a generous cap, so that a
    // reader that never ends fails the test instead of holding it up (it is left with what it owns).
    template <typename Format>
    std::optional<Opening> openWithin (const Bytes& bytes)
    {
        const auto file = std::make_shared<const Bytes> (bytes);
        std::packaged_task<Opening()> open ([file]
        {
            Format format;
            Opening opening;
            opening.file = file;
            auto* stream = new juce::MemoryInputStream (file->data(), file->size(), false);
            const auto start = threadCpuSeconds();
            opening.reader.reset (format.createReaderFor (stream, false));
            opening.cpuSeconds = threadCpuSeconds() - start;
            if (opening.reader == nullptr)
                delete stream;
            return opening;
        });
        auto result = open.get_future();
        const allocations::PeakHeapGrowth heap;
        std::thread (std::move (open)).detach();
        if (result.wait_for (std::chrono::seconds (30)) != std::future_status::ready)
            return std::nullopt;
        auto opening = result.get();
        opening.heapBytes = heap.bytes();
        return opening;
    }

    // The bounds every opening keeps: a processor time far above what a linear reading of a file
    // this small takes (the most any row takes is some tens of milliseconds, under a sanitizer), and
    // a heap of the reader's own fixed needs plus a multiple of the file's size. The multiple is set
    // by the densest metadata: each cue takes eight bytes of the file and becomes four named values,
    // which the framework holds in two maps as it reads them, some 135 bytes of heap a byte.
    // The FLAC reader's fixed needs are larger: the decoder's stream buffer and the blocks of
    // samples (84 KB for stereo blocks of 4,096 frames).
    constexpr double kCpuSecondsBound = 2.0;
    template <typename Format> constexpr long long kFixedHeap = 64 * 1024;
    template <> constexpr long long kFixedHeap<juce::FlacAudioFormat> = 1024 * 1024;
    template <> constexpr long long kFixedHeap<juce::OggVorbisAudioFormat> = 4 * 1024 * 1024;

    template <typename Format = juce::AiffAudioFormat>
    void expectWithinBounds (const Opening& opening, size_t fileBytes, const juce::String& name)
    {
        EXPECT_LE (opening.cpuSeconds, kCpuSecondsBound) << name;
        EXPECT_LE (opening.heapBytes, kFixedHeap<Format> + 160 * (long long) fileBytes) << name << " (a file of " << fileBytes << " bytes)";
    }

    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) reader.lengthInSamples);
        EXPECT_TRUE (reader.read (&audio, 0, audio.getNumSamples(), 0, true, true));
        return audio;
    }

    // The same samples, exactly or within `tolerance`.
    void expectSameAudio (const juce::AudioBuffer<float>& read, const juce::AudioBuffer<float>& expected, const juce::String& name,
                          float tolerance = 0.0f)
    {
        ASSERT_EQ (read.getNumChannels(), expected.getNumChannels()) << name;
        ASSERT_EQ (read.getNumSamples(), expected.getNumSamples()) << name;
        for (int c = 0; c < expected.getNumChannels(); ++c)
            for (int f = 0; f < expected.getNumSamples(); ++f)
                ASSERT_NEAR (read.getSample (c, f), expected.getSample (c, f), tolerance) << name << ", channel " << c << ", frame " << f;
    }

    template <typename Format = juce::AiffAudioFormat>
    void expectRead (const Row& row)
    {
        const auto opening = openWithin<Format> (row.file);
        ASSERT_TRUE (opening.has_value()) << row.name << " was not opened within 30 s";
        expectWithinBounds<Format> (*opening, row.file.size(), row.name);
        const auto& reader = opening->reader;
        ASSERT_EQ (reader != nullptr, row.expected.audio.has_value()) << row.name << (reader != nullptr ? " opened" : " was refused");
        if (reader == nullptr)
            return;
        expectSameAudio (readAll (*reader), *row.expected.audio, row.name);
        for (const auto& [key, value] : row.expected.metadata)
            EXPECT_EQ (reader->metadataValues[key], value) << row.name << ": " << key;
    }

    Bytes zeroLength (const char* type) { return chunk (type, {}); }

    // A chunk of tags of Apple loops: its four bytes of count, then the text.
    Bytes cate (const Bytes& tags, std::optional<juce::uint32> claimed = {}) { return chunk ("cate", join ({ be32 (1), tags }), claimed); }

    // The fields of an Apple loop chunk ("basc"): 84 bytes, of which these are read.
    Bytes basc (juce::uint32 beats, int rootNote, int key, int numerator, int denominator)
    {
        return chunk ("basc", join ({ be32 (1), be32 (beats), be16 (rootNote), be16 (key), be16 (numerator), be16 (denominator),
                                      be16 (2), repeated (0, 66) }));
    }

    Bytes marker (int identifier, juce::uint32 offset, const char* name)
    {
        const auto length = std::strlen (name);
        auto bytes = join ({ be16 (identifier), be32 (offset), { (juce::uint8) length }, text (name) });
        if (length % 2 == 0)
            bytes.push_back (0);
        return bytes;
    }

    Bytes note (juce::uint32 timeStamp, int identifier, const char* content)
    {
        const auto length = std::strlen (content);
        auto bytes = join ({ be32 (timeStamp), be16 (identifier), be16 ((int) length), text (content) });
        if (length % 2 != 0)
            bytes.push_back (0);
        return bytes;
    }

    // 20 bytes of instrument fields: base note 60, detune -3, notes 10..100, velocities 1..127, gain -6.
    const Bytes instFields { 60, 0xfd, 10, 100, 1, 127, 0xff, 0xfa, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0 };

    std::vector<Row> faultRows()
    {
        std::vector<Row> rows {
            // The FORM
            { "FormClaimingMoreThanTheFile", form (join ({ stereoComm, stereoSound }), "AIFF", 0x7ffffff0), reads (stereoAudio()) },
            { "FormEndingBeforeTheSoundData", form (join ({ stereoComm, stereoSound }), "AIFF", 4 + (juce::uint32) stereoComm.size()), reads (stereoAudio (0)) },
            { "FormOfNegativeSize", form (join ({ stereoComm, stereoSound }), "AIFF", 0xfffffff0), refused },
            { "FormHeaderAlone", join ({ text ("FORM"), be32 (4) }), refused },
            { "FormOfAnotherType", form (join ({ stereoComm, stereoSound }), "WAVE"), refused },
            { "AifcForm", form (join ({ chunk ("FVER", be32 (0xa2805140)), commCompressed (2, kFrames, 16, "NONE"), stereoSound }), "AIFC"), reads (stereoAudio()) },

            // Chunks of any type
            { "ChunkClaimingFourGigabytesBeforeTheFormat", form (join ({ chunk ("APPL", {}, 0xfffffff0), stereoComm, stereoSound })), refused },
            { "ChunkClaimingFourGigabytesAfterTheSoundData", stereoFileWith ({}, chunk ("APPL", text ("appl"), 0xfffffff0)), reads (stereoAudio()) },
            { "Id3ChunkPastTheFileEnd", stereoFileWith ({}, chunk ("ID3 ", text ("ID3"), 5000)), reads (stereoAudio()) },
            { "Id3ChunkOfOddSizeIsPadded", form (join ({ stereoComm, chunk ("ID3 ", text ("ID3")), stereoSound })), reads (stereoAudio()) },
            { "ManyEmptyApplicationChunks", [] { Bytes empties; for (int i = 0; i < 20000; ++i) { auto c = zeroLength ("APPL"); empties.insert (empties.end(), c.begin(), c.end()); } return stereoFileWith (empties); }(), reads (stereoAudio()) },
            { "TrailingBytesTooFewForAChunkHeader", form (join ({ stereoComm, stereoSound, { 'A', 'P', 'P' } })), reads (stereoAudio()) },

            // Zero-length chunks of every type read
            { "ZeroLengthFver", stereoFileWith (zeroLength ("FVER")), reads (stereoAudio()) },
            { "ZeroLengthComm", form (join ({ zeroLength ("COMM"), stereoSound })), refused },
            { "ZeroLengthSsnd", form (join ({ stereoComm, zeroLength ("SSND") })), reads (stereoAudio (0)) },
            { "ZeroLengthMark", stereoFileWith (zeroLength ("MARK")), reads (stereoAudio(), { { "NumCuePoints", "0" } }) },
            { "ZeroLengthComt", stereoFileWith (zeroLength ("COMT")), reads (stereoAudio(), { { "NumCueNotes", "0" } }) },
            { "ZeroLengthInst", stereoFileWith (zeroLength ("INST")), reads (stereoAudio(), { { "MidiUnityNote", "0" }, { "HighVelocity", "0" } }) },
            { "ZeroLengthBasc", stereoFileWith (zeroLength ("basc")), reads (stereoAudio(), { { "apple beats", "0" }, { "apple numerator", "0" } }) },
            { "ZeroLengthCate", stereoFileWith (zeroLength ("cate")), reads (stereoAudio(), { { "apple tag", "" } }) },
            { "ZeroLengthAppl", stereoFileWith (zeroLength ("APPL")), reads (stereoAudio()) },

            // The format chunk
            { "FormatChunkCutShort", form (join ({ chunk ("COMM", join ({ be16 (2), be32 (kFrames), be16 (16) })), stereoSound })), refused },
            { "CompressionTypeCutShort", form (join ({ chunk ("COMM", join ({ be16 (2), be32 (kFrames), be16 (16), rate44100, text ("NO") })), stereoSound }), "AIFC"), refused },
            { "UnknownCompression", form (join ({ commCompressed (2, kFrames, 16, "ima4"), stereoSound }), "AIFC"), refused },
            { "FloatingPointOf16Bits", form (join ({ commCompressed (2, kFrames, 16, "fl32"), stereoSound }), "AIFC"), refused },
            { "RateZero", form (join ({ comm (2, kFrames, 16, rateZero), stereoSound })), refused },
            { "RateNaN", form (join ({ comm (2, kFrames, 16, rateNaN), stereoSound })), refused },
            { "RateInfinite", form (join ({ comm (2, kFrames, 16, rateInfinite), stereoSound })), refused },
            { "RateNegative", form (join ({ comm (2, kFrames, 16, rateNegative), stereoSound })), refused },
            { "RateOfTwoGigahertz", form (join ({ comm (2, kFrames, 16, rate2GHz), stereoSound })), refused },
            { "NoChannels", form (join ({ comm (0, kFrames, 16), stereoSound })), refused },
            { "SamplesOf12Bits", form (join ({ comm (2, kFrames, 12), stereoSound })), refused },
            { "SamplesOf64Bits", form (join ({ comm (2, kFrames, 64), stereoSound })), refused },
            { "SampleSizeWithTheTopBitSet", form (join ({ comm (2, kFrames, 0x8010), stereoSound })), refused },
            { "FrameCountWithTheTopBitSet", form (join ({ comm (2, 0x80000000, 16), stereoSound })), reads (stereoAudio()) },
            { "LaterFormatChunkOfABadRate", form (join ({ stereoComm, comm (2, kFrames, 16, rateNaN), stereoSound })), refused },
            { "SoundDataBeforeTheFormat", form (join ({ stereoSound, stereoComm })), reads (stereoAudio()) },
            { "SoundDataBeforeAFormatClaimingMore", form (join ({ stereoSound, comm (2, 1000000, 16) })), reads (stereoAudio()) },

            // The sound data
            { "SoundDataOffsetPastItsChunk", form (join ({ stereoComm, chunk ("SSND", join ({ be32 (5000), be32 (0), stereoSamples() })) })), reads (stereoAudio (0)) },
            { "SoundDataOffsetNegative", form (join ({ stereoComm, chunk ("SSND", join ({ be32 (0xfffffff0), be32 (0), stereoSamples() })) })), reads (stereoAudio (0)) },
            { "SoundDataOffsetWithinItsChunk", form (join ({ stereoComm, ssnd (stereoSamples(), 6) })), reads (stereoAudio()) },
            { "SoundDataHolderTooShortForItsFields", form (join ({ stereoComm, chunk ("SSND", be32 (0)) })), reads (stereoAudio (0)) },
            { "SoundDataShorterThanTheFormatClaims", form (join ({ stereoComm, ssnd (stereoSamples (4)) })), reads (stereoAudio (4)) },
            { "SoundDataClaimingFourGigabytes", form (join ({ stereoComm, ssnd (stereoSamples(), 0, 0xfffffff0) })), reads (stereoAudio()) },
            { "NoSoundData", form (stereoComm), reads (stereoAudio (0)) },

            // Markers
            { "MarkersClaimedBeyondTheirChunk", stereoFileWith (chunk ("MARK", be16 (65535))), reads (stereoAudio(), { { "NumCuePoints", "0" } }) },
            { "MarkersFewerThanCounted", stereoFileWith (chunk ("MARK", join ({ be16 (3), marker (1, 5, "one") }))),
              reads (stereoAudio(), { { "NumCuePoints", "1" }, { "CueLabel0Text", "one" }, { "Cue0Offset", "5" } }) },
            { "MarkerNameRunningPastItsChunk", stereoFileWith (chunk ("MARK", join ({ be16 (1), be16 (1), be32 (7), { 255 }, text ("abc") }))),
              reads (stereoAudio(), { { "NumCuePoints", "1" }, { "CueLabel0Text", "abc" } }) },
            { "MarkersFillingTheirChunk", stereoFileWith (chunk ("MARK", [] { auto cues = be16 (2000); for (int i = 0; i < 2000; ++i) { auto m = marker (i + 1, (juce::uint32) i, ""); cues.insert (cues.end(), m.begin(), m.end()); } return cues; }())),
              reads (stereoAudio(), { { "NumCuePoints", "2000" }, { "Cue1999Offset", "1999" } }) },
            { "MarkersClaimingFourGigabytes", stereoFileWith ({}, chunk ("MARK", join ({ be16 (65535), marker (1, 5, "end") }), 0xfffffff0)),
              reads (stereoAudio(), { { "NumCuePoints", "1" }, { "CueLabel0Text", "end" } }) },

            // Comments
            { "NotesClaimedBeyondTheirChunk", stereoFileWith (chunk ("COMT", be16 (65535))), reads (stereoAudio(), { { "NumCueNotes", "0" } }) },
            { "NoteTextRunningPastItsChunk", stereoFileWith (chunk ("COMT", join ({ be16 (1), be32 (9), be16 (0), be16 (65535), text ("note") }))),
              reads (stereoAudio(), { { "NumCueNotes", "1" }, { "CueNote0Text", "note" }, { "CueNote0TimeStamp", "9" } }) },
            { "NotesClaimingFourGigabytes", stereoFileWith ({}, chunk ("COMT", join ({ be16 (2), note (3, 0, "last") }), 0xfffffff0)),
              reads (stereoAudio(), { { "NumCueNotes", "1" }, { "CueNote0Text", "last" } }) },

            // Instrument
            { "InstrumentClaimingFourGigabytes", stereoFileWith ({}, chunk ("INST", instFields, 0xfffffff0)),
              reads (stereoAudio(), { { "MidiUnityNote", "60" }, { "Detune", "-3" }, { "Gain", "-6" } }) },
            { "InstrumentCutShort", stereoFileWith (chunk ("INST", Bytes (instFields.begin(), instFields.begin() + 6))),
              reads (stereoAudio(), { { "MidiUnityNote", "60" }, { "HighVelocity", "127" }, { "Gain", "0" }, { "Loop0Type", "0" } }) },

            // Apple loops
            { "LoopFieldsCutShort", stereoFileWith (chunk ("basc", join ({ be32 (1), be32 (16) }))),
              reads (stereoAudio(), { { "apple beats", "16" }, { "apple numerator", "0" }, { "apple denominator", "0" } }) },
            { "LoopFieldsClaimingFourGigabytes", stereoFileWith ({}, chunk ("basc", join ({ be32 (1), be32 (8), be16 (0), be16 (2), be16 (3) }), 0xfffffff0)),
              reads (stereoAudio(), { { "apple beats", "8" }, { "apple key", "major" }, { "apple numerator", "3" }, { "apple denominator", "0" } }) },
            { "TagsShorterThanTheirCount", stereoFileWith (chunk ("cate", { 0, 0 })), reads (stereoAudio(), { { "apple tag", "" } }) },
            { "TagsWithoutZeros", stereoFileWith (cate ([] { Bytes t; while (t.size() < 200000) for (auto b : text ("Abcdefghij")) t.push_back (b); return t; }())),
              reads (stereoAudio()) },
            { "TagCutOffInAMultibyteCharacter", stereoFileWith ({}, cate ({ 'A', 'b', 'c', 0xe2, 0x82 })), reads (stereoAudio()) },
            { "TagsClaimingFourGigabytes", stereoFileWith ({}, cate (join ({ text ("Drums"), repeated (0, 45), text ("Loop") }), 0xfffffff0)),
              reads (stereoAudio(), { { "apple tag", "Drums;Loop" } }) },
        };

        // One channel of 1 to 7-bit samples makes a frame 0 bytes wide, whichever chunk comes first.
        for (int bits = 1; bits <= 7; ++bits)
        {
            const auto samples = "OneChannelOf" + std::to_string (bits) + "BitSamples";
            rows.push_back ({ samples, form (join ({ comm (1, 1000, bits), ssnd (repeated (0, 1000)) })), refused });
            rows.push_back ({ "SoundDataBefore" + samples, form (join ({ ssnd (repeated (0, 1000)), comm (1, 1000, bits) })), refused });
        }
        return rows;
    }

    struct AiffChunkFaults : ::testing::TestWithParam<Row>
    {
    };

    std::string nameOf (const ::testing::TestParamInfo<Row>& row) { return row.param.name; }
}

TEST_P (AiffChunkFaults, OpensWithinItsBoundsAndIsRefusedOrReadIntact)
{
    expectRead (GetParam());
}

INSTANTIATE_TEST_SUITE_P (EveryChunk, AiffChunkFaults, ::testing::ValuesIn (faultRows()), nameOf);

namespace
{
    juce::AudioBuffer<float> monoAudio (std::initializer_list<float> samples)
    {
        juce::AudioBuffer<float> audio (1, (int) samples.size());
        int f = 0;
        for (auto s : samples)
            audio.setSample (0, f++, s);
        return audio;
    }

    // Files as their writers make them, with every kind of metadata the reader reads.
    std::vector<Row> wellFormedRows()
    {
        const auto withMetadata = form (join ({
            chunk ("COMT", join ({ be16 (2), note (100, 1, "first note"), note (200, 0, "second") })),
            chunk ("MARK", join ({ be16 (2), marker (1, 3, "start"), marker (2, 7, "loop end") })),
            chunk ("INST", instFields),
            basc (16, 48, 1, 4, 4),
            cate (join ({ text ("Drums"), repeated (0, 45), text ("Electronic/Dance"), repeated (0, 102), text ("Loop"), repeated (0, 46) })),
            stereoComm,
            stereoSound }));

        const Bytes floats { 0x3f, 0x00, 0x00, 0x00, 0xbe, 0x80, 0x00, 0x00, 0x3f, 0x80, 0x00, 0x00 };
        const Bytes littleEndian { 0x00, 0x40, 0x00, 0xc0, 0xff, 0x7f };
        const Bytes bytes8 { 0x40, 0xc0, 0x7f, 0x00 };
        const Bytes bytes24 { 0x40, 0x00, 0x00, 0xc0, 0x00, 0x00 };
        const Bytes bytes32 { 0x40, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x00 };

        return {
            { "StereoWithEveryKindOfMetadata", withMetadata,
              reads (stereoAudio(), {
                  { "NumCueNotes", "2" }, { "CueNote0Text", "first note" }, { "CueNote0TimeStamp", "100" }, { "CueNote0Identifier", "1" },
                  { "CueNote1Text", "second" }, { "CueNote1TimeStamp", "200" }, { "CueNote1Identifier", "0" },
                  { "NumCuePoints", "2" }, { "NumCueLabels", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "3" }, { "CueLabel0Text", "start" },
                  { "Cue1Identifier", "2" }, { "Cue1Offset", "7" }, { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "loop end" },
                  { "MidiUnityNote", "60" }, { "Detune", "-3" }, { "LowNote", "10" }, { "HighNote", "100" }, { "LowVelocity", "1" },
                  { "HighVelocity", "127" }, { "Gain", "-6" }, { "NumSampleLoops", "2" }, { "Loop0Type", "1" }, { "Loop0StartIdentifier", "1" },
                  { "Loop0EndIdentifier", "2" }, { "Loop1Type", "0" },
                  { "apple beats", "16" }, { "apple root set", "1" }, { "apple root note", "48" }, { "apple key", "minor" },
                  { "apple numerator", "4" }, { "apple denominator", "4" }, { "apple one shot", "1" },
                  { "apple tag", "Drums;Electronic/Dance;Loop" }, { "MetaDataSource", "AIFF" } }) },
            { "Mono8Bits", form (join ({ comm (1, 4, 8), ssnd (bytes8) })), reads (monoAudio ({ 0.5f, -0.5f, 127.0f / 128.0f, 0.0f })) },
            { "Mono24Bits", form (join ({ comm (1, 2, 24), ssnd (bytes24) })), reads (monoAudio ({ 0.5f, -0.5f })) },
            { "Mono32Bits", form (join ({ comm (1, 2, 32), ssnd (bytes32) })), reads (monoAudio ({ 0.5f, -0.5f })) },
            { "AifcLittleEndian", form (join ({ commCompressed (1, 3, 16, "sowt"), ssnd (littleEndian) }), "AIFC"),
              reads (monoAudio ({ 0.5f, -0.5f, 32767.0f / 32768.0f })) },
            { "AifcFloatingPoint", form (join ({ commCompressed (1, 3, 32, "fl32"), ssnd (floats) }), "AIFC"), reads (monoAudio ({ 0.5f, -0.25f, 1.0f })) },
            { "AifcTwosComplement", form (join ({ commCompressed (2, kFrames, 16, "twos"), stereoSound }), "AIFC"), reads (stereoAudio()) },
        };
    }

    struct AiffWellFormedFiles : ::testing::TestWithParam<Row>
    {
    };
}

TEST_P (AiffWellFormedFiles, ReadTheirSamplesAndMetadata)
{
    expectRead (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Written, AiffWellFormedFiles, ::testing::ValuesIn (wellFormedRows()), nameOf);

// What the framework's own writer makes reads back sample for sample, in every size it writes, each
// within the writer's rounding.
TEST (AiffReaderChunks, WhatTheWriterMakesReadsBack)
{
    for (const int bits : { 8, 16, 24 })
    {
        juce::AudioBuffer<float> audio (3, 500);
        for (int c = 0; c < 3; ++c)
            for (int f = 0; f < 500; ++f)
                audio.setSample (c, f, (float) ((f * 37 + c * 101) % 255 - 127) / 128.0f);

        juce::MemoryBlock written;
        juce::AiffAudioFormat aiff;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (new juce::MemoryOutputStream (written, false),
                                                                                   48000.0, 3, (unsigned int) bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        const auto* data = static_cast<const juce::uint8*> (written.getData());
        const auto opening = openWithin<juce::AiffAudioFormat> (Bytes (data, data + written.getSize()));
        ASSERT_TRUE (opening.has_value() && opening->reader != nullptr) << bits;
        EXPECT_EQ (opening->reader->sampleRate, 48000.0);
        EXPECT_EQ (opening->reader->bitsPerSample, (unsigned int) bits);
        expectSameAudio (readAll (*opening->reader), audio, juce::String (bits) + " bits", 1.0f / (float) (1 << (bits - 1)));
    }
}

// The files that crashed the standalone's loading thread, and those that held it for seconds: each
// opens within the bounds, and those that open read to their end; those of frames 0 bytes wide are refused.
TEST (AiffReaderChunks, HostileFilesOpenWithinTheirBounds)
{
    const auto files = juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files")
                           .findChildFiles (juce::File::findFiles, false, "sample_aiff_*");
    ASSERT_GE (files.size(), 7) << "the hostile AIFF files";
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const auto opening = openWithin<juce::AiffAudioFormat> (Bytes (data, data + bytes.getSize()));
        ASSERT_TRUE (opening.has_value()) << file.getFileName() << " was not opened within 30 s";
        expectWithinBounds (*opening, bytes.getSize(), file.getFileName());
        if (file.getFileName().contains ("frame_width_0"))
            EXPECT_EQ (opening->reader, nullptr) << file.getFileName();
        else if (opening->reader != nullptr)
            readAll (*opening->reader);
    }
}

namespace
{
    // The rows' audio as the framework's FLAC writer makes it.
    Bytes flacOfStereoAudio (int frames = kFrames)
    {
        juce::MemoryBlock written;
        {
            juce::FlacAudioFormat flac;
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::MemoryOutputStream (written, false),
                                                                                   44100.0, 2, 16, {}, 0));
            const auto audio = stereoAudio (frames);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        const auto* data = static_cast<const juce::uint8*> (written.getData());
        return Bytes (data, data + written.getSize());
    }

    // A FLAC stream's signature and format block (its 34 bytes of fields), not the last block.
    Bytes flacSignatureAndFormat()
    {
        auto head = flacOfStereoAudio();
        head.resize (4 + 4 + 34);
        head[4] &= 0x7f;
        return head;
    }

    Bytes flacBlock (int type, const Bytes& fields, juce::uint32 claimed)
    {
        return join ({ { (juce::uint8) (0x80 | type), (juce::uint8) (claimed >> 16), (juce::uint8) (claimed >> 8), (juce::uint8) claimed }, fields });
    }

    // An ID3v2 tag of 20 bytes, which may come before a FLAC stream.
    const Bytes id3Tag = join ({ text ("ID3"), { 4, 0, 0, 0, 0, 0, 20 }, repeated ('x', 20) });

    constexpr int kSeekTable = 3, kComment = 4;
    constexpr juce::uint32 kLongestSeekTable = 932067 * 18; // the most whole seek points a block's 24-bit length holds

    std::vector<Row> flacRows()
    {
        return {
            { "SeekTableClaimingMoreThanTheFile", join ({ flacSignatureAndFormat(), flacBlock (kSeekTable, repeated (0, 36), kLongestSeekTable) }), refused },
            { "SeekTableAfterAnId3Tag", join ({ id3Tag, flacSignatureAndFormat(), flacBlock (kSeekTable, repeated (0, 36), kLongestSeekTable) }), refused },
            { "SeekTableAfterBytesOfNoStream", join ({ text ("hello world"), flacSignatureAndFormat(), flacBlock (kSeekTable, repeated (0, 36), kLongestSeekTable) }), refused },
            { "CommentsClaimingMoreThanTheFile", join ({ flacSignatureAndFormat(), flacBlock (kComment, repeated (0, 36), 0xffffff) }), refused },
            { "SignatureCutShort", text ("fLa"), refused },
            { "FrameBeforeAnySignature", join ({ { 0xff, 0xf8 }, flacSignatureAndFormat() }), refused },
            { "AsWritten", flacOfStereoAudio(), reads (stereoAudio()) },
            { "AfterAnId3Tag", join ({ id3Tag, flacOfStereoAudio() }), reads (stereoAudio()) },
            { "AfterBytesOfNoStream", join ({ text ("hello world"), flacOfStereoAudio() }), reads (stereoAudio()) },
        };
    }

    struct FlacMetadataFaults : ::testing::TestWithParam<Row>
    {
    };
}

TEST_P (FlacMetadataFaults, OpensWithinItsBoundsAndIsRefusedOrReadIntact)
{
    expectRead<juce::FlacAudioFormat> (GetParam());
}

INSTANTIATE_TEST_SUITE_P (EveryBlock, FlacMetadataFaults, ::testing::ValuesIn (flacRows()), nameOf);

// The decoder reads a stream found after other bytes from its signature on: a read from the middle,
// which seeks, gives what the same read of the stream alone gives.
TEST (FlacReaderMetadata, AStreamAfterOtherBytesSeeksAsItselfAlone)
{
    constexpr int frames = 20000;
    const auto alone = openWithin<juce::FlacAudioFormat> (flacOfStereoAudio (frames));
    const auto tagged = openWithin<juce::FlacAudioFormat> (join ({ id3Tag, flacOfStereoAudio (frames) }));
    ASSERT_TRUE (alone.has_value() && alone->reader != nullptr && tagged.has_value() && tagged->reader != nullptr);
    ASSERT_EQ (tagged->reader->lengthInSamples, frames);
    for (const int start : { 15000, 100, 9000 })
    {
        juce::AudioBuffer<float> expected (2, 500), read (2, 500);
        ASSERT_TRUE (alone->reader->read (&expected, 0, 500, start, true, true));
        ASSERT_TRUE (tagged->reader->read (&read, 0, 500, start, true, true));
        expectSameAudio (read, expected, "from frame " + juce::String (start));
    }
}

namespace
{
    // A stream of every quality the framework's Ogg writer offers, holding a second of a sweep.
    Bytes oggOfASweep (int channels, double rate, int quality)
    {
        juce::AudioBuffer<float> audio (channels, (int) rate);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < audio.getNumSamples(); ++f)
                audio.setSample (c, f, 0.5f * std::sin ((float) f * (0.01f + 0.0001f * (float) f / rate) + (float) c));
        juce::MemoryBlock written;
        {
#if defined(__SANITIZE_ADDRESS__)
            // Debian's libvorbisenc keeps 2.8 KB of each setup for more than two channels past its
            // clearing: the leak checker looks away while the encoder makes the file, not while it is read.
            const __lsan::ScopedDisabler encoderLeaksAside;
#endif
            juce::OggVorbisAudioFormat ogg;
            std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (new juce::MemoryOutputStream (written, false),
                                                                                  rate, (unsigned int) channels, 16, {}, quality));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        const auto* data = static_cast<const juce::uint8*> (written.getData());
        return Bytes (data, data + written.getSize());
    }

    Bytes hostileSample (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files").getChildFile (name).loadFileAsData (bytes)) << name;
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        return Bytes (data, data + bytes.getSize());
    }
}

// A setup header's codebooks claim no more values than it has bits for: those of a few hundred
// bytes that claimed hundreds of millions are refused, in whichever link of a stream they come;
// what the framework's writer makes, at every quality, opens as written.
TEST (OggReaderCodebooks, BooksClaimingMoreThanTheirHeaderHoldsAreRefused)
{
    const auto ordinary = oggOfASweep (2, 44100.0, 5);
    for (const auto& [name, file] : { std::pair { "893 bytes of 64 ordered books", hostileSample ("sample_ogg_893B_64_ordered_codebooks_512MB.ogg") },
                                      std::pair { "256 ordered books", hostileSample ("sample_ogg_256_ordered_codebooks_2GB.ogg") },
                                      std::pair { "an ordinary stream, then a link of 64 ordered books",
                                                  join ({ ordinary, hostileSample ("sample_ogg_893B_64_ordered_codebooks_512MB.ogg") }) } })
    {
        const auto opening = openWithin<juce::OggVorbisAudioFormat> (file);
        ASSERT_TRUE (opening.has_value()) << name << " was not opened within 30 s";
        expectWithinBounds<juce::OggVorbisAudioFormat> (*opening, file.size(), name);
        EXPECT_EQ (opening->reader, nullptr) << name;
    }

    for (const auto& [channels, rate] : { std::pair { 2, 44100.0 }, std::pair { 1, 8000.0 }, std::pair { 6, 48000.0 }, std::pair { 2, 192000.0 } })
    {
        for (int quality = 0; quality < juce::OggVorbisAudioFormat().getQualityOptions().size(); ++quality)
        {
            const auto name = juce::String (channels) + " channels at " + juce::String (rate) + " Hz, quality " + juce::String (quality);
            const auto file = oggOfASweep (channels, rate, quality);
            const auto opening = openWithin<juce::OggVorbisAudioFormat> (file);
            ASSERT_TRUE (opening.has_value() && opening->reader != nullptr) << name;
            expectWithinBounds<juce::OggVorbisAudioFormat> (*opening, file.size(), name);
            EXPECT_EQ (opening->reader->numChannels, (unsigned int) channels) << name;
            EXPECT_EQ (opening->reader->lengthInSamples, (juce::int64) rate) << name;
            EXPECT_GT (readAll (*opening->reader).getMagnitude (0, (int) rate), 0.25f) << name;
        }
    }
}
