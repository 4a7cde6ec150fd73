// How every dial of the view is made, bound to its parameter and made to explain itself in the
// info bar, and the eight global dials that every mode shares.

#include "view/BlendComponent.h"

#include "processor/ParameterLayout.h"
#include "processor/ParameterText.h"

namespace
{
    constexpr int dialLineTicks = 60;
    constexpr int dialDragPixels = 120; // for the whole range

    struct GlobalDial
    {
        juce::Slider BlendComponent::* dial;
        juce::Label BlendComponent::* caption;
        const char* captionText;
        const char* lineCaption; // the info line names Vol and Clip in full
        const char* paramId;
    };

    // In the order the view makes them.
    const GlobalDial kGlobalDials[] = {
        { &BlendComponent::lowCutDial, &BlendComponent::lowCutLabel, "Low Cut", "Low Cut", ParamIDs::fxLowCut },
        { &BlendComponent::tubeDial, &BlendComponent::tubeLabel, "Tube", "Tube", ParamIDs::heat },
        { &BlendComponent::highCutDial, &BlendComponent::highCutLabel, "High Cut", "High Cut", ParamIDs::fxHiCut },
        { &BlendComponent::dynamicsDial, &BlendComponent::dynamicsLabel, "Dynamics", "Dynamics", ParamIDs::dynamics },
        { &BlendComponent::releaseDial, &BlendComponent::releaseLabel, "Release", "Release", ParamIDs::dynRelease },
        { &BlendComponent::volDial, &BlendComponent::volLabel, "Vol", "Output Volume", ParamIDs::outputVolDb },
        { &BlendComponent::clipDial, &BlendComponent::clipLabel, "Clip", "Clip Ceiling", ParamIDs::clipCeilingDb },
        { &BlendComponent::mixDial, &BlendComponent::mixLabel, "Mix", "Mix", ParamIDs::morph },
    };
}

//==============================================================================
void BlendComponent::addDial (juce::Slider& dial, juce::Label& caption, const juce::String& captionText,
                              double minimum, double maximum, double startValue, double step)
{
    dial.setRange (minimum, maximum, step);
    dial.setValue (startValue, juce::dontSendNotification);
    dial.setDoubleClickReturnValue (true, startValue);
    dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    dial.setMouseDragSensitivity (dialDragPixels);
    dial.setLookAndFeel (&flatDotLookAndFeel);
    addAndMakeVisible (dial);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);
}

void BlendComponent::attachDial (juce::Slider& dial, const char* paramId)
{
    // An id the tree does not hold leaves the dial as addDial made it.
    if (apvts.getParameter (paramId) == nullptr)
    {
        jassertfalse;
        return;
    }
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, paramId, dial));
    dialsByParam[paramId] = &dial;
    dial.addMouseListener (this, false);
}

void BlendComponent::bindValueText (juce::Slider& dial, std::function<juce::String()> valueText, const char* helpKey)
{
    // Automation, presets and randomisers move dials the user is not touching: only a dial under
    // the pointer, or being dragged, speaks.
    dial.onValueChange = [this, &dial, valueText = std::move (valueText), helpKey]
    {
        if (dial.isMouseOverOrDragging (true))
            showInfoMessage (withHelp (valueText(), helpKey), dialLineTicks);
    };
}

// A dial whose range, step, skew and default are its parameter's: the attachment replaces what
// addDial was given.
void BlendComponent::addParameterDial (juce::Slider& dial, juce::Label& caption, const juce::String& captionText,
                                       const char* paramId, std::function<juce::String()> valueText)
{
    addDial (dial, caption, captionText, 0.0, 1.0, 0.0, 0.0);
    attachDial (dial, paramId);
    bindValueText (dial, std::move (valueText), paramId);
}

void BlendComponent::makeGlobalDials()
{
    for (const auto& global : kGlobalDials)
    {
        auto& dial = this->*global.dial;
        addParameterDial (dial, this->*global.caption, global.captionText, global.paramId,
                          [&dial, id = global.paramId, caption = global.lineCaption]
                          { return ParameterText::dialLine (id, caption, dial.getValue()); });
    }
}

//==============================================================================
void BlendComponent::mouseEnter (const juce::MouseEvent& event)
{
    refreshModulatedDials();
    if (event.eventComponent != nullptr && event.eventComponent != this)
        event.eventComponent->repaint();
}

void BlendComponent::mouseExit (const juce::MouseEvent& event)
{
    // Leaving changes what the live modulation display shows just as entering does.
    mouseEnter (event);
}
