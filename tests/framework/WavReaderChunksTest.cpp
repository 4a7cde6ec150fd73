// The framework's WAV reader as cmake/patches mends it reads every chunk and sub-chunk within its
// bounds: its own size, the RIFF form or LIST around it, and the file. Each small crafted file below,
// a row for each chunk and fault, opens within a bound of processor time (wide: it catches a hang or
// a quadratic) and of heap (a small multiple of the file's size), and is refused or read with its
// audio intact; well-formed files read their samples and metadata as they always did.

#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // Little-endian fields, as a WAV file holds them.
    struct Bytes
    {
        juce::MemoryOutputStream out;

        Bytes& u64 (juce::uint64 v) { out.writeInt64 ((juce::int64) v); return *this; }
        Bytes& u32 (juce::uint32 v) { out.writeInt ((int) v); return *this; }
        Bytes& u16 (int v) { out.writeShort ((short) v); return *this; }
        Bytes& text (const char* t, size_t size) { out.write (t, size); return *this; }
        Bytes& text (const char* t) { return text (t, std::strlen (t)); }
        Bytes& zeros (size_t n) { out.writeRepeatedByte (0, n); return *this; }
        Bytes& add (const juce::MemoryBlock& b) { out << b; return *this; }
        Bytes& add (std::initializer_list<juce::MemoryBlock> blocks) { for (const auto& b : blocks) add (b); return *this; }
        juce::MemoryBlock block() const { return out.getMemoryBlock(); }
    };

    constexpr juce::uint32 k4GB = 0xfffffff0;

    // A chunk holding this body, padded to an even size; its header claims `claimed` bytes when given.
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, std::optional<juce::uint32> claimed = std::nullopt)
    {
        Bytes b;
        b.text (id).u32 (claimed.value_or ((juce::uint32) body.getSize())).add (body);
        if (body.getSize() % 2 != 0)
            b.zeros (1);
        return b.block();
    }

    // A LIST chunk of this type ("INFO", "adtl") holding these entries.
    juce::MemoryBlock list (const char* type, std::initializer_list<juce::MemoryBlock> entries, std::optional<juce::uint32> claimed = std::nullopt)
    {
        return chunk ("LIST", Bytes().text (type).add (entries).block(), claimed);
    }

    // A label or note: a cue's identifier, then its text.
    juce::MemoryBlock label (const char* id, juce::uint32 cue, const char* text, size_t size)
    {
        return chunk (id, Bytes().u32 (cue).text (text, size).block());
    }

    juce::MemoryBlock fmtBody (int format, int channels, int rate, int bits)
    {
        const auto frame = (juce::uint32) (channels * bits / 8);
        return Bytes().u16 (format).u16 (channels).u32 ((juce::uint32) rate).u32 ((juce::uint32) rate * frame).u16 ((int) frame).u16 (bits).block();
    }

    juce::MemoryBlock fmt (int format, int channels, int rate, int bits) { return chunk ("fmt ", fmtBody (format, channels, rate, bits)); }

    const auto stereo16 = fmt (1, 2, 48000, 16);

    // The audio of every file that holds some: kFrames stereo frames of 16 bits.
    constexpr int kFrames = 8;
    int sampleAt (int channel, int frame) { return (frame + 1) * 1000 * (channel == 0 ? 1 : -1); }

    juce::MemoryBlock frames()
    {
        Bytes b;
        for (int f = 0; f < kFrames; ++f)
            for (int c = 0; c < 2; ++c)
                b.u16 (sampleAt (c, f));
        return b.block();
    }

    const auto data = chunk ("data", frames());

    juce::MemoryBlock riff (std::initializer_list<juce::MemoryBlock> chunks, std::optional<juce::uint32> claimed = std::nullopt)
    {
        const auto form = Bytes().text ("WAVE").add (chunks).block();
        return Bytes().text ("RIFF").u32 (claimed.value_or ((juce::uint32) form.getSize())).add (form).block();
    }

    // The audio, then more chunks: what the reader makes of them must leave the audio as it is.
    juce::MemoryBlock audioThen (std::initializer_list<juce::MemoryBlock> chunks) { return riff ({ stereo16, data, Bytes().add (chunks).block() }); }
    juce::MemoryBlock audioThen (const juce::MemoryBlock& chunk) { return audioThen ({ chunk }); }

    // A last chunk, which the walk must find where it is.
    const auto trailer = chunk ("Trkn", Bytes().text ("after").block());
    const std::pair<juce::String, juce::String> trailerRead { "tracktion loop info", "after" };

    // RF64's ds64 chunk: the sizes of the form and of the data chunk, no sample count, no table.
    juce::MemoryBlock ds64 (juce::uint64 formSize, juce::uint64 dataSize, std::optional<juce::uint32> claimed = std::nullopt)
    {
        return chunk ("ds64", Bytes().u64 (formSize).u64 (dataSize).u64 (0).u32 (0).block(), claimed);
    }

    // An RF64 form of a ds64 chunk and these chunks, whose data chunk claims 4 GB: ds64 holds its size.
    juce::MemoryBlock rf64 (const juce::MemoryBlock& sizes, std::initializer_list<juce::MemoryBlock> chunks)
    {
        return Bytes().text ("RF64").u32 (0xffffffff).text ("WAVE").add (sizes).add (chunks).block();
    }

    const auto rf64Data = chunk ("data", frames(), 0xffffffff);
    constexpr juce::uint64 kRf64FormSize = 4 + 36 + 24 + 8 + 2 * 2 * kFrames;

    juce::MemoryBlock repeated (const juce::MemoryBlock& block, int times)
    {
        Bytes b;
        for (int i = 0; i < times; ++i)
            b.add (block);
        return b.block();
    }

    //==============================================================================
    // What a reader made of a file.
    struct Opened
    {
        bool refused = true;
        unsigned int channels = 0;
        juce::int64 length = 0;
        juce::AudioBuffer<float> firstFrames;
        juce::StringPairArray metadata;
        double processorSeconds = 0;
        long long peakHeapBytes = 0;
    };

    double threadProcessorSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    // Opens the bytes as the format manager opens a ".wav" file, and reads the first frames, on a
    // thread of its own that is waited for no longer than a generous bound, so a hang fails the row
    // rather than holding up the run (that thread is then left to itself; it owns all it uses).
    std::optional<Opened> openWithin (const juce::String& what, juce::MemoryBlock bytes)
    {
        constexpr std::chrono::seconds bound { 30 };
        constexpr int mostFramesRead = 64;
        auto promise = std::make_shared<std::promise<Opened>>();
        auto future = promise->get_future();
        const allocations::PeakHeapGrowth heap;
        std::thread ([promise, bytes = std::move (bytes)]
        {
            const auto start = threadProcessorSeconds();
            Opened opened;
            {
                juce::AudioFormatManager formats;
                formats.registerBasicFormats();
                std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (bytes, false)));
                if (reader != nullptr)
                {
                    opened.refused = false;
                    opened.channels = reader->numChannels;
                    opened.length = reader->lengthInSamples;
                    opened.metadata = reader->metadataValues;
                    const int channelsRead = (int) std::min (reader->numChannels, 2u);
                    opened.firstFrames.setSize (channelsRead, (int) juce::jlimit ((juce::int64) 0, (juce::int64) mostFramesRead, reader->lengthInSamples));
                    reader->read (&opened.firstFrames, 0, opened.firstFrames.getNumSamples(), 0, true, channelsRead > 1);
                }
            }
            opened.processorSeconds = threadProcessorSeconds() - start;
            promise->set_value (std::move (opened));
        }).detach();
        if (future.wait_for (bound) != std::future_status::ready)
        {
            ADD_FAILURE() << what << ": not opened within " << bound.count() << " s";
            return std::nullopt;
        }
        auto opened = future.get();
        opened.peakHeapBytes = heap.bytes();
        return opened;
    }

    // Sanitizer builds, and builds without optimisation, take many times a Release build's time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(__OPTIMIZE__)
    constexpr double kSlowdown = 20.0;
#else
    constexpr double kSlowdown = 1.0;
#endif

    // What opening a file may cost, far less than a hang or a block of the size a chunk claims: ten
    // times the processor time the costliest row takes (65,535 channels laid out, 40 ms), and 64 bytes
    // of heap a byte of file beyond a fixed 256 KB (a thousand 8-byte labels make 2,000 metadata
    // entries, copied twice: 470 KB for 8 KB).
    void expectWithinBounds (const juce::String& what, const Opened& opened, size_t fileSize)
    {
        EXPECT_LE (opened.processorSeconds, 0.5 * kSlowdown) << what;
        EXPECT_LE (opened.peakHeapBytes, 256 * 1024 + 64 * (long long) fileSize) << what;
    }

    void expectTheAudio (const juce::String& what, const Opened& opened)
    {
        ASSERT_FALSE (opened.refused) << what;
        ASSERT_EQ (opened.channels, 2u) << what;
        ASSERT_EQ (opened.length, kFrames) << what;
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kFrames; ++f)
                EXPECT_EQ (opened.firstFrames.getSample (c, f), (float) sampleAt (c, f) / 32768.0f) << what << ", channel " << c << " frame " << f;
    }

    enum class Outcome
    {
        refused,
        audio,    // the audio every crafted file holds, intact
        noFrames, // a reader of no frames
    };

    struct Row
    {
        const char* what;
        juce::MemoryBlock bytes;
        Outcome outcome;
        std::map<juce::String, juce::String> metadata {}; // values that some keys must read as
    };

    void check (const Row& row)
    {
        const auto opened = openWithin (row.what, row.bytes);
        if (! opened.has_value())
            return;
        expectWithinBounds (row.what, *opened, row.bytes.getSize());
        EXPECT_LE (opened->channels, 65535u) << row.what << ": more channels than a header can name";
        switch (row.outcome)
        {
            case Outcome::refused: EXPECT_TRUE (opened->refused) << row.what; break;
            case Outcome::audio: expectTheAudio (row.what, *opened); break;
            case Outcome::noFrames:
                EXPECT_FALSE (opened->refused) << row.what;
                EXPECT_EQ (opened->length, 0) << row.what;
                break;
        }
        for (const auto& [key, value] : row.metadata)
            EXPECT_EQ (opened->metadata[key], value) << row.what << ", " << key;
    }
}

// A size or count in any chunk, past what the chunk, the form or list around it, or the file holds.
TEST (WavReaderChunks, SizesAndCountsPastWhatIsThereAreReadNoFurther)
{
    const auto oneCue = Bytes().u32 (7).u32 (0).text ("data").u32 (0).u32 (0).u32 (100).block();
    const auto oneLoop = Bytes().u32 (3).u32 (0).u32 (10).u32 (20).u32 (0).u32 (0).block();
    const auto smplHeader = [] (juce::uint32 loops) { return Bytes().zeros (28).u32 (loops).u32 (0).block(); };
    const Row rows[] {
        { "bext claiming 4 GB", audioThen (chunk ("bext", Bytes().text ("hostile").block(), k4GB)), Outcome::audio,
          { { "bwav description", "hostile" } } },
        { "smpl claiming 4 GB", audioThen (chunk ("smpl", smplHeader (1), k4GB)), Outcome::audio, { { "NumSampleLoops", "0" } } },
        { "smpl of one loop counting 2^32 - 1", audioThen (chunk ("smpl", Bytes().add ({ smplHeader (0xffffffff), oneLoop }).block())),
          Outcome::audio, { { "NumSampleLoops", "1" }, { "Loop0End", "20" } } },
        { "inst claiming 4 GB", audioThen (chunk ("inst", Bytes().zeros (7).block(), k4GB)), Outcome::audio },
        { "INST claiming 4 GB", audioThen (chunk ("INST", Bytes().zeros (7).block(), k4GB)), Outcome::audio },
        { "cue claiming 2 GB and 2^31 - 1 cues", audioThen (chunk ("cue ", Bytes().u32 (0x7fffffff).block(), 0x7ffffff0)),
          Outcome::audio, { { "NumCuePoints", "0" } } },
        { "cue of one cue counting 2^31 - 1", audioThen (chunk ("cue ", Bytes().u32 (0x7fffffff).add (oneCue).block())),
          Outcome::audio, { { "NumCuePoints", "1" }, { "Cue0Identifier", "7" }, { "Cue0Offset", "100" } } },
        { "axml claiming 4 GB", audioThen (chunk ("axml", Bytes().text ("<a/>").block(), k4GB)), Outcome::audio },
        { "iXML claiming 4 GB", audioThen (chunk ("iXML", Bytes().text ("<BWFXML/>").block(), k4GB)), Outcome::audio },
        { "Trkn claiming 4 GB", audioThen (chunk ("Trkn", Bytes().text ("loop").block(), k4GB)), Outcome::audio,
          { { "tracktion loop info", "loop" } } },
        { "acid claiming 4 GB", audioThen (chunk ("acid", Bytes().u32 (0).zeros (20).block(), k4GB)), Outcome::audio },
        { "an unknown chunk claiming 4 GB", audioThen (chunk ("junk", {}, k4GB)), Outcome::audio },
        { "the form claiming 4 GB", riff ({ stereo16, data }, k4GB), Outcome::audio },
        { "fmt claiming 4 GB, so no data chunk follows", riff ({ chunk ("fmt ", fmtBody (1, 2, 48000, 16), k4GB), data }),
          Outcome::noFrames },
        { "INFO list claiming 4 GB", audioThen (list ("INFO", { chunk ("INAM", Bytes().text ("name").block()) }, k4GB)),
          Outcome::audio, { { "INAM", "name" } } },
        { "INFO entry claiming 2 GB", audioThen ({ list ("INFO", { chunk ("INAM", Bytes().text ("name").block(), 0x7ffffff0) }), trailer }),
          Outcome::audio, { { "INAM", "name" }, trailerRead } },
        { "adtl list claiming 2 GB past the end of the file", audioThen (list ("adtl", {}, 0x7fffffff)), Outcome::audio },
        { "adtl labels running past the end of their list",
          audioThen ({ list ("adtl", { label ("labl", 1, "first", 6), chunk ("labl", Bytes().u32 (2).text ("second").block(), 0x10000) }), trailer }),
          Outcome::audio, { { "NumCueLabels", "2" }, { "CueLabel0Text", "first" }, { "CueLabel1Text", "second" }, trailerRead } },
        { "labl shorter than its identifier", audioThen ({ list ("adtl", { chunk ("labl", Bytes().u16 (5).block()) }), trailer }),
          Outcome::audio, { { "CueLabel0Identifier", "0" }, { "CueLabel0Text", "" }, trailerRead } },
        { "ltxt claiming 4 GB",
          audioThen ({ list ("adtl", { chunk ("ltxt", Bytes().u32 (9).zeros (16).text ("region").block(), k4GB) }), trailer }),
          Outcome::audio, { { "CueRegion0Identifier", "9" }, { "CueRegion0Text", "region" }, trailerRead } },
        { "ltxt shorter than its fields", audioThen ({ list ("adtl", { chunk ("ltxt", Bytes().u32 (9).block()) }), trailer }),
          Outcome::audio, { { "CueRegion0Identifier", "9" }, { "CueRegion0SampleLength", "0" }, { "CueRegion0Text", "" }, trailerRead } },
        { "a thousand empty labels", audioThen ({ list ("adtl", { repeated (chunk ("labl", {}), 1000) }), trailer }),
          Outcome::audio, { { "NumCueLabels", "1000" }, { "CueLabel0Text", "" }, { "CueLabel999Text", "" }, trailerRead } },
        { "a thousand empty chunks before the audio", riff ({ stereo16, repeated (chunk ("junk", {}), 1000), data, trailer }),
          Outcome::audio, { trailerRead } },
    };
    for (const auto& row : rows)
        check (row);
}

// The format chunk: only frames readSamples decodes, of a whole number of bytes, are read.
TEST (WavReaderChunks, FormatsOfFramesItCannotReadAreRefused)
{
    const auto extensible = [] (juce::uint32 claimed)
    {
        return chunk ("fmt ", Bytes().u16 (0xfffe).u16 (2).u32 (48000).u32 (48000 * 4).u16 (4).u16 (16).u16 (22).block(), claimed);
    };
    const Row rows[] {
        { "no channels", riff ({ fmt (1, 0, 48000, 16), data }), Outcome::refused },
        { "one channel of 4 bits: a frame of no bytes", riff ({ fmt (1, 1, 48000, 4), data }), Outcome::refused },
        { "two channels of 4 bits", riff ({ fmt (1, 2, 48000, 4), data }), Outcome::refused },
        { "samples of 12 bits", riff ({ fmt (1, 2, 48000, 12), data }), Outcome::refused },
        { "floats of 16 bits", riff ({ fmt (3, 2, 48000, 16), data }), Outcome::refused },
        { "fmt of 8 bytes", riff ({ chunk ("fmt ", Bytes().u16 (1).u16 (2).u32 (48000).block()), data }), Outcome::refused },
        { "extensible fmt of 22 bytes", riff ({ extensible (22), data }), Outcome::refused },
        { "extensible fmt claiming 40 bytes, holding 22", riff ({ extensible (40), data }), Outcome::refused },
        { "65535 channels, a negative 16-bit field", riff ({ fmt (1, 0xffff, 48000, 16), data }), Outcome::noFrames },
        { "extensible fmt of 65535 unnamed channels",
          riff ({ chunk ("fmt ", Bytes().add (fmtBody (0xfffe, 0xffff, 48000, 16)).u16 (22).u16 (16).u32 (0)
                                        .u32 (1).u16 (0).u16 (0x10).u32 (0xaa000080).u32 (0x719b3800).block()), data }),
          Outcome::noFrames },
        { "a byte rate of -2^31 at -1 Hz, of samples wider than 64 bits",
          riff ({ chunk ("fmt ", Bytes().u16 (1).u16 (1).u32 (0xffffffff).u32 (0x80000000).u16 (2).u16 (0xffff).block()), data }),
          Outcome::refused },
        { "the format after the data", riff ({ data, stereo16 }), Outcome::audio },
    };
    for (const auto& row : rows)
        check (row);
}

TEST (WavReaderChunks, Rf64SizesAreReadWithinTheFile)
{
    const Row rows[] {
        { "RF64 as written", rf64 (ds64 (kRf64FormSize, 2 * 2 * kFrames), { stereo16, rf64Data }), Outcome::audio },
        { "ds64 claiming a form of 2^63 bytes", rf64 (ds64 (0x8000000000000000ull, 2 * 2 * kFrames), { stereo16, rf64Data }),
          Outcome::audio },
        { "ds64 of 20 bytes", rf64 (chunk ("ds64", Bytes().u64 (kRf64FormSize).u64 (2 * 2 * kFrames).u32 (0).block()), { stereo16, rf64Data }),
          Outcome::refused },
        { "ds64 claiming 4 GB", rf64 (ds64 (kRf64FormSize, 2 * 2 * kFrames, k4GB), { stereo16, rf64Data }), Outcome::refused },
        { "RF64 of an adtl list claiming 2 GB past the end of the file",
          rf64 (ds64 (0xffffffffffffull, 2 * 2 * kFrames), { stereo16, rf64Data, list ("adtl", {}, 0x7fffffff) }), Outcome::audio },
        { "RF64 of a cue chunk claiming 2 GB",
          rf64 (ds64 (0xffffffffffffull, 2 * 2 * kFrames), { stereo16, rf64Data, chunk ("cue ", Bytes().u32 (0x7fffffff).block(), 0x7ffffff0) }),
          Outcome::audio, { { "NumCuePoints", "0" } } },
    };
    for (const auto& row : rows)
        check (row);
}

// Chunks of odd sizes are followed by a padding byte, which the reader steps over.
TEST (WavReaderChunks, OddSizedChunksAndTheirPaddingReadAsBefore)
{
    check ({ "odd-sized chunks, each padded",
             riff ({ chunk ("junk", Bytes().text ("odd").block()), stereo16, data,
                     list ("adtl", { label ("labl", 1, "ab", 3), label ("note", 2, "note", 5), label ("labl", 3, "c", 2) }),
                     chunk ("Trkn", Bytes().text ("loop!").block()) }),
             Outcome::audio,
             { { "NumCueLabels", "2" }, { "NumCueNotes", "1" }, { "CueLabel0Text", "ab" }, { "CueNote0Text", "note" },
               { "CueNote0Identifier", "2" }, { "CueLabel1Text", "c" }, { "CueLabel1Identifier", "3" },
               { "tracktion loop info", "loop!" } } });
}

// The hostile files that were found hanging or crashing the sample player.
TEST (WavReaderChunks, TheHostileFilesOpenWithinBounds)
{
    const auto files = juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files")
                           .findChildFiles (juce::File::findFiles, false, "sample_*_LIST_adtl_*.wav;sample_*_cue_chunk_*.wav;sample_*_inst_chunk_*.wav");
    ASSERT_EQ (files.size(), 5);
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        if (const auto opened = openWithin (file.getFileName(), bytes))
            expectWithinBounds (file.getFileName(), *opened, bytes.getSize());
    }
}

// Every kind of metadata the framework's writer puts in a file reads back as written, and nothing else.
TEST (WavReaderChunks, MetadataTheFrameworkWritesReadsBackAsWritten)
{
    juce::StringPairArray written;
    const std::pair<const char*, const char*> values[] {
        // bext
        { juce::WavAudioFormat::bwavDescription, "a description" }, { juce::WavAudioFormat::bwavOriginator, "an originator" },
        { juce::WavAudioFormat::bwavOriginatorRef, "a reference" }, { juce::WavAudioFormat::bwavOriginationDate, "2024-01-02" },
        { juce::WavAudioFormat::bwavOriginationTime, "03:04:05" }, { juce::WavAudioFormat::bwavTimeReference, "123456789012" },
        { juce::WavAudioFormat::bwavCodingHistory, "A=PCM,F=48000" },
        // smpl, with two loops
        { "Manufacturer", "1" }, { "Product", "2" }, { "SamplePeriod", "20833" }, { "MidiUnityNote", "62" },
        { "MidiPitchFraction", "0" }, { "SmpteFormat", "0" }, { "SmpteOffset", "0" }, { "SamplerData", "0" },
        { "NumSampleLoops", "2" },
        { "Loop0Identifier", "0" }, { "Loop0Type", "0" }, { "Loop0Start", "1" }, { "Loop0End", "5" }, { "Loop0Fraction", "0" }, { "Loop0PlayCount", "0" },
        { "Loop1Identifier", "1" }, { "Loop1Type", "1" }, { "Loop1Start", "2" }, { "Loop1End", "7" }, { "Loop1Fraction", "0" }, { "Loop1PlayCount", "3" },
        // inst
        { "Detune", "-3" }, { "Gain", "2" }, { "LowNote", "40" }, { "HighNote", "80" }, { "LowVelocity", "1" }, { "HighVelocity", "127" },
        // cue and the adtl list
        { "NumCuePoints", "2" },
        { "Cue0Identifier", "1" }, { "Cue0Order", "0" }, { "Cue0ChunkID", "1635017060" }, { "Cue0ChunkStart", "0" }, { "Cue0BlockStart", "0" }, { "Cue0Offset", "2" },
        { "Cue1Identifier", "2" }, { "Cue1Order", "1" }, { "Cue1ChunkID", "1635017060" }, { "Cue1ChunkStart", "0" }, { "Cue1BlockStart", "0" }, { "Cue1Offset", "6" },
        { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "start" }, { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "end of it" },
        { "NumCueNotes", "1" }, { "CueNote0Identifier", "1" }, { "CueNote0Text", "a note" },
        { "NumCueRegions", "1" }, { "CueRegion0Identifier", "2" }, { "CueRegion0SampleLength", "4" }, { "CueRegion0Purpose", "1919248748" },
        { "CueRegion0Country", "0" }, { "CueRegion0Language", "0" }, { "CueRegion0Dialect", "0" }, { "CueRegion0CodePage", "0" }, { "CueRegion0Text", "a region" },
        // the INFO list, acid, Trkn, the ISRC in axml and ASWG in iXML
        { juce::WavAudioFormat::riffInfoArtist, "an artist" }, { juce::WavAudioFormat::riffInfoTitle, "a title" },
        { juce::WavAudioFormat::riffInfoComment, "odd" },
        { juce::WavAudioFormat::acidOneShot, "0" }, { juce::WavAudioFormat::acidRootSet, "1" }, { juce::WavAudioFormat::acidStretch, "1" },
        { juce::WavAudioFormat::acidDiskBased, "0" }, { juce::WavAudioFormat::acidizerFlag, "0" }, { juce::WavAudioFormat::acidRootNote, "60" },
        { juce::WavAudioFormat::acidBeats, "4" }, { juce::WavAudioFormat::acidDenominator, "4" }, { juce::WavAudioFormat::acidNumerator, "4" },
        { juce::WavAudioFormat::acidTempo, "120" },
        { juce::WavAudioFormat::tracktionLoopInfo, "loop info" },
        { juce::WavAudioFormat::internationalStandardRecordingCode, "GBAYE0000001" },
        { juce::WavAudioFormat::aswgVersion, "3.01" }, { juce::WavAudioFormat::aswgProject, "a project" },
    };
    for (const auto& [key, value] : values)
        written.set (key, value);

    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 16, written, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> audio (2, kFrames);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kFrames; ++f)
                audio.setSample (c, f, (float) sampleAt (c, f) / 32768.0f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, kFrames));
    }

    const auto opened = openWithin ("the framework's own file", bytes);
    ASSERT_TRUE (opened.has_value());
    expectTheAudio ("the framework's own file", *opened);
    auto expected = written;
    // The ISRC also stands for the INFO list's source, and the reader says where the metadata came from.
    expected.set (juce::WavAudioFormat::riffInfoSource, "GBAYE0000001");
    expected.set ("MetaDataSource", "WAV");
    for (const auto& key : expected.getAllKeys())
        EXPECT_EQ (opened->metadata[key], expected[key]) << key;
    for (const auto& key : opened->metadata.getAllKeys())
        EXPECT_TRUE (expected.containsKey (key)) << key << " = " << opened->metadata[key];
}

namespace
{
    // Keeps the process's address space within `headroom` bytes of what it holds, while it lasts.
    struct AddressSpaceLimit
    {
        explicit AddressSpaceLimit (rlim_t headroom)
        {
            getrlimit (RLIMIT_AS, &before);
            long pages = 0;
            std::ifstream ("/proc/self/statm") >> pages;
            const rlimit limited { (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + headroom, before.rlim_max };
            setrlimit (RLIMIT_AS, &limited);
        }

        ~AddressSpaceLimit() { setrlimit (RLIMIT_AS, &before); }

        rlimit before {};
    };
}

// A chunk that holds more than memory can: the reader refuses the file, where it used the pointer of
// a failed allocation. The file is sparse: its 3 GB chunk takes no room on the disk.
TEST (WavReaderChunks, AChunkLargerThanMemoryLeftRefusesTheFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#else
    constexpr juce::uint32 chunkSize = 0xc0000000;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brimvale-wav-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".wav");
    const auto bext = Bytes().text ("bext").u32 (chunkSize).block();
    const auto header = riff ({ stereo16, data, bext }, (juce::uint32) (4 + stereo16.getSize() + data.getSize() + bext.getSize()) + chunkSize);
    ASSERT_TRUE (file.replaceWithData (header.getData(), header.getSize()));
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) (header.getSize() + chunkSize)), 0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    {
        const AddressSpaceLimit limit (512 * 1024 * 1024);
        reader.reset (formats.createReaderFor (file));
    }
    EXPECT_EQ (reader, nullptr);
    file.deleteFile();
#endif
}
