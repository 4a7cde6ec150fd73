#pragma once

#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// The seven modes of the "Math" category ("Max", "Subtract", "Absolute Difference", "Divide",
// "Squared", "Sign Multiply", "XOR"). Marked stale like every family, so a re-entered math mode
// starts from silence instead of replaying its delay line. Each joins two copies of the input sample
// by sample after making them differ (delay, soft clip
// or previous sample of B, opposite tilts, balance and drive).
class MathFamily
{
public:
    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (int channel, const float* a, const float* b, float* out, int numSamples,
              double sampleRate, const MathParams& params);

private:
    struct ChannelState
    {
        float lowA = 0.0f;               // 700 Hz low-pass of input A
        float lowB = 0.0f;               // 700 Hz low-pass of the B copy
        float prevA = 0.0f;              // previous sample of input A
        std::vector<float> delayLine;    // recent samples of input B, up to 50 ms
        int delayWrite = 0;
    };

    struct CallSettings;

    static float combine (MathOp op, float a, float bb, float body) noexcept;

    std::vector<ChannelState> channels;
    StaleFlag stale;
};
