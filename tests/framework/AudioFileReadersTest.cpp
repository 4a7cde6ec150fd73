// The framework's AIFF, FLAC and WAV readers as cmake/patches mends them, read through the format
// manager with the basic formats, as the sample player reads files: hostile files end quickly in a
// refusal or a harmless result, and ordinary files read as they were written.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

namespace
{
    const juce::File hostileSamples = juce::File (BRIMVALE_FUZZ_DIR).getChildFile ("reproducers/sample_files");

    // A file's bytes as a stream that counts the reads asked of it.
    struct CountingStream final : juce::MemoryInputStream
    {
        explicit CountingStream (const juce::MemoryBlock& bytes) : juce::MemoryInputStream (bytes, false) {}

        int read (void* destination, int numBytes) override
        {
            ++reads;
            return juce::MemoryInputStream::read (destination, numBytes);
        }

        int reads = 0;
    };

    struct Formats
    {
        juce::AudioFormatManager manager;
        Formats() { manager.registerBasicFormats(); }

        // Opens the bytes with the format their file name asks for, and reads every sample the
        // reader reports; the reads the stream was asked for, and the reader if there was one.
        std::pair<int, std::unique_ptr<juce::AudioFormatReader>> open (const juce::MemoryBlock& bytes, const juce::String& fileName)
        {
            auto* format = manager.findFormatForFileExtension (juce::File (fileName).getFileExtension());
            EXPECT_NE (format, nullptr) << fileName;
            auto* stream = new CountingStream (bytes);
            std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream, false));
            const int reads = stream->reads;
            if (reader == nullptr)
                delete stream;
            return { reads, std::move (reader) };
        }
    };

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    // Every sample of the reader as floats, which must all lie in -1..1.
    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) reader.lengthInSamples);
        EXPECT_TRUE (reader.read (&audio, 0, audio.getNumSamples(), 0, true, true));
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                EXPECT_LE (std::abs (audio.getSample (c, i)), 1.0f);
        return audio;
    }

    // An AIFF file holding one chunk after its header.
    juce::MemoryBlock aiffWithChunk (const char* type, std::initializer_list<juce::uint8> chunk)
    {
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (4 + 8 + chunk.size()));
        out.write ("AIFF", 4);
        out.write (type, 4);
        out.writeIntBigEndian ((int) chunk.size());
        for (auto byte : chunk)
            out.writeByte ((char) byte);
        return out.getMemoryBlock();
    }

    // A stereo sweep from -1 to nearly 1 and back, so half the samples are negative.
    juce::AudioBuffer<float> sweep (int length)
    {
        juce::AudioBuffer<float> audio (2, length);
        for (int i = 0; i < length; ++i)
        {
            const float value = -1.0f + 2.0f * (float) i / (float) length;
            audio.setSample (0, i, value * 0.999f);
            audio.setSample (1, i, -value * 0.999f);
        }
        return audio;
    }
}

// A count of notes or cues in a chunk's header is read no further than the chunk and the file hold:
// the stream is asked for fewer reads than the file has bytes, where the unmended reader asked for
// four reads for each of up to 65,535 entries.
TEST (AiffReader, NotesAndCuesAreReadOnlyFromWhatTheirChunkHolds)
{
    Formats formats;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files {
        { "comment chunk of 2 bytes claiming 65535 notes.aiff", aiffWithChunk ("COMT", { 0xff, 0xff }) },
        { "marker chunk of 2 bytes claiming 65535 cues.aiff", aiffWithChunk ("MARK", { 0xff, 0xff }) },
    };
    for (const auto& file : hostileSamples.findChildFiles (juce::File::findFiles, false, "sample_aiff_*comt*"))
        files.emplace_back (file.getFileName(), bytesOf (file));
    ASSERT_EQ (files.size(), 5u) << "the hostile AIFF files are in " << hostileSamples.getFullPathName();

    for (const auto& [name, bytes] : files)
    {
        const auto [reads, reader] = formats.open (bytes, name);
        EXPECT_LT (reads, (int) bytes.getSize()) << name;
        if (reader != nullptr)
            readAll (*reader);
    }
}

TEST (AiffReader, NotesAndCuesItWroteReadBack)
{
    juce::StringPairArray metadata;
    metadata.set ("NumCueNotes", "2");
    metadata.set ("CueNote0Text", "first note");
    metadata.set ("CueNote1Text", "second");
    metadata.set ("CueNote1TimeStamp", "1234");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("NumCueLabels", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "50");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "marker");

    juce::MemoryBlock bytes;
    {
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                               48000.0, 2, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = sweep (100);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    Formats formats;
    const auto [reads, reader] = formats.open (bytes, "notes.aiff");
    ASSERT_NE (reader, nullptr);
    const auto& read = reader->metadataValues;
    for (const auto* key : { "NumCueNotes", "CueNote0Text", "CueNote1Text", "CueNote1TimeStamp", "NumCuePoints",
                             "Cue0Offset", "CueLabel0Text" })
        EXPECT_EQ (read[key], metadata[key]) << key;
    EXPECT_EQ (reader->lengthInSamples, 100);
}

// Shifting a negative sample left was undefined behaviour, met by every ordinary FLAC file: the
// address build stops on it. Each sample reads back as it was written.
TEST (FlacReader, NegativeSamplesReadBackAsWritten)
{
    const auto audio = sweep (4096);
    for (const int bits : { 16, 24 })
    {
        juce::MemoryBlock bytes;
        {
            juce::FlacAudioFormat flac;
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                   48000.0, 2, bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        Formats formats;
        const auto [reads, reader] = formats.open (bytes, "sweep.flac");
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, audio.getNumSamples());
        const auto decoded = readAll (*reader);
        const float quantum = 1.0f / (float) (1 << (bits - 1));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_NEAR (decoded.getSample (c, i), audio.getSample (c, i), quantum) << bits << " bits, sample " << i;
    }
}

TEST (FlacReader, TheHostileFileReadsWithinRange)
{
    const auto file = hostileSamples.getChildFile ("sample_juce_flac_useSamples_left_shift_of_negative.flac");
    Formats formats;
    const auto [reads, reader] = formats.open (bytesOf (file), file.getFileName());
    ASSERT_NE (reader, nullptr);
    const auto audio = readAll (*reader);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
}

// A WAV file whose header names no speakers gets its channels numbered on from discreteChannel0, one
// type a channel: past the 128th, that value lay outside the channel type enumeration (undefined
// behaviour, which the address build stops on). The reader lays out every channel the header claims.
TEST (WavReader, UnnamedChannelsPastTheEnumerationsNamesAreLaidOut)
{
    constexpr int channels = 300;
    juce::MemoryOutputStream out;
    const auto chunk = [&out] (const char* id, int size) { out.write (id, 4); out.writeInt (size); };
    chunk ("RIFF", 4 + 8 + 40 + 8 + channels * 2);
    out.write ("WAVE", 4);
    chunk ("fmt ", 40);
    out.writeShort ((short) 0xfffe); // extensible, so that the reader reads a speaker mask
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.writeShort (22);
    out.writeShort (16);
    out.writeInt (0); // no speakers named
    const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    out.write (pcm, sizeof (pcm));
    chunk ("data", channels * 2);
    out.writeRepeatedByte (0, (size_t) channels * 2);

    Formats formats;
    const auto [reads, reader] = formats.open (out.getMemoryBlock(), "many channels.wav");
    ASSERT_NE (reader, nullptr);
    const auto layout = reader->getChannelLayout();
    ASSERT_EQ (layout.size(), channels);
    EXPECT_EQ ((int) layout.getTypeOfChannel (channels - 1), (int) juce::AudioChannelSet::discreteChannel0 + channels - 1);
}

namespace
{
    // A file of `channels` channels of 32-bit integer samples, frame f of channel c holding
    // (3c + f + 1) / 2^15, in the layout of a WAV ("wav") or AIFF file.
    juce::MemoryBlock wideFrames (const juce::String& extension, int channels, int frames)
    {
        const bool wav = extension == "wav";
        const int dataBytes = channels * frames * 4;
        juce::MemoryOutputStream out;
        const auto writeInt = [&out, wav] (int v) { wav ? out.writeInt (v) : out.writeIntBigEndian (v); };
        const auto writeShort = [&out, wav] (int v) { wav ? out.writeShort ((short) v) : out.writeShortBigEndian ((short) v); };
        const auto chunk = [&out, &writeInt] (const char* id, int size) { out.write (id, 4); writeInt (size); };
        if (wav)
        {
            chunk ("RIFF", 4 + 8 + 16 + 8 + dataBytes);
            out.write ("WAVE", 4);
            chunk ("fmt ", 16);
            writeShort (1);
            writeShort (channels);
            writeInt (48000);
            writeInt (48000 * channels * 4);
            writeShort (channels * 4);
            writeShort (32);
            chunk ("data", dataBytes);
        }
        else
        {
            chunk ("FORM", 4 + 8 + 18 + 8 + 8 + dataBytes);
            out.write ("AIFF", 4);
            chunk ("COMM", 18);
            writeShort (channels);
            writeInt (frames);
            writeShort (32);
            const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
            out.write (rate48k, sizeof (rate48k));
            chunk ("SSND", 8 + dataBytes);
            writeInt (0);
            writeInt (0);
        }
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                writeInt ((3 * c + f + 1) << 16);
        return out.getMemoryBlock();
    }

    // Opens the bytes and reads every sample on a thread of its own, waiting for it no longer than
    // a generous bound: the audio, or nothing when there was no reader or it did not finish in time
    // (a reader that never ends is left to itself; it owns all it uses).
    std::optional<juce::AudioBuffer<float>> readAllWithin (std::chrono::seconds bound, juce::MemoryBlock bytes, juce::String fileName)
    {
        auto read = std::make_shared<std::promise<std::optional<juce::AudioBuffer<float>>>>();
        auto result = read->get_future();
        std::thread ([read, bytes = std::move (bytes), fileName = std::move (fileName)]
        {
            Formats formats;
            const auto [reads, reader] = formats.open (bytes, fileName);
            read->set_value (reader != nullptr ? std::optional (readAll (*reader)) : std::nullopt);
        }).detach();
        if (result.wait_for (bound) != std::future_status::ready)
        {
            ADD_FAILURE() << fileName << " was not read within " << bound.count() << " s";
            return std::nullopt;
        }
        return result.get();
    }
}

// A frame wider than the readers' 5,760-byte buffer (more than 1,440 channels of 32 bits) made them
// read no frame a pass, for ever. Such files read to their end, each sample as the file holds it.
TEST (WavAndAiffReaders, FramesWiderThanTheirBufferAreReadToTheEnd)
{
    constexpr std::chrono::seconds bound { 10 };
    for (const auto* extension : { "wav", "aiff" })
    {
        for (const int channels : { 1440, 1441, 4000 })
        {
            const auto name = juce::String (channels) + " channels." + extension;
            const auto audio = readAllWithin (bound, wideFrames (extension, channels, 3), name);
            ASSERT_TRUE (audio.has_value()) << name;
            ASSERT_EQ (audio->getNumChannels(), channels) << name;
            ASSERT_EQ (audio->getNumSamples(), 3) << name;
            for (const int c : { 0, 1, channels - 1 })
                for (int f = 0; f < 3; ++f)
                    EXPECT_EQ (audio->getSample (c, f), (float) (3 * c + f + 1) / 32768.0f) << name << " channel " << c << " frame " << f;
        }
    }

    const auto files = hostileSamples.findChildFiles (juce::File::findFiles, false, "*_1441_channels_*");
    ASSERT_EQ (files.size(), 2) << "the hostile wide-frame files are in " << hostileSamples.getFullPathName();
    for (const auto& file : files)
    {
        const auto audio = readAllWithin (bound, bytesOf (file), file.getFileName());
        ASSERT_TRUE (audio.has_value()) << file.getFileName();
        EXPECT_EQ (audio->getNumChannels(), 1441) << file.getFileName();
    }
}
