/*
 * Writes live modulation values into the processor by hand, runs the display refresh directly and
 * checks which dials are marked and which areas repaint. A test publishes a value for a target,
 * calls the refresh, then reads the dial's properties or the areas gathered by a recorder that
 * sits in the view as its cached image. The fixture first brings the view to a known mode with no
 * active target, so that what is recorded comes from the test itself.
 */
#include "ModulatorTestTools.h"
#include "RepaintRecorder.h"

#include "view/DialProperties.h"

#include <set>

namespace
{
    struct LiveModulation : modtest::ModulatorView
    {
        // The view owns the recorder once it is set as the cached image. This pointer is for
        // reading and is no longer valid after TearDown.
        RepaintRecorder* recorder = nullptr;

        void SetUp() override
        {
            // Only a visible view passes its children's repaints on.
            view.setVisible (true);
            selectMode ("Delay");
            // Silencing each target and refreshing once before the recorder goes in keeps old
            // marks and the repaints of the mode change out of the tests.
            for (int t = 0; t < ParamIDs::kNumModulators; ++t)
                processor.liveModActive[(size_t) t] = false;
            view.refreshModulatedDials();
            recorder = new RepaintRecorder (view);
            view.setCachedComponentImage (recorder);
            recorder->areas.clear();
        }

        // Setting null makes the view delete the recorder while the view still exists.
        void TearDown() override { view.setCachedComponentImage (nullptr); }

        // Takes the value in the parameter's own units, such as 500 for the delay time, not as a
        // proportion. The target stays active until its flag is cleared.
        void publish (int target, float value)
        {
            processor.liveModValue[(size_t) target] = value;
            processor.liveModActive[(size_t) target] = true;
        }

        juce::Slider& dialOf (const char* paramId) { return *view.dialsByParam.at (paramId); }

        static bool has (juce::Slider& dial, const juce::Identifier& key) { return dial.getProperties().contains (key); }
        // A missing key also converts to 0.0, so absence has to be asked through has().
        static double live (juce::Slider& dial) { return dial.getProperties()[KVDialProps::live]; }

        // The dials whose areas were repainted since the last call; fails on any other area.
        std::set<juce::Slider*> repaintedDials (std::initializer_list<juce::Slider*> candidates)
        {
            std::set<juce::Slider*> repainted;
            for (const auto& area : recorder->areas)
            {
                EXPECT_NE (area, view.getLocalBounds()) << "the whole view repainted";
                bool known = false;
                // An area belongs to a dial only if it lies wholly inside the dial's bounds. With
                // no candidates, any recorded area is a failure.
                for (auto* dial : candidates)
                    if (dial->getBounds().contains (area))
                    {
                        repainted.insert (dial);
                        known = true;
                    }
                EXPECT_TRUE (known) << "repainted " << area.toString();
            }
            recorder->areas.clear();
            return repainted;
        }
    };
}

// Thirty times a second the display visits every target: only a dial whose drawing changes repaints.
TEST_F (LiveModulation, RepaintsOnlyDialsWhoseLiveValueChanged)
{
    auto& mix = view.mixDial;
    auto& tube = view.tubeDial;
    auto& time = dialOf (ParamIDs::dlyTime);
    // Targets 0 and 1 belong to the mix and tube dials. Target 3 is the first mode dial, which is
    // the delay time in this mode.
    publish (0, 40.0f);
    publish (1, 25.0f);
    publish (3, 500.0f);

    view.refreshModulatedDials();
    EXPECT_EQ (repaintedDials ({ &mix, &tube, &time }), (std::set<juce::Slider*> { &mix, &tube, &time }));
    EXPECT_DOUBLE_EQ (live (mix), mix.valueToProportionOfLength (40.0));
    EXPECT_DOUBLE_EQ (live (time), time.valueToProportionOfLength (500.0));

    for (int tick = 0; tick < 5; ++tick)
        view.refreshModulatedDials();
    EXPECT_TRUE (repaintedDials ({}).empty()) << "values that hold still repaint nothing";

    publish (1, 60.0f);
    view.refreshModulatedDials();
    EXPECT_EQ (repaintedDials ({ &tube }), (std::set<juce::Slider*> { &tube }));

    // Only the flag drops and the value stays at 60, yet the dial must repaint once more to lose
    // its mark.
    processor.liveModActive[1] = false;
    view.refreshModulatedDials();
    EXPECT_EQ (repaintedDials ({ &tube }), (std::set<juce::Slider*> { &tube }));
    EXPECT_FALSE (has (tube, KVDialProps::live)) << "a stopped modulator leaves its dial";
    EXPECT_TRUE (has (mix, KVDialProps::live));
}

TEST_F (LiveModulation, ADialTargetFollowsTheModeToItsNewDial)
{
    auto& delayFeedback = dialOf (ParamIDs::dlyFeedback);
    auto& helixFeedback = dialOf (ParamIDs::hlxFeedback);
    publish (4, 30.0f); // Dial 2
    view.refreshModulatedDials();
    ASSERT_TRUE (has (delayFeedback, KVDialProps::live));

    // Target 4 stays active across the change of mode, so the mark has to leave the old dial as
    // well as appear on the new one.
    selectMode ("Helix");
    view.refreshModulatedDials();
    EXPECT_FALSE (has (delayFeedback, KVDialProps::live));
    EXPECT_TRUE (has (helixFeedback, KVDialProps::live));

    // A mode without a fifth dial shows nothing for Dial 5.
    selectMode ("Fuzz");
    publish (7, 1.0f);
    view.refreshModulatedDials();
    // A null id stands for a target that has no dial in the current mode, even while its modulator
    // is active.
    EXPECT_EQ (view.modOverlayIds[7], nullptr);
}

TEST_F (LiveModulation, TheArcShowsOnTheEditedTargetWhileItsPatternIsWorkedOn)
{
    view.selectModulator (9);
    // With the dial at the bottom of its range and full depth, step -1 cannot go lower and gives
    // 0, while step +1 reaches the top and gives 1.
    setFromHost (ParamIDs::fxLowCut, 20.0f);
    setFromHost (ParamIDs::modDepthFor[9], 100.0f);
    publish (9, 200.0f);
    publish (1, 30.0f);
    auto& lowCut = view.lowCutDial;

    view.refreshModulatedDials();
    EXPECT_TRUE (has (lowCut, KVDialProps::live));
    EXPECT_FALSE (has (lowCut, KVDialProps::lo)) << "no arc while nobody looks";

    // The arc's ends are the values at step -1 and +1: from the bottom to the top of the range.
    view.setModArc (lowCut, 9);
    EXPECT_DOUBLE_EQ ((double) lowCut.getProperties()[KVDialProps::lo], 0.0);
    EXPECT_NEAR ((double) lowCut.getProperties()[KVDialProps::hi], 1.0, 1.0e-6);
    recorder->areas.clear();
    view.setModArc (lowCut, 9);
    EXPECT_TRUE (recorder->areas.empty()) << "an unchanged arc repaints nothing";

    // The arc and the live mark are removed separately: clearing the arc drops both ends and keeps
    // the live value, which goes with the overlay.
    view.clearModArc (lowCut);
    EXPECT_FALSE (has (lowCut, KVDialProps::lo) || has (lowCut, KVDialProps::hi));
    EXPECT_TRUE (has (lowCut, KVDialProps::live));
    view.clearModOverlay (lowCut);
    EXPECT_FALSE (has (lowCut, KVDialProps::live));
}

TEST_F (LiveModulation, AValueOutsideTheDialSitsAtItsEnd)
{
    // The stored proportion has to stay within 0..1 for drawing. NaN becomes 0, and 250, which is
    // above the dial's maximum, becomes 1.
    publish (0, std::numeric_limits<float>::quiet_NaN());
    view.refreshModulatedDials();
    EXPECT_DOUBLE_EQ (live (view.mixDial), 0.0);
    publish (0, 250.0f);
    view.refreshModulatedDials();
    EXPECT_DOUBLE_EQ (live (view.mixDial), 1.0);
}
