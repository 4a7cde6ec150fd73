/*
 * Keeps one ring of past samples per channel, all sharing a single write position. Storing works
 * on a local copy of that position, so every channel of a block starts at the same place; advance
 * must then follow once, with the same n.
 */
#include "processor/LatencyDelay.h"

#include <algorithm>

void LatencyDelay::prepare (int numChannels, int maxDelaySamples)
{
    // One extra entry, because the newest sample is stored before the delayed one is read.
    ringLength = std::max (1, maxDelaySamples + 1);
    rings.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) ringLength, 0.0f));
    writeIndex = 0;
}

void LatencyDelay::reset() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

void LatencyDelay::write (int channel, const float* input, int n) noexcept
{
    if (channel < 0 || channel >= numChannels())
        return;
    auto& ring = rings[(size_t) channel];
    int w = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        ring[(size_t) w] = input[i];
        w = (w + 1) % ringLength;
    }
}

void LatencyDelay::process (int channel, const float* input, float* output, int n, int delaySamples) noexcept
{
    if (channel < 0 || channel >= numChannels())
        return;
    auto& ring = rings[(size_t) channel];
    const int delay = std::clamp (delaySamples, 0, ringLength - 1);
    int w = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        // Store before reading so that input and output may share memory.
        ring[(size_t) w] = input[i];
        // Adding ringLength keeps the index from going negative: length 5, w 1 and delay 3 read
        // entry 3.
        output[i] = ring[(size_t) ((w - delay + ringLength) % ringLength)];
        w = (w + 1) % ringLength;
    }
}

void LatencyDelay::advance (int n) noexcept
{
    writeIndex = (int) (((long long) writeIndex + std::max (0, n)) % ringLength);
}
