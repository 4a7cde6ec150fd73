#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Sits in a component's paint path and records every area the component is asked to repaint, its
// children's repaints included (they reach the parent in its coordinates). The component must be
// visible for repaints to reach it; it owns the recorder once it is set as its cached image.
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
