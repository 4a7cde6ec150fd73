/*
 * A stereo plug-in processor that prepares its engine before playback and leaves the block's
 * buffer untouched, so the input comes out as it went in.
 */
#include "PluginProcessor.h"

KorvaneAudioProcessor::KorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

void KorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Asks for one channel even when the output has none.
    engine.prepare (std::max (1, getTotalNumOutputChannels()), maximumExpectedSamplesPerBlock, sampleRate, BlendParams {});
}

void KorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneAudioProcessor();
}
