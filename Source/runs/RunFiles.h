#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Where the scripted runs find their inputs and how they write their outputs. Every output file is
// replaced whole and checked: the framework's file stream appends to a file that is already there,
// and a write that failed must never pass for a finished one. Nothing is forced to disk: the runs
// write on the message thread, where waiting for the disk holds the window up (seconds for a clip),
// and another program reads the files as soon as they are written.
namespace RunFiles
{
    // The running program as the system names it (/proc/self/exe on Linux), which stays right when
    // the program was started through PATH.
    juce::File runningProgram();

    // The program's own folder, then each parent in turn: at most `count` folders, ending early at
    // the root of the file system.
    juce::Array<juce::File> foldersAbove (const juce::File& program, int count);

    // A stream that writes the file from its first byte: any file of that name is deleted first.
    // It keeps no buffer of its own, so each write goes to the file at once and returns true only
    // when all of it got there; a caller that writes in small pieces gathers them first. Null when
    // the old file stays or the new one cannot be opened.
    std::unique_ptr<juce::FileOutputStream> openReplacing (const juce::File& file);

    // Writes the bytes to a temporary file beside `file`, which then takes its place, so a reader
    // never meets half a file and a failed write leaves the old file as it was.
    bool replaceWithBytes (const juce::File& file, const void* data, size_t size);
}
