#pragma once

#include <vector>

// A per-channel delay line of up to a prepared number of samples. It is fed with every block so
// that a delayed copy of the input is ready the moment it is needed. Works in place.
class LatencyDelay
{
public:
    void prepare (int numChannels, int maxDelaySamples);
    void reset() noexcept;

    // Stores n samples of channel `channel` without producing output.
    void write (int channel, const float* input, int n) noexcept;
    // Stores n samples and writes them, delayed by `delaySamples`, to `output` (which may be `input`).
    void process (int channel, const float* input, float* output, int n, int delaySamples) noexcept;
    // Moves the shared write position on after every channel of a block was written or processed.
    void advance (int n) noexcept;

    int numChannels() const noexcept { return (int) rings.size(); }
    int maxDelay() const noexcept { return ringLength - 1; }

private:
    std::vector<std::vector<float>> rings;
    int ringLength = 1;
    int writeIndex = 0;
};
