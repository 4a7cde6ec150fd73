#include <gtest/gtest.h>
#include "SampleFolder.h"
#include "SignalTools.h"

#include "processor/SampleFiles.h"

#include <unistd.h>

using samplefolder::TemporaryFolder;
using samplefolder::writeWav;

namespace
{
    // A format whose files are a line of text "rate length fail": it reports what the line says
    // and, with "fail", breaks off while the samples are read.
    class ScriptedFormat final : public juce::AudioFormat
    {
    public:
        ScriptedFormat() : juce::AudioFormat ("Scripted", ".scripted") {}
        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return false; }
        bool canDoMono() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
        {
            const auto words = juce::StringArray::fromTokens (stream->readEntireStreamAsString(), false);
            if (deleteStreamIfOpeningFails)
                delete stream;
            return new Reader (words[0].getDoubleValue(), words[1].getLargeIntValue(), words[2] == "fail");
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        struct Reader final : juce::AudioFormatReader
        {
            Reader (double rate, juce::int64 length, bool breaksOff) : juce::AudioFormatReader (nullptr, "Scripted"), fails (breaksOff)
            {
                sampleRate = rate;
                lengthInSamples = length;
                numChannels = 1;
                bitsPerSample = 32;
                usesFloatingPointData = true;
            }

            bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64, int numSamples) override
            {
                for (int c = 0; c < numDest; ++c)
                    if (dest[c] != nullptr)
                        juce::FloatVectorOperations::fill (reinterpret_cast<float*> (dest[c]) + startOffset, 0.25f, numSamples);
                return ! fails;
            }

            bool fails;
        };
    };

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
    for (const char* name : { "b.wav", "A.flac", ".hidden.wav", "notes.txt", "nested/c.wav", "Full_Drums_120.ogg", "full_drums_120.wav" })
        temp.touch (name);
    TemporaryFolder elsewhere;
    const auto outside = elsewhere.touch ("elsewhere.wav");
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), temp.folder.getChildFile ("linked.aiff").getFullPathName().toRawUTF8()), 0);

    SamplesFolder list (temp.folder, wildcard());
    EXPECT_TRUE (list.isEmpty()) << "nothing is read before the first scan";
    list.scan();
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

    EXPECT_EQ (list.indexOfName ("Full_Drums_120"), 1);
    EXPECT_EQ (list.indexOfName ("full_drums_120"), 2);
    EXPECT_EQ (list.indexOfName ("FULL_DRUMS_120"), -1);
    EXPECT_EQ (list.indexOfName ("Full_Drums_120.ogg"), -1);
    EXPECT_EQ (list.indexOfName ("Chord Sequence C Minor_120"), 0);
    EXPECT_EQ (list.indexOfFile (temp.folder.getChildFile ("full_drums_120.wav")), 2);
    EXPECT_EQ (list.indexOfFile (juce::File ("/elsewhere/full_drums_120.wav")), -1);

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
        EXPECT_EQ (list.nextIndex (-1), -1);
        EXPECT_EQ (list.previousIndex (-1), -1);
        EXPECT_EQ (list.indexOfName ("Full_Drums_120"), -1);
    }
}

TEST (SamplesFolder, TheProjectsSamplesFolderIsFixedAtBuildTime)
{
    EXPECT_EQ (SampleFiles::samplesFolder().getParentDirectory(), SampleFiles::projectDirectory());
    EXPECT_EQ (SampleFiles::samplesFolder().getFileName(), "samples");
    EXPECT_TRUE (SampleFiles::projectDirectory().getChildFile ("CMakeLists.txt").existsAsFile());
}

TEST (SampleFiles, ReadsAWholeFileAtItsOwnRate)
{
    TemporaryFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto file = writeWav (temp.folder.getChildFile ("tone.wav"), signals::sine (1, 1000, 440.0, 44100.0, 0.5f), 44100.0);

    SampleFiles::Decoded decoded;
    ASSERT_TRUE (SampleFiles::read (formats, file, decoded).wasOk());
    EXPECT_EQ (decoded.sampleRate, 44100.0);
    EXPECT_EQ (decoded.buffer.getNumChannels(), 1);
    EXPECT_EQ (decoded.buffer.getNumSamples(), 1000);
    EXPECT_NEAR (decoded.buffer.getMagnitude (0, 0, 1000), 0.5f, 1.0e-3f);
}

// A file that cannot be used leaves the sample already loaded as it was, and says why.
TEST (SampleFiles, RefusedFilesKeepTheOldSampleAndSayWhy)
{
    TemporaryFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    formats.registerFormat (new ScriptedFormat(), false);

    struct Refusal { const char* fileName; const char* contents; const char* says; };
    const Refusal refusals[] {
        { "notes.txt", "hello", "is not an audio file" },
        { "garbage.wav", "RIFF....WAVEjunk", "is not an audio file" },
        { "broken.scripted", "44100 1000 fail", "could not be read to the end" },
        { "long.scripted", "44100 26500000", "longer than 10 minutes" },
        { "huge.scripted", "1000000000 2147483648", "longer than 10 minutes" },
        { "empty.scripted", "44100 0", "holds no audio" },
        { "norate.scripted", "0 1000", "no usable sample rate" },
        { "nan.scripted", "nan 1000", "no usable sample rate" },
    };

    SampleFiles::Decoded decoded;
    decoded.buffer = signals::constant (2, 10, 0.75f);
    decoded.sampleRate = 48000.0;
    for (const auto& r : refusals)
    {
        const auto file = temp.folder.getChildFile (r.fileName);
        file.replaceWithText (r.contents);
        const auto result = SampleFiles::read (formats, file, decoded);
        ASSERT_TRUE (result.failed()) << r.fileName;
        EXPECT_TRUE (result.getErrorMessage().contains (r.fileName)) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (r.says)) << result.getErrorMessage();
        EXPECT_EQ (decoded.sampleRate, 48000.0);
        EXPECT_EQ (decoded.buffer.getNumSamples(), 10);
        EXPECT_EQ (decoded.buffer.getSample (1, 9), 0.75f);
    }

    temp.folder.getChildFile ("fine.scripted").replaceWithText ("22050 300");
    ASSERT_TRUE (SampleFiles::read (formats, temp.folder.getChildFile ("fine.scripted"), decoded).wasOk());
    EXPECT_EQ (decoded.sampleRate, 22050.0);
    EXPECT_EQ (decoded.buffer.getNumSamples(), 300);
}
