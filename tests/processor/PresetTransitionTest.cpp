#include "HostEvents.h"
#include "StateFixture.h"
#include "SignalTools.h"

// Applying a preset, or any batch of settings such as a Random draw, while audio runs: the audio
// thread may render a block between any two of the parameters set, and no such block may mix the
// two sounds.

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
        juce::AudioBuffer<float> block { 2, kBlock };

        Player() { processor.prepareToPlay (kRate, kBlock); }

        // The peak of the next block of the signal, run through the processor.
        float playBlock()
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal, c, position, kBlock);
            position = (position + kBlock) % signal.getNumSamples();
            processor.processBlock (block, midi);
            return signals::peak (block);
        }

        void set (const char* id, float plainValue)
        {
            auto& parameter = *processor.apvts.getParameter (id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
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

// A draw of a new mode with its dials, tone and envelope, and modulators with their patterns, set
// one by one as the Random button sets them, inside a settings batch that holds a shorter one: every
// block rendered meanwhile is the old sound, sample for sample, and the host is told the latency
// once, where the outer batch ends.
TEST (PresetTransition, ABatchOfSettingsPlaysTheOldSoundUntilItEnds)
{
    statetest::ScopedConfigHome configHome;
    Player changing, steady;
    const auto delay = juce::JSON::parse (R"({"mode": "Delay", "modeDials": {"dlyTime": 250, "dlyFeedback": 60}})");
    for (auto* player : { &changing, &steady })
    {
        player->processor.applyPresetState (delay);
        player->play (kSettleBlocks);
    }

    struct Setting
    {
        const char* id;
        float value;
    };
    using namespace ParamIDs;
    const int dial1 = KorvaneAudioProcessor::kFirstDialTarget, tube = 1;
    const Setting sound[] = { { mode, (float) registryIndexForName ("Phase Swap") }, { resolution, 10 }, { psAmount, 70 },
                              { psTilt, -40 }, { psDelay, 200 }, { heat, 60 }, { dynamics, -30 }, { dynRelease, 400 },
                              { fxLowCut, 90 }, { fxHiCut, 9000 } };
    const Setting modulators[] = { { seqEnabledFor[tube], 1 }, { seqEnabledFor[dial1], 1 }, { modSyncFor[dial1], 1 },
                                   { seqBarsFor[dial1], 1 }, { seqDivFor[dial1], 0 }, { smoothingFor[dial1], 40 },
                                   { modDepthFor[dial1], 100 }, { modDepthFor[tube], 100 }, { morph, 70 } };

    int blocksMeanwhile = 0;
    const auto expectTheOldSound = [&]
    {
        changing.playBlock();
        steady.playBlock();
        ++blocksMeanwhile;
        EXPECT_TRUE (signals::sameSamples (changing.block, steady.block))
            << "block " << blocksMeanwhile << " differs at sample " << signals::firstDifference (changing.block, steady.block);
    };
    BlockPerChange blockPerChange (expectTheOldSound);
    HostEvents heard;
    changing.processor.addListener (&heard);
    changing.processor.addListener (&blockPerChange);
    {
        const KorvaneAudioProcessor::SettingsBatch draw (changing.processor);
        {
            const KorvaneAudioProcessor::SettingsBatch dials (changing.processor);
            for (const auto& setting : sound)
                changing.set (setting.id, setting.value);
        }
        for (const int target : { dial1, tube })
            for (int step = 0; step < KorvaneAudioProcessor::kNumSteps; ++step)
                changing.processor.setStepValue (target, step, step % 2 == 0 ? 1.0f : -0.5f);
        expectTheOldSound();
        for (const auto& setting : modulators)
            changing.set (setting.id, setting.value);
        EXPECT_EQ (heard.latencyChanges.load(), 0) << "nothing is told before the draw ends";
    }
    changing.processor.removeListener (&blockPerChange);
    changing.processor.removeListener (&heard);
    const int settingsDrawn = (int) (std::size (sound) + std::size (modulators));
    EXPECT_EQ (heard.parameterChanges.load(), settingsDrawn) << "the host hears every new value";
    EXPECT_EQ (blocksMeanwhile, settingsDrawn + 1);

    // The Dial 1 modulator reaches the resolution up to 12.
    EXPECT_EQ (heard.latencyChanges.load(), 1);
    EXPECT_EQ (changing.processor.getLatencySamples(), 4096);
    changing.playBlock();
    steady.playBlock();
    EXPECT_FALSE (signals::sameSamples (changing.block, steady.block)) << "the draw plays once it is whole";
}
