/*
 * Builds a real processor with a view on top and checks that the view's dials and its parameters
 * stay one and the same thing: range, text, default, movement in both directions, placement and
 * look. Most tests share a fixture that lays the view out at 720 by 572, and several loop over one
 * table pairing each global dial with its parameter ID. Values enter from the parameter side or
 * from the dial side, and the other side is read straight afterwards, with no message pumped
 * between. The phone test builds its own view, because its preview device has to be chosen first.
 */
#include "EditorFixture.h"
#include "ParameterTextGolden.h"

#include "processor/ParameterText.h"

namespace
{
    // The view is built from the fixture's processor, so the fixture has to be declared first: it
    // is then constructed before the view and destroyed after it.
    struct DialWiring : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };

        DialWiring() { view.setSize (720, 572); }

        // The ID must exist in the processor's layout: getParameter returns null for an unknown
        // one, and the result is dereferenced unchecked.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *fixture.processor.apvts.getParameter (id); }

        // Takes a value in the parameter's own units. The conversion to 0..1 also snaps it to the
        // parameter's step, so the value that arrives can differ slightly from the one passed.
        void setFromHost (const juce::String& id, float value)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }
    };

    // Holds a pointer to member rather than a dial, so one constant table serves whichever view a
    // test has built.
    struct GlobalDial { juce::Slider BlendComponent::* dial; const char* paramId; };

    const GlobalDial kGlobalDials[] = {
        { &BlendComponent::lowCutDial, "fxLowCut" }, { &BlendComponent::tubeDial, "heat" },
        { &BlendComponent::highCutDial, "fxHiCut" }, { &BlendComponent::dynamicsDial, "dynamics" },
        { &BlendComponent::releaseDial, "dynRelease" }, { &BlendComponent::volDial, "outputVolDb" },
        { &BlendComponent::clipDial, "clipCeilingDb" }, { &BlendComponent::mixDial, "morph" },
    };
}

// Range, step, skew and default are the parameter's; dial and parameter move each other.
TEST_F (DialWiring, GlobalDialsAreTheirParameters)
{
    for (const auto& global : kGlobalDials)
    {
        SCOPED_TRACE (global.paramId);
        auto& dial = view.*global.dial;
        auto& p = parameter (global.paramId);
        const auto range = p.getNormalisableRange();

        EXPECT_EQ (view.dialsByParam.at (global.paramId), &dial);
        EXPECT_DOUBLE_EQ (dial.getMinimum(), range.start);
        EXPECT_DOUBLE_EQ (dial.getMaximum(), range.end);
        EXPECT_DOUBLE_EQ (dial.getInterval(), range.interval);
        // The midpoint shows the skew, which equal ends and step would not reveal. The tolerance
        // is a thousandth of the span, so 0.1 for a range of 100.
        EXPECT_NEAR (dial.proportionOfLengthToValue (0.5), range.convertFrom0to1 (0.5f), 1.0e-3 * (range.end - range.start));
        EXPECT_DOUBLE_EQ (dial.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()));
        EXPECT_FLOAT_EQ ((float) dial.getValue(), p.convertFrom0to1 (p.getValue()));
        EXPECT_EQ (dial.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (dial.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (dial.isVisible());

        const float target = range.convertFrom0to1 (0.25f);
        // A quarter of the way along may fall between two steps, so the dial is compared with the
        // snapped target and not with the raw one.
        setFromHost (global.paramId, target);
        EXPECT_NEAR (dial.getValue(), range.snapToLegalValue (target), 1.0e-3);

        // The synchronous notification makes the dial write its parameter before the call returns.
        // The margin of 0.01 leaves room for snapping.
        dial.setValue (range.convertFrom0to1 (0.75f), juce::sendNotificationSync);
        EXPECT_NEAR (p.getValue(), 0.75f, 0.01f);
    }
    EXPECT_EQ (view.sliderAttachments.size(), view.dialsByParam.size());
}

TEST_F (DialWiring, CaptionsNameTheDials)
{
    EXPECT_EQ (view.lowCutLabel.getText(), "Low Cut");
    EXPECT_EQ (view.volLabel.getText(), "Vol");
    EXPECT_EQ (view.clipLabel.getText(), "Clip");
    EXPECT_EQ (view.mixLabel.getJustificationType(), juce::Justification::centred);
}

// A dial shows the parameter's own text, the one the host shows, with no suffix of its own.
TEST_F (DialWiring, EveryDialShowsItsParametersText)
{
    // Rows without a dial, or with a value their parameter cannot hold, are skipped, so the count
    // proves that the loop did not pass by skipping everything.
    int checked = 0;
    for (const auto& row : ParameterTextGolden::kWritten)
    {
        const auto found = view.dialsByParam.find (row.id);
        if (found == view.dialsByParam.end() || ! ParameterTextGolden::parameterHolds (parameter (row.id), row.value))
            continue;
        EXPECT_EQ (found->second->getTextFromValue (row.value), row.text) << row.id << " at " << row.value;
        ++checked;
    }
    EXPECT_GT (checked, 0);

    // Going through the view's own map also covers dials that have no row in the golden table.
    for (const auto& [id, dial] : view.dialsByParam)
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id);
        EXPECT_TRUE (dial->getTextValueSuffix().isEmpty());
        for (float position : { 0.0f, 0.3f, 0.5f, 1.0f })
        {
            // The dial formats a real value while the parameter's getText takes the 0..1 position,
            // so each side gets the same point in its own form.
            const double value = p.convertFrom0to1 (position);
            EXPECT_EQ (dial->getTextFromValue (value), ParameterText::valueText (id, value));
            EXPECT_EQ (dial->getTextFromValue (value), p.getText (position, 0));
        }
    }
}

TEST_F (DialWiring, TypedTextLandsOnTheParametersValue)
{
    // A typed unit scales the number, so "8 kHz" gives 8000, while a bare number is taken in the
    // parameter's own unit.
    EXPECT_NEAR (view.highCutDial.getValueFromText ("8 kHz"), 8000.0, 1.0e-3);
    EXPECT_NEAR (view.releaseDial.getValueFromText ("250"), 250.0, 1.0e-3);
}

// Without the pointer over it, a dial that automation or a preset moves says nothing.
TEST_F (DialWiring, UntouchedDialsWriteNoLine)
{
    for (const auto& global : kGlobalDials)
    {
        auto& p = parameter (global.paramId);
        // Jumping to the far side guarantees a real change of at least 0.4: a parameter at 0.7
        // goes to 0.1, one at 0.5 goes to 0.9.
        p.setValueNotifyingHost (p.getValue() > 0.5f ? 0.1f : 0.9f);
    }
    EXPECT_EQ (view.infoBar.getText(), "");
    EXPECT_FALSE (view.isTimerRunning());
}

TEST_F (DialWiring, DoubleClickValueIsTheParametersDefaultNotTheStartValue)
{
    // The High Cut default (8000 Hz) is not where the dial was made (0).
    EXPECT_NEAR (view.highCutDial.getDoubleClickReturnValue(), 8000.0, 1.0e-3);
    EXPECT_DOUBLE_EQ (view.clipDial.getDoubleClickReturnValue(), parameter ("clipCeilingDb").convertFrom0to1 (parameter ("clipCeilingDb").getDefaultValue()));
}

TEST_F (DialWiring, SettingsPageHidesTheGlobalDialsAndClosingShowsThem)
{
    view.setSettingsViewOpen (true);
    for (const auto& global : kGlobalDials)
        EXPECT_FALSE ((view.*global.dial).isVisible()) << global.paramId;
    EXPECT_FALSE (view.mixLabel.isVisible());

    view.setSettingsViewOpen (false);
    for (const auto& global : kGlobalDials)
        EXPECT_TRUE ((view.*global.dial).isVisible()) << global.paramId;
}

// These numbers hold for the fixture's 720 by 572 only. Neighbours within a group stand 90 apart
// (42, 132, 222), which leaves 3 pixels between dials 87 wide. The Low Cut caption starts at 290,
// 6 pixels above the dial's bottom edge at 296.
TEST_F (DialWiring, DesktopPlacesTheGlobalDialsOnTheCanvas)
{
    EXPECT_EQ (view.lowCutDial.getBounds(), juce::Rectangle<int> (42, 209, 87, 87));
    EXPECT_EQ (view.tubeDial.getPosition(), juce::Point<int> (132, 209));
    EXPECT_EQ (view.highCutDial.getPosition(), juce::Point<int> (222, 209));
    EXPECT_EQ (view.dynamicsDial.getPosition(), juce::Point<int> (360, 209));
    EXPECT_EQ (view.releaseDial.getPosition(), juce::Point<int> (450, 209));
    EXPECT_EQ (view.mixDial.getPosition(), juce::Point<int> (589, 209));
    EXPECT_EQ (view.volDial.getBounds(), juce::Rectangle<int> (631, 78, 36, 36));
    EXPECT_EQ (view.clipDial.getBounds(), juce::Rectangle<int> (631, 133, 36, 36));
    EXPECT_EQ (view.lowCutLabel.getBounds(), juce::Rectangle<int> (41, 290, 90, 16));
}

TEST (DialWiringPhone, EveryDialSitsInItsPanel)
{
    for (auto device : { KV::PreviewView::iPhonePortrait, KV::PreviewView::iPhoneLandscape })
    {
        // Declared before the processor and the view, so the preview exists while both are built
        // and is destroyed after them.
        editortest::ScopedPreviewView preview (device);
        editortest::ProcessorUnderTest fixture;
        BlendComponent view (fixture.processor);
        view.setSize (device == KV::PreviewView::iPhonePortrait ? 402 : 750, device == KV::PreviewView::iPhonePortrait ? 778 : 381);
        // The areas are copied into the table, so it has to be filled after setSize; built
        // earlier, it would keep the rectangles of the previous layout.
        const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
            { &view.lowCutDial, view.toneArea }, { &view.highCutLabel, view.toneArea }, { &view.releaseDial, view.envelopeArea },
            { &view.mixDial, view.dryWetArea }, { &view.volDial, view.levelsArea }, { &view.clipLabel, view.levelsArea },
        };
        for (const auto& [control, area] : placed)
        {
            // Checked separately because a control of zero size lying inside the area would still
            // count as contained.
            EXPECT_FALSE (control->getBounds().isEmpty()) << KV::previewViewName (device);
            EXPECT_TRUE (area.contains (control->getBounds())) << control->getBounds().toString() << " in " << area.toString();
        }
        EXPECT_FALSE (view.volDial.getBounds().intersects (view.outputMeter.getBounds()));
        // The mode menu and its arrows share the top bar with the preset bar, clear of it.
        for (juce::Component* control : { (juce::Component*) &view.modeCombo, (juce::Component*) &view.modePrevButton,
                                           (juce::Component*) &view.modeNextButton })
        {
            EXPECT_TRUE (view.topBarArea.contains (control->getBounds())) << control->getBounds().toString();
            EXPECT_FALSE (control->getBounds().intersects (view.presetBar->getBounds()));
        }
        for (const auto& slot : view.currentModeDialSlots())
            if (slot.dial != nullptr)
            {
                EXPECT_TRUE (view.modeControlsArea.contains (slot.dial->dial->getBounds()));
                EXPECT_FALSE (slot.dial->dial->getBounds().intersects (view.modeCombo.getBounds()));
            }
    }
}

TEST_F (DialWiring, CaptionInkFollowsTheFaceplate)
{
    // findColour falls back to the look and feel when a label has no colour of its own, so
    // isColourSpecified is used below wherever the point is that none was set.
    const auto colourOf = [] (const juce::Label& label) { return label.findColour (juce::Label::textColourId); };

    fixture.processor.themeIndex = 2; // Cream: the faceplate leaves the captions to be inked
    view.applyColourScheme();
    EXPECT_EQ (colourOf (view.tubeLabel), KV::kHardware.ink);
    EXPECT_FALSE (view.dynamicsLabel.isColourSpecified (juce::Label::textColourId));

    fixture.processor.themeIndex = 3; // Steel prints them
    view.applyColourScheme();
    for (auto* label : { &view.tubeLabel, &view.mixLabel, &view.dynamicsLabel, &view.volLabel, &view.clipLabel })
        EXPECT_EQ (colourOf (*label), juce::Colours::transparentBlack) << label->getText();

    // Coming straight after Steel, this also proves that the transparent colours set there are
    // removed again, and not merely left unset on a fresh view.
    fixture.processor.themeIndex = 1;
    view.applyColourScheme();
    for (auto* label : { &view.tubeLabel, &view.mixLabel, &view.dynamicsLabel, &view.volLabel })
        EXPECT_FALSE (label->isColourSpecified (juce::Label::textColourId)) << label->getText();
}

TEST_F (DialWiring, ArtPropertiesTellTheSkinHowToDrawEachDial)
{
    EXPECT_EQ ((int) view.lowCutDial.getProperties()["kvKnobArt"], 1);
    EXPECT_EQ ((int) view.highCutDial.getProperties()["kvKnobArt"], 2);
    EXPECT_EQ ((int) view.mixDial.getProperties()["kvKnobArt"], 0);
    EXPECT_NEAR ((double) view.lowCutDial.getProperties()["kvSocketDx"], -2.2, 1.0e-6);
    EXPECT_NEAR ((double) view.releaseDial.getProperties()["kvSocketDy"], 0.1, 1.0e-6);
    EXPECT_TRUE ((bool) view.volDial.getProperties()["kvCompactKnobArt"]);
    EXPECT_EQ (view.clipDial.getProperties()["kvMetallicKnobArt"].toString(), "clip_png");
    EXPECT_NEAR ((double) view.volDial.getProperties()["kvMetallicKnobShare"], 0.82, 1.0e-6);
    // Tests for presence, since a missing property would read as false just like a stored false.
    EXPECT_FALSE (view.tubeDial.getProperties().contains ("kvCompactKnobArt"));
}
