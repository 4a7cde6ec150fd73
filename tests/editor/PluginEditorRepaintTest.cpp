#include "EditorFixture.h"

namespace
{
    // Sits in the view's paint path and records every area the view is asked to repaint, its
    // children's repaints included (they reach the parent in its coordinates).
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : component (c) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}

        juce::Component& component;
        std::vector<juce::Rectangle<int>> areas;
    };
}

// The 30 Hz ticks repaint the meters and the info line, never the whole view.
TEST (EditorRepaint, TimerRepaintsOnlyWhatChanged)
{
    editortest::ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    auto& view = editor.blendComponent;
    auto* recorder = new RepaintRecorder (view);
    view.setCachedComponentImage (recorder);
    recorder->areas.clear(); // attaching repaints once

    view.showInfoMessage ("a line", 3);
    juce::AudioProcessor::TrackProperties track;
    track.name = "Vocals";
    fixture.processor.updateTrackProperties (track);
    for (int tick = 0; tick < 30; ++tick)
    {
        fixture.processor.inputLevel = 0.1f * (float) (tick % 7);
        fixture.processor.outputLevel = 0.05f * (float) (tick % 5);
        editor.timerCallback();
        view.timerCallback();
    }

    const auto allowed = view.inputMeter.getBounds().getUnion (view.outputMeter.getBounds());
    int meterRepaints = 0, infoRepaints = 0;
    for (const auto& area : recorder->areas)
    {
        EXPECT_NE (area, view.getLocalBounds());
        if (allowed.contains (area))
            ++meterRepaints;
        else if (view.infoBar.getBounds().contains (area))
            ++infoRepaints;
        else
            ADD_FAILURE() << "repainted " << area.toString();
    }
    EXPECT_EQ (meterRepaints, 60);
    EXPECT_GE (infoRepaints, 1);
    view.setCachedComponentImage (nullptr);
}
