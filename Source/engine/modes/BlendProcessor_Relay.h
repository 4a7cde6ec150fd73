#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>
#include "engine/BlendParams.h"
#include "engine/StaleFlag.h"

// "Hail": cuts the input into equal chunks and, chunk by chunk, plays it live or replays a recent
// chunk as the rhythm pattern says; a random freeze reaches further back and Stereo pans each chunk
// to one side. Changes are crossfaded over up to half a chunk.
class RelayFamily
{
public:
    static constexpr int kMaxChunksBack = 50;
    static constexpr int kMaxChannels = 8;

    void prepare (int numChannels, double sampleRate, int maxBlockSize);
    void reset();
    void markStale();
    void run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
              double sampleRate, const RelayParams& params);

private:
    // A value that changes at chunk boundaries, with the crossfade from its previous value.
    struct Switch
    {
        int current = 0, previous = 0, remaining = 0, length = 0;

        void update (int value, bool chunkLengthChanged, int fadeLength) noexcept;
        bool fading() const noexcept { return remaining > 0; }
        float progress() const noexcept; // 0 at the start of the fade, towards 1 at its end
        void advance() noexcept;
    };

    struct Settings;

    Settings settingsFor (const RelayParams& params, double sampleRate, int outChannels) const noexcept;
    void renderSample (const Settings& s, const float* inputs, float* const* outputs, int i);
    void startFirstChunk (const Settings& s);
    void startNextChunk (const Settings& s);
    float readBack (const std::vector<float>& ring, int chunksBack, int chunkLength) const noexcept;
    float renderStage (const std::vector<float>& ring, const Switch& stage, float live, float newGain, float oldGain) const noexcept;

    std::vector<std::vector<float>> rings;
    int ringLength = 0;
    int maxChunkLength = 1;
    int writeIndex = 0;
    bool started = false;
    int step = 0;
    int sampleInChunk = 0;
    int chunksSeen = 0;
    int chunkLength = 0;
    int prevChunkLength = 0;
    Switch repeat, freeze, pan;
    juce::Random random;
    StaleFlag stale;
};
