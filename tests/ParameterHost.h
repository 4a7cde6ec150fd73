/*
 * Gives the processor's virtual methods empty or fixed answers, so the one working part is the
 * value tree state. Building that state hands the parameters of makeLayout() to this processor,
 * which is why they can be reached through getParameters() as well as through apvts.
 */
#pragma once

#include "processor/ParameterLayout.h"

// A bare processor that owns the real parameter layout, for tests that need the parameters
// (ranges, choices, defaults) without the whole audio processor.
class ParameterHost : public juce::AudioProcessor
{
public:
    // The null is the undo manager: parameter changes made here are not recorded for undo.
    ParameterHost() : apvts (*this, nullptr, "Brimvale", makeLayout()) {}

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Leaves the buffer as it came, so audio passes through unchanged.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Null matches hasEditor(), which answers false.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};
