#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SharedInterface.h"
#include "widgets/SkeuomorphicSkin.h"

// The blend view's own look-and-feels: its dials, its two kinds of combo box and its two kinds of
// icon button, in each of the four schemes. The view owns one of each (BlendComponent names them
// as its member types), points them at the active scheme and hands them to its controls. The three
// that draw art take the view's shared skin once it is built; until then they draw flat.
// Message thread only.

// Every rotary dial of the view: a flat disc with an accent dot in the Flat style; in the skinned
// styles the dial's art properties (view/DialProperties.h) choose a knob, a metallic dial, a
// compact knob or a small cream knob. Live modulation, which the view writes into the dial's
// properties, moves the pointer, dot or lamp and shows the reachable range as an arc.
class FlatDotLookAndFeel : public juce::LookAndFeel_V4,
                           public KV::SchemeHolder
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosition,
                           float startAngle, float endAngle, juce::Slider&) override;

    // The four art dials; position is the live position when the dial has one. The dial is taken
    // as the framework passes it: its value-to-position mapping is not const.
    void drawKnobDial (juce::Graphics&, juce::Rectangle<float> bounds, float position, float startAngle, float endAngle,
                       juce::Slider&);
    void drawMetallicSmallDial (juce::Graphics&, juce::Rectangle<float> bounds, float position, float startAngle,
                                float endAngle, juce::Slider&);
    void drawCompactKnobDial (juce::Graphics&, juce::Rectangle<float> bounds, float position, float startAngle,
                              float endAngle, juce::Slider&);
    void drawCreamKnobDial (juce::Graphics&, juce::Rectangle<float> bounds, float position, float startAngle, float endAngle);

    // A glowing lamp half way out on a knob of the given radius, at an angle clockwise from 12 o'clock.
    static void drawLamp (juce::Graphics&, juce::Point<float> centre, float radius, float angle, juce::Colour colour);
    // The centre of the bounds, moved into the socket printed on the steel faceplate where it prints one.
    static juce::Point<float> socketCentre (juce::Rectangle<float> bounds, const juce::Slider&, const KV::ColourScheme&);

    // The shared skin, not owned; null draws every dial flat.
    KV::SkeuomorphicSkin* skin = nullptr;

    // Points the look-and-feel at a scheme, which must outlive it (one of the KV constants).
    void applyScheme (const KV::ColourScheme& newScheme) { scheme = &newScheme; }

private:
    void drawFlatDotDial (juce::Graphics&, juce::Rectangle<float> bounds, float position, float startAngle, float endAngle,
                          juce::Slider&);
};

// The modulator's Bars and Div menus, its target menu outside the Steel scheme and the settings
// page's theme menu: a small-cornered box whose text may use the whole width, with no arrow.
class NoArrowComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // The scheme's combo colours (it keeps no scheme of its own).
    void applyScheme (const KV::ColourScheme& scheme);
};

// The mode menu, the target menu in the Steel scheme and the preset menu: a rounder box with a
// chevron at the right.
class RoundedComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void applyScheme (const KV::ColourScheme& scheme);
};

// What the two icon-button looks share: the button's own art where the skin has it (Steel), else
// the skinned style's background, else the framework's button.
class IconButtonLookAndFeel : public juce::LookAndFeel_V4,
                              public KV::SchemeHolder
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) final;

    // The shared skin, not owned; null draws the framework's buttons.
    KV::SkeuomorphicSkin* skin = nullptr;

protected:
    // In the Cream and Steel styles, behind a button that has no art of its own.
    virtual void drawSkinnedBackground (juce::Graphics&, juce::Button&, KV::SkeuomorphicSkin& art, bool highlighted,
                                        bool down) = 0;
    bool drawsArt() const noexcept;
};

// The "<" and ">" buttons beside the mode, target and preset menus and the step editor's shift
// buttons: a chevron in the Flat style, arrow art in the skinned styles, or the button's own art in
// the Steel scheme where it names one. A button whose text is exactly ">" points right.
class ArrowButtonLookAndFeel : public IconButtonLookAndFeel
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    // Points the look-and-feel at the scheme and takes its button colours.
    void applyScheme (const KV::ColourScheme& newScheme);

protected:
    void drawSkinnedBackground (juce::Graphics&, juce::Button&, KV::SkeuomorphicSkin&, bool highlighted, bool down) override;
};

// The settings gear: a drawn gear with a hole, on the framework's button in the Flat style and on a
// cream key or steel plate in the skinned styles; in the Steel scheme the button's own art instead.
class GearButtonLookAndFeel : public IconButtonLookAndFeel
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void applyScheme (const KV::ColourScheme& newScheme);

    // The gear's outline: eight flat-topped teeth, with a round hole that stays open when filled
    // with the even-odd rule.
    static juce::Path gearGlyph (juce::Rectangle<float> bounds);

protected:
    void drawSkinnedBackground (juce::Graphics&, juce::Button&, KV::SkeuomorphicSkin&, bool highlighted, bool down) override;
};
