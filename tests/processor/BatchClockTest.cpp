#include <gtest/gtest.h>
#include "processor/PluginProcessor.h"
#include "SignalTools.h"
#include "StandaloneProcessor.h"

#include <functional>
#include <memory>
#include <thread>

// A Random draw sets modulator rates, sync and bars one by one inside a settings batch while the
// audio thread keeps rendering: the blocks rendered meanwhile play the old sound on its old clock,
// on the plug-in's road and on the standalone player's.

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kSettleBlocks = 4, kBlocksDuringBatch = 6, kBlocksAfter = 6;
    constexpr int kMix = 0;

    // Renders on a thread of its own, as a host's audio thread does, and waits for it.
    void onAudioThread (const std::function<void()>& render)
    {
        std::thread (render).join();
    }

    constexpr double kBpm = 120.0;
    // Where the clocks start: three quarter notes into a bar of 4/4, so a synced cycle of one bar
    // and one of four stand on different steps.
    constexpr double kStartQuarterNotes = 3.0;

    // A host's transport, playing.
    struct PlayingTransport : juce::AudioPlayHead
    {
        double ppq = kStartQuarterNotes;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo position;
            position.setIsPlaying (true);
            position.setBpm (kBpm);
            position.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
            position.setPpqPosition (ppq);
            return position;
        }
    };

    // A processor playing a drive mode whose Mix modulator runs free at 2 Hz over a pattern of full
    // swings, fed noise by the host or, standalone, by its player.
    struct Twin
    {
        const bool standalone;
        std::unique_ptr<KorvaneAudioProcessor> processor;
        const juce::AudioBuffer<float> signal = signals::noise (2, kBlock * 64, 0.25f, 9);
        int position = 0;
        PlayingTransport transport;
        juce::AudioBuffer<float> block { 2, kBlock };
        juce::MidiBuffer midi;

        explicit Twin (bool isStandalone)
            : standalone (isStandalone),
              processor (isStandalone ? standalone::makeProcessor() : std::make_unique<KorvaneAudioProcessor>())
        {
            using namespace ParamIDs;
            processor->applyPresetState (juce::JSON::parse (R"({"mode": "Soft"})"));
            for (const auto& [id, value] : { std::pair { modsEnabled, 1.0f }, { seqEnabledFor[kMix], 1.0f },
                                             { modSyncFor[kMix], 0.0f }, { modRateFor[kMix], 2.0f },
                                             { modDepthFor[kMix], 100.0f }, { smoothingFor[kMix], 0.0f },
                                             { drvAmount, 80.0f } })
                set (id, value);
            for (int step = 0; step < KorvaneAudioProcessor::kNumSteps; ++step)
                processor->setStepValue (kMix, step, step % 2 == 0 ? 1.0f : -1.0f);
            processor->setPlayHead (&transport);
            processor->prepareToPlay (kRate, kBlock);
            if (standalone)
            {
                processor->standaloneBpm = kBpm;
                EXPECT_TRUE (processor->setAudio1Buffer (signal, kRate).wasOk());
                processor->setPlayMode (KorvaneAudioProcessor::Blended);
                // The new mode rewinds the player clock on the first block; then it is moved on.
                playBlock();
                processor->playedSamples = std::llround (kStartQuarterNotes * 60.0 / kBpm * kRate);
            }
        }

        void set (const char* id, float plainValue)
        {
            auto& parameter = *processor->apvts.getParameter (id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        }

        void playBlock()
        {
            if (standalone)
            {
                block.clear();
            }
            else
            {
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, signal, c, position, kBlock);
                position = (position + kBlock) % signal.getNumSamples();
            }
            processor->processBlock (block, midi);
            transport.ppq += kBlock / kRate * kBpm / 60.0;
        }
    };

    struct Heard
    {
        std::vector<int> blocksDifferingFromSteady;
        bool differsFromUnchanged = false;
    };

    // Plays blocks of all three on the audio thread, and compares the changed one with the others.
    Heard playBlocks (Twin& changed, Twin& steady, Twin& unchanged, int blocks)
    {
        Heard heard;
        onAudioThread ([&]
        {
            for (int b = 0; b < blocks; ++b)
            {
                for (auto* twin : { &changed, &steady, &unchanged })
                    twin->playBlock();
                if (! signals::sameSamples (changed.block, steady.block))
                    heard.blocksDifferingFromSteady.push_back (b);
                heard.differsFromUnchanged |= ! signals::sameSamples (changed.block, unchanged.block);
            }
        });
        return heard;
    }
}

TEST (BatchClock, BlocksRenderedWhileABatchIsOpenKeepTheOldModulatorClock)
{
    // Bars are a choice: index 3 is four bars.
    struct Change { const char* name; bool synced; const char* id; float value; };
    const Change changes[] = { { "rate 2 to 7 Hz", false, ParamIDs::modRateFor[kMix], 7.0f },
                               { "synced to the bar", false, ParamIDs::modSyncFor[kMix], 1.0f },
                               { "synced over 4 bars", true, ParamIDs::seqBarsFor[kMix], 3.0f } };
    for (const bool standalone : { false, true })
    {
        for (const auto& change : changes)
        {
            SCOPED_TRACE (std::string (standalone ? "standalone, " : "plug-in, ") + change.name);
            // The changed one has the batch; the steady one takes the change where the batch ends;
            // the unchanged one never takes it.
            Twin changed (standalone), steady (standalone), unchanged (standalone);
            for (auto* twin : { &changed, &steady, &unchanged })
                twin->set (ParamIDs::modSyncFor[kMix], change.synced ? 1.0f : 0.0f);
            playBlocks (changed, steady, unchanged, kSettleBlocks);

            {
                const KorvaneAudioProcessor::SettingsBatch draw (*changed.processor);
                changed.set (change.id, change.value);
                EXPECT_EQ (playBlocks (changed, steady, unchanged, kBlocksDuringBatch).blocksDifferingFromSteady, std::vector<int> {})
                    << "blocks rendered while the batch is open play the old clock";
            }
            steady.set (change.id, change.value);
            const auto after = playBlocks (changed, steady, unchanged, kBlocksAfter);
            EXPECT_EQ (after.blocksDifferingFromSteady, std::vector<int> {}) << "once the batch ends both follow the new clock";
            EXPECT_TRUE (after.differsFromUnchanged) << "the change is heard";
        }
    }
}
