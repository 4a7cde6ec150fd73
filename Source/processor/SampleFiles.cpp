#include "processor/SampleFiles.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
    juce::Result refused (const juce::File& file, const juce::String& why)
    {
        return juce::Result::fail ("\"" + file.getFileName() + "\" " + why);
    }

    juce::Result checkReadable (const juce::File& file, const juce::AudioFormatReader& reader)
    {
        const double rate = reader.sampleRate;
        if (! std::isfinite (rate) || rate <= 0.0)
            return refused (file, "has no usable sample rate and was not loaded.");
        if (reader.lengthInSamples <= 0 || reader.numChannels == 0)
            return refused (file, "holds no audio and was not loaded.");
        if ((double) reader.lengthInSamples / rate > SampleFiles::kMaxSeconds
            || reader.lengthInSamples > std::numeric_limits<int>::max())
            return refused (file, "is longer than 10 minutes, the most the player takes, and was not loaded.");
        return juce::Result::ok();
    }
}

juce::Result SampleFiles::read (juce::AudioFormatManager& formats, const juce::File& file, Decoded& into)
{
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return refused (file, "is not an audio file the player can read.");
    if (const auto check = checkReadable (file, *reader); check.failed())
        return check;

    // Read aside and swap only on success, so a broken file never costs the sample already loaded.
    Decoded decoded;
    decoded.sampleRate = reader->sampleRate;
    const int length = (int) reader->lengthInSamples;
    try
    {
        decoded.buffer.setSize ((int) reader->numChannels, length);
    }
    catch (const std::bad_alloc&)
    {
        return refused (file, "needs more memory than is free and was not loaded.");
    }
    if (! reader->read (&decoded.buffer, 0, length, 0, true, true))
        return refused (file, "could not be read to the end and was not loaded; the sample before it stays.");

    std::swap (into, decoded);
    return juce::Result::ok();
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
