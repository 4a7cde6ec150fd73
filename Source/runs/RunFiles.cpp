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

// With no buffer the framework's stream hands every write to the system at once and checks that all
// of it was taken; a buffered one would write its last bytes when it closes, unchecked, unless it
// were flushed, which also forces the file to disk.
std::unique_ptr<juce::FileOutputStream> RunFiles::openReplacing (const juce::File& file)
{
    if (! file.deleteFile() || file.exists())
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream> (file, 0);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

bool RunFiles::replaceWithBytes (const juce::File& file, const void* data, size_t size)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = openReplacing (temporary.getFile());
        if (stream == nullptr || ! stream->write (data, size))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
