#include "runs/RunFiles.h"

juce::File RunFiles::runningProgram()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
}

juce::Array<juce::File> RunFiles::foldersAbove (const juce::File& program, int count)
{
    juce::Array<juce::File> folders;
    for (auto folder = program.getParentDirectory(); folders.size() < count; folder = folder.getParentDirectory())
    {
        folders.add (folder);
        if (folder.getParentDirectory() == folder)
            break;
    }
    return folders;
}

std::unique_ptr<juce::FileOutputStream> RunFiles::openReplacing (const juce::File& file, size_t bufferSize)
{
    if (! file.deleteFile() || file.exists())
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream> (file, bufferSize);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

bool RunFiles::flushedWhole (juce::FileOutputStream& stream)
{
    stream.flush();
    return stream.getStatus().wasOk();
}

bool RunFiles::replaceWithBytes (const juce::File& file, const void* data, size_t size)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = openReplacing (temporary.getFile(), 32768);
        if (stream == nullptr || ! stream->write (data, size) || ! flushedWhole (*stream))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
