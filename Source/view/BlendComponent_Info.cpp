// The info bar at the foot of the view and the two level meters the editor's timer feeds.

#include "view/BlendComponent.h"

#include "widgets/SharedInterface.h"

namespace
{
    const juce::Colour warningColour { 0xFFFF4040 };
    constexpr int infoTicksPerSecond = 30;
    constexpr float meterCeiling = 4.0f;
    constexpr float meterFallKeep = 0.82f;
}

juce::Colour BlendComponent::infoTextColour() const
{
    const auto& scheme = activeScheme();
    return scheme.style == KV::Skin::Metallic ? scheme.text.darker (0.1f) : scheme.text;
}

void BlendComponent::showInfoMessage (const juce::String& text, int ticks)
{
    infoBar.setColour (juce::Label::textColourId, infoTextColour());
    infoBar.setText (text, juce::dontSendNotification);
    infoHoldTicks = ticks;
    // Restarting puts the first tick a full period after this line, whatever ran before.
    if (ticks > 0)
        startTimerHz (infoTicksPerSecond);
    else
        stopTimer();
}

void BlendComponent::setStickyWarning (const juce::String& text)
{
    stickyWarning = text;
    if (infoHoldTicks > 0)
        return; // shown when the held line runs out
    if (text.isNotEmpty())
        showWarningLine();
    else
        clearInfoLine();
}

void BlendComponent::timerCallback()
{
    if (infoHoldTicks <= 0)
    {
        stopTimer();
        return;
    }
    if (--infoHoldTicks > 0)
        return;

    if (stickyWarning.isNotEmpty())
        showWarningLine();
    else
        clearInfoLine();
    stopTimer();
}

void BlendComponent::showWarningLine()
{
    infoBar.setColour (juce::Label::textColourId, warningColour);
    infoBar.setText (stickyWarning, juce::dontSendNotification);
}

void BlendComponent::clearInfoLine()
{
    infoBar.setColour (juce::Label::textColourId, infoTextColour());
    infoBar.setText ({}, juce::dontSendNotification);
}

void BlendComponent::updateLevels (float input, float output)
{
    feedMeter (inputMeter, input);
    feedMeter (outputMeter, output);
}

// Rises at once, falls keeping 82 % of its excess per call; NaN and negatives read as silence.
void BlendComponent::feedMeter (LevelMeterComponent& meter, float value)
{
    const float v = value > 0.0f ? std::min (value, meterCeiling) : 0.0f;
    const float old = meter.level;
    meter.level = old > v ? (old - v) * meterFallKeep + v : v;
    meter.repaint();
}
