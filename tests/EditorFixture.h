#pragma once

// Shared set-up of the window and view tests: a private configuration folder, a processor made as
// the plug-in or as the desktop standalone, and the simulated device put back afterwards.

#include <gtest/gtest.h>

#include "StateFixture.h"
#include "widgets/LayoutClass.h"
#include "editor/PluginEditor.h"

namespace editortest
{
    // Makes the processors constructed during its life believe they run in the given wrapper.
    class ScopedWrapperType
    {
    public:
        explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
            : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
            juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        }

        ~ScopedWrapperType()
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }

    private:
        juce::AudioProcessor::WrapperType previous;
    };

    // Puts the process-wide simulated device back to the desktop when it goes.
    struct ScopedPreviewView
    {
        explicit ScopedPreviewView (KV::PreviewView view) { KV::setPreviewView (view); }
        ~ScopedPreviewView() { KV::setPreviewView (KV::PreviewView::Desktop); }
    };

    inline void pumpMessages (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Until the player has loaded what the window asked for and the window has heard how it went.
    inline void waitForSamples (KorvanePluginEditor& editor)
    {
        while (editor.processorRef.isLoadingSources() || editor.audioTab1.isLoading() || editor.audioTab2.isLoading())
            pumpMessages (1);
    }

    inline juce::AudioProcessor::WrapperType wrapperFor (bool standalone)
    {
        return standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3;
    }

    // A processor (plug-in or standalone) in a private configuration folder.
    struct ProcessorUnderTest
    {
        explicit ProcessorUnderTest (bool standalone = false) : wrapper (wrapperFor (standalone)) {}

        statetest::ScopedConfigHome configHome;
        ScopedWrapperType wrapper;
        KorvaneAudioProcessor processor;
    };

    // The colour of one pixel of a component rendered at its own size.
    inline juce::Colour pixelAt (juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
    }
}
