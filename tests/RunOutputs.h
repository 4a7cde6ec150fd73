#pragma once

// Reading back what the screenshot runner writes, as another program would: a PNG's header, the
// raw frame file's geometry and pixels, and the clip's WAV.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace runoutputs
{
    constexpr int kStillWidth = 2880, kStillHeight = 2288;
    constexpr int kFrameWidth = 1440, kFrameHeight = 1144, kFrameCount = 240;
    constexpr juce::int64 kFrameBytes = (juce::int64) kFrameWidth * kFrameHeight * 4;
    constexpr int kPngColourTypeRgb = 2;

    // Width, height and colour type from a PNG's header chunk.
    struct PngHeader
    {
        int width = 0, height = 0, bitDepth = 0, colourType = -1;
    };

    inline std::optional<PngHeader> readPngHeader (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::uint8 bytes[26] {};
        if (! in.openedOk() || in.read (bytes, sizeof (bytes)) != (int) sizeof (bytes))
            return {};
        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        if (std::memcmp (bytes, signature, sizeof (signature)) != 0 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
            return {};
        return PngHeader { (int) juce::ByteOrder::bigEndianInt (bytes + 16), (int) juce::ByteOrder::bigEndianInt (bytes + 20), bytes[24], bytes[25] };
    }

    // One frame of a raw frame file: blue, green, red, alpha per pixel, rows from the top.
    inline juce::MemoryBlock readFrame (const juce::File& file, int frame, juce::int64 frameBytes = kFrameBytes)
    {
        juce::FileInputStream in (file);
        juce::MemoryBlock block;
        if (in.openedOk() && in.setPosition (frame * frameBytes))
            in.readIntoMemoryBlock (block, (ssize_t) frameBytes);
        return block;
    }

    // Whether every pixel's fourth byte is 255.
    inline bool everyAlphaOpaque (const juce::MemoryBlock& frame)
    {
        const auto* bytes = static_cast<const juce::uint8*> (frame.getData());
        for (size_t i = 3; i < frame.getSize(); i += 4)
            if (bytes[i] != 255)
                return false;
        return frame.getSize() > 0;
    }

    struct Wav
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> samples;
    };

    inline Wav readWav (const juce::File& file)
    {
        Wav wav;
        juce::WavAudioFormat format;
        wav.reader.reset (format.createReaderFor (new juce::FileInputStream (file), true));
        if (wav.reader != nullptr)
        {
            wav.samples.setSize ((int) wav.reader->numChannels, (int) wav.reader->lengthInSamples);
            wav.reader->read (&wav.samples, 0, (int) wav.reader->lengthInSamples, 0, true, true);
        }
        return wav;
    }
}
