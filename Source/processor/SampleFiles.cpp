#include "processor/SampleFiles.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

    // An ordinary file opened once, which every stream a format reads it through shares; closed
    // with the last of them.
    struct OpenedFile
    {
        int descriptor = -1;
        juce::int64 size = 0;

        ~OpenedFile()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }
    };

    // A file's bytes from its descriptor, with a position of its own, up to the size it had when
    // opened; they end as soon as reading should stop.
    class StoppableFileStream final : public juce::InputStream
    {
    public:
        StoppableFileStream (std::shared_ptr<const OpenedFile> openedFile, std::function<bool()> keepGoing)
            : file (std::move (openedFile)), keepReading (std::move (keepGoing))
        {
        }

        juce::int64 getTotalLength() override { return file->size; }
        bool isExhausted() override { return ! keepReading() || position >= file->size; }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (newPosition < 0)
                return false;
            position = newPosition;
            return true;
        }

        int read (void* destination, int bytes) override
        {
            if (bytes <= 0 || ! keepReading())
                return 0;
            const auto wanted = (size_t) std::clamp<juce::int64> (file->size - position, 0, bytes);
            size_t got = 0;
            while (got < wanted)
            {
                const auto n = ::pread (file->descriptor, static_cast<char*> (destination) + got, wanted - got,
                                        (off_t) (position + (juce::int64) got));
                if (n > 0)
                    got += (size_t) n;
                else if (n == 0 || errno != EINTR)
                    break;
            }
            position += (juce::int64) got;
            return (int) got;
        }

    private:
        const std::shared_ptr<const OpenedFile> file;
        const std::function<bool()> keepReading;
        juce::int64 position = 0;
    };

    constexpr const char* notFound = "could not be found";

    // Why what `info` describes is no sample file; empty for an ordinary file. A folder counts as
    // missing, as no file of that name exists.
    juce::String whyNotOrdinary (const struct stat& info)
    {
        if (S_ISREG (info.st_mode))
            return {};
        if (S_ISDIR (info.st_mode))
            return notFound;
        return "is not an ordinary file (it may be a pipe or a device)";
    }

    juce::String whyNotOpened (int error)
    {
        if (error == ENOENT || error == ENOTDIR)
            return notFound;
        return "could not be opened (" + juce::String (std::generic_category().message (error)) + ")";
    }

    // Opens the file once, without waiting, and checks what was opened on its descriptor: a path
    // checked first and opened after may by then lead to a pipe, whose open would wait for a
    // writer for ever. Reads from an ordinary file then wait as they always do. Null with `why`
    // filled when it is missing, cannot be opened or is no ordinary file.
    std::shared_ptr<const OpenedFile> openOrdinaryFile (const juce::File& file, juce::String& why)
    {
        auto opened = std::make_shared<OpenedFile>();
        opened->descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info {};
        if (opened->descriptor < 0 || ::fstat (opened->descriptor, &info) != 0)
            why = whyNotOpened (errno);
        else
            why = whyNotOrdinary (info);
        if (why.isNotEmpty())
            return nullptr;
        if (const auto flags = ::fcntl (opened->descriptor, F_GETFL); flags >= 0)
            ::fcntl (opened->descriptor, F_SETFL, flags & ~O_NONBLOCK);
        opened->size = (juce::int64) info.st_size;
        return opened;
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
                                                        const std::shared_ptr<const OpenedFile>& opened,
                                                        const std::function<bool()>& keepReading)
    {
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            auto* format = formats.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;
            if (auto* reader = format->createReaderFor (new StoppableFileStream (opened, keepReading), true))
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
    const auto opened = openOrdinaryFile (file, why);
    if (opened == nullptr)
        return nullptr;
    auto reader = readerFor (formats, file, opened, keepReading);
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
    if (why.isEmpty() && reader->lengthInSamples > mostFramesIn (*reader, opened->size))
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
