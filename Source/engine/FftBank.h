#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>

// One FFT object per order 3..12 (8 to 4096 points), created in prepare and shared by every spectral bank.
class FftBank
{
public:
    static constexpr int kMinOrder = 3;
    static constexpr int kMaxOrder = 12;

    void createMissing()
    {
        for (int order = kMinOrder; order <= kMaxOrder; ++order)
            if (ffts[(size_t) (order - kMinOrder)] == nullptr)
                ffts[(size_t) (order - kMinOrder)] = std::make_unique<juce::dsp::FFT> (order);
    }

    juce::dsp::FFT* forOrder (int order) const noexcept
    {
        return ffts[(size_t) (juce::jlimit (kMinOrder, kMaxOrder, order) - kMinOrder)].get();
    }

private:
    std::array<std::unique_ptr<juce::dsp::FFT>, kMaxOrder - kMinOrder + 1> ffts;
};
