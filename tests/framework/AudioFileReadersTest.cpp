// The framework's AIFF, FLAC and WAV readers as cmake/patches mends them, read through the format
// manager with the basic formats, as the sample player reads files: hostile files end quickly in a
// refusal or a harmless result, and ordinary files read as they were written.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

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
