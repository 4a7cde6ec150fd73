/*
 * Declares the plug-in's processor, which holds the engine and answers the host's questions about
 * editor, MIDI, tail and programs with fixed values.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "BlendProcessor.h"

// Placeholder processor: passes audio through until the parameter layout and block road land.
class KorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    KorvaneAudioProcessor();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    // The engine is left alone when playback stops; the next prepareToPlay prepares it again.
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    // JUCE's generic editor builds its controls from the processor's parameters; the caller owns
    // the returned object.
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Brimvale"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // One program rather than none, since some hosts cope badly with a count of 0.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Held by value, so it lives exactly as long as the processor.
    BlendProcessor engine;
};
