#include "processor/SampleFiles.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
    // No compressed format the player reads packs more frames into a byte: FLAC's longest block,
    // 65,536 frames, takes at least 8 bytes, and an Ogg page holds far fewer.
    constexpr juce::int64 kMostFramesPerCompressedByte = 8192;

    // The formats whose files hold every frame whole, as the framework's readers name them.
    bool storesWholeFrames (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }

    // The most frames a file of this size can hold in the reader's format.
    juce::int64 mostFramesIn (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
    {
        if (! storesWholeFrames (reader))
            return fileBytes * kMostFramesPerCompressedByte;
        const auto bytesPerSample = std::max (1, ((int) reader.bitsPerSample + 7) / 8);
        return fileBytes / ((juce::int64) reader.numChannels * bytesPerSample);
    }

    // A file's bytes, which end as soon as reading should stop.
    class StoppableFileStream final : public juce::InputStream
    {
    public:
        StoppableFileStream (std::unique_ptr<juce::FileInputStream> stream, std::function<bool()> keepGoing)
            : file (std::move (stream)), keepReading (std::move (keepGoing))
        {
        }

        juce::int64 getTotalLength() override { return file->getTotalLength(); }
        bool isExhausted() override { return ! keepReading() || file->isExhausted(); }
        int read (void* destination, int bytes) override { return keepReading() ? file->read (destination, bytes) : 0; }
        juce::int64 getPosition() override { return file->getPosition(); }
        bool setPosition (juce::int64 position) override { return file->setPosition (position); }

    private:
        const std::unique_ptr<juce::FileInputStream> file;
        const std::function<bool()> keepReading;
    };

    // Whether the path leads to an ordinary file, not a pipe or a device, whose bytes may never end
    // or never come.
    bool isOrdinaryFile (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    juce::String whyTooManyChannels (unsigned int channels)
    {
        if (channels <= (unsigned int) SampleFiles::kMostFileChannels)
            return {};
        return "has " + juce::String (channels) + " channels, more than the player takes (it takes up to "
             + juce::String (SampleFiles::kMostFileChannels) + " and plays the first two)";
    }

    // The first format that takes the file's extension and reads its bytes, as the framework's
    // format manager picks one, but through a stream that stops.
    std::unique_ptr<juce::AudioFormatReader> readerFor (juce::AudioFormatManager& formats, const juce::File& file,
                                                        const std::function<bool()>& keepReading)
    {
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            auto* format = formats.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;
            auto stream = file.createInputStream();
            if (stream == nullptr)
                return nullptr;
            if (auto* reader = format->createReaderFor (new StoppableFileStream (std::move (stream), keepReading), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
        return nullptr;
    }
}

juce::String SampleFiles::whyUnplayable (double sampleRate, juce::int64 length)
{
    if (! (sampleRate >= kLowestRate && sampleRate <= kHighestRate))
        return "has a sample rate the player cannot take (it takes 8 kHz to 768 kHz)";
    if (length <= 0)
        return "holds no audio";
    if ((double) length / sampleRate > kMaxSeconds)
        return "is longer than 10 minutes, the most the player takes";
    return {};
}

std::unique_ptr<juce::AudioFormatReader> SampleFiles::open (juce::AudioFormatManager& formats, const juce::File& file,
                                                            std::function<bool()> keepReading, juce::String& why)
{
    if (! file.existsAsFile())
    {
        why = "could not be found";
        return nullptr;
    }
    if (! isOrdinaryFile (file))
    {
        why = "is not an ordinary file (it may be a pipe or a device)";
        return nullptr;
    }
    auto reader = readerFor (formats, file, keepReading);
    if (reader == nullptr)
    {
        why = "is not an audio file the player can read";
        return nullptr;
    }
    why = whyUnplayable (reader->sampleRate, reader->numChannels > 0 ? reader->lengthInSamples : 0);
    if (why.isEmpty())
        why = whyTooManyChannels (reader->numChannels);
    // Nothing is sized from a header's claim the file cannot hold. The readers fill a file's missing
    // part with silence and never say where its audio ended, so a file shorter than its header is
    // refused rather than played for what it holds: exactly for the plain formats; for the
    // compressed ones when even their densest coding could not hold the claim (below that, what
    // is missing plays as the reader's silence).
    if (why.isEmpty() && reader->lengthInSamples > mostFramesIn (*reader, file.getSize()))
        why = "claims more audio than the file holds (it may be cut off)";
    if (why.isNotEmpty())
        return nullptr;
    return reader;
}

juce::File SampleFiles::projectDirectory()
{
    return juce::File (juce::String (BRIMVALE_PROJECT_DIR).replaceCharacter ('\\', '/'));
}

juce::File SampleFiles::samplesFolder()
{
    return projectDirectory().getChildFile ("samples");
}

//==============================================================================
SamplesFolder::SamplesFolder (juce::File folderToList, juce::String wildcardOfFormats)
    : folder (std::move (folderToList)), wildcard (std::move (wildcardOfFormats))
{
}

void SamplesFolder::scan()
{
    list.clearQuick();
    if (! folder.isDirectory())
        return;
    // Hidden files count, symbolic links are followed, subfolders are not entered.
    list = folder.findChildFiles (juce::File::findFiles, false, wildcard, juce::File::FollowSymlinks::yes);
    std::sort (list.begin(), list.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}

int SamplesFolder::indexOfName (const juce::String& name) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).getFileNameWithoutExtension() == name)
            return i;
    return -1;
}

int SamplesFolder::indexOfFile (const juce::File& file) const
{
    return list.indexOf (file);
}

int SamplesFolder::nextIndex (int current) const noexcept
{
    if (list.isEmpty())
        return -1;
    return current < 0 ? 0 : (current + 1) % list.size();
}

int SamplesFolder::previousIndex (int current) const noexcept
{
    if (list.isEmpty())
        return -1;
    return current <= 0 ? list.size() - 1 : std::min (current, list.size()) - 1;
}
