#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

// A host's audio thread beside the window tests: blocks of a 220 Hz sine through a prepared
// processor at about real-time pace, until it goes.
class PacedAudioThread
{
public:
    PacedAudioThread (juce::AudioProcessor& p, double rate, int blockSize)
        : processor (p), sampleRate (rate), samplesPerBlock (blockSize), thread ([this] { run(); }) {}

    ~PacedAudioThread()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, samplesPerBlock);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! stop)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase));
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int samplesPerBlock;
    std::atomic<bool> stop { false };
    std::thread thread;
};
