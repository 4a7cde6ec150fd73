#pragma once

// Shared by the panel tests: a look-and-feel that carries a colour scheme, mouse events made by
// hand (no window needed, drags included), and snapshots written beside the test program so they
// can be looked at.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SharedInterface.h"

namespace paneltest
{
    inline const KV::ColourScheme* const kAllSchemes[] = { &KV::kLight, &KV::kDark, &KV::kHardware, &KV::kMetallic };

    // Colours the framework's controls roughly as the editor does, so snapshots read well.
    struct SchemeLookAndFeel : juce::LookAndFeel_V4, KV::SchemeHolder
    {
        explicit SchemeLookAndFeel (const KV::ColourScheme& s = KV::kLight) { use (s); }

        void use (const KV::ColourScheme& s)
        {
            scheme = &s;
            const auto buttonText = s.style == KV::Skin::Flat ? s.text : s.ink;
            setColour (juce::Label::textColourId, s.text);
            setColour (juce::TextButton::buttonColourId, s.style == KV::Skin::Flat ? s.control : s.heading);
            setColour (juce::TextButton::textColourOffId, buttonText);
            setColour (juce::TextButton::textColourOnId, buttonText);
            setColour (juce::ComboBox::backgroundColourId, s.control);
            setColour (juce::ComboBox::textColourId, s.text);
            setColour (juce::ComboBox::outlineColourId, s.controlOutline);
            setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
            setColour (juce::TextEditor::backgroundColourId, s.control);
            setColour (juce::TextEditor::textColourId, s.text);
        }
    };

    // A mouse event on a component, as the framework would deliver it.
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                     juce::Point<float> downPosition, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, downPosition, now, clicks, position != downPosition);
    }

    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
    {
        return mouseAt (component, position, position);
    }

    inline juce::File snapshotFolder()
    {
        return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getSiblingFile ("snapshots");
    }

    // Renders the component and writes it as snapshots/<name>.png beside the test program.
    inline juce::Image snapshot (juce::Component& component, const juce::String& name)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
        const auto file = snapshotFolder().getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    inline juce::String schemeName (const KV::ColourScheme& scheme) { return scheme.name; }
}
