#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Evens out the loudness of a demonstration tour and keeps its peaks under full scale: an envelope
// follower drives a slow make-up gain toward 0.8 of full scale, and an instant-attack limiter holds
// the result at 0.891. Audio thread only; it starts afresh each time a tour switches it on.
class TourLoudnessStage
{
public:
    // Works on the block in place while `active`; a block while inactive only unprimes the stage.
    void process (juce::AudioBuffer<float>& block, double sampleRate, bool active) noexcept;

    float gain() const noexcept { return tourGain; }
    float envelope() const noexcept { return tourEnvelope; }

private:
    bool primed = false;
    float tourEnvelope = 0.0f, tourGain = 1.0f, tourLimiter = 1.0f;
};
