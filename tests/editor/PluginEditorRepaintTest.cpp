#include "EditorFixture.h"
#include "RepaintRecorder.h"

// The 30 Hz ticks repaint the meters, the info line and the step playhead, never the whole view.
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
    int meterRepaints = 0, infoRepaints = 0, playheadRepaints = 0;
    for (const auto& area : recorder->areas)
    {
        EXPECT_NE (area, view.getLocalBounds());
        if (allowed.contains (area))
            ++meterRepaints;
        else if (view.infoBar.getBounds().contains (area))
            ++infoRepaints;
        else if (view.stepSequencer.getBounds().contains (area))
            ++playheadRepaints;
        else
            ADD_FAILURE() << "repainted " << area.toString();
    }
    EXPECT_EQ (meterRepaints, 60);
    EXPECT_GE (infoRepaints, 1);
    // The first preset runs the edited modulator; with no audio its phase stands still, so the
    // playhead is lit once and then left alone.
    EXPECT_LE (playheadRepaints, 1);
    view.setCachedComponentImage (nullptr);
}
