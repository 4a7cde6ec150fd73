#include "StateFixture.h"
#include "SignalTools.h"

// Applying a preset while audio runs: the audio thread may render a block between any two of the
// parameters the preset sets, and no such block may be louder than either preset on its own.

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    // Renders one block of the test signal whenever a parameter changes, as a running audio thread may.
    struct BlockPerChange : juce::AudioProcessorListener
    {
        explicit BlockPerChange (std::function<void()> renderBlock) : render (std::move (renderBlock)) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { render(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::function<void()> render;
    };

    struct Player
    {
        KorvaneAudioProcessor processor;
        juce::MidiBuffer midi;
        const juce::AudioBuffer<float> signal = signals::noise (2, kBlock * 200, 0.25f, 5);
        int position = 0;

        Player() { processor.prepareToPlay (kRate, kBlock); }

        // The peak of the next block of the signal, run through the processor.
        float playBlock()
        {
            juce::AudioBuffer<float> block (2, kBlock);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal, c, position, kBlock);
            position = (position + kBlock) % signal.getNumSamples();
            processor.processBlock (block, midi);
            return signals::peak (block);
        }

        float play (int blocks)
        {
            float peak = 0.0f;
            for (int b = 0; b < blocks; ++b)
                peak = std::max (peak, playBlock());
            return peak;
        }
    };

    constexpr int kSettleBlocks = 94; // half a second
    constexpr int kSteadyBlocks = 188;

    float steadyPeakOf (int presetIndex)
    {
        Player player;
        player.processor.presetManager.applyByIndex (presetIndex);
        player.play (kSettleBlocks);
        return player.play (kSteadyBlocks);
    }
}

// From one factory preset to the next, by the preset list or by host state.
TEST (PresetTransition, NoBlockWhileAPresetAppliesIsLouderThanEitherPreset)
{
    statetest::ScopedConfigHome configHome;
    const auto& presets = KorvaneAudioProcessor().presetManager.allPresets;
    std::vector<float> steady;
    std::vector<juce::MemoryBlock> hostStates;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        steady.push_back (steadyPeakOf (i));
        KorvaneAudioProcessor saver;
        saver.presetManager.applyByIndex (i);
        saver.getStateInformation (hostStates.emplace_back());
    }

    for (const bool byHostState : { false, true })
    {
        for (int from = 0; from + 1 < (int) presets.size(); ++from)
        {
            const int to = from + 1;
            Player player;
            player.processor.presetManager.applyByIndex (from);
            player.play (kSettleBlocks);

            float loudest = 0.0f;
            BlockPerChange listener ([&] { loudest = std::max (loudest, player.playBlock()); });
            player.processor.addListener (&listener);
            if (byHostState)
                player.processor.setStateInformation (hostStates[(size_t) to].getData(), (int) hostStates[(size_t) to].getSize());
            else
                player.processor.presetManager.applyByIndex (to);
            player.processor.removeListener (&listener);

            const float bound = std::max (steady[(size_t) from], steady[(size_t) to]);
            EXPECT_LE (loudest, bound * 1.12f) << presets[(size_t) from].name << " to " << presets[(size_t) to].name
                                              << (byHostState ? " by host state: " : ": ")
                                              << signals::toDb (loudest / bound) << " dB over the louder";
        }
    }
}
