#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What every part of the interface shares: the four colour themes, the look-and-feel mix-in that
// carries the active one, the one font factory, the combo box whose popup an owner replaces, and
// the switch that keeps buttons out of the keyboard focus.
namespace KV
{
    // How a theme is drawn: flat framework drawing, cream hardware art, or steel and metallic art.
    enum class Skin : int
    {
        Flat = 0,
        Hardware = 1,
        Metallic = 2
    };

    // One colour theme. A theme is known by the address of its constant (kLight, kDark, kHardware,
    // kMetallic): hold references or pointers to those, and compare addresses to tell themes apart.
    struct ColourScheme
    {
        const char* name;
        bool dark;                  // start from the framework's dark palette
        juce::Colour background;    // window, settings page, screenshot frames
        juce::Colour panel;         // panels, overlays, popup menus
        juce::Colour outline;       // panel and overlay outlines, separators
        juce::Colour heading;       // headings, section titles
        juce::Colour control;       // buttons, combo boxes, text fields, current rows
        juce::Colour controlOutline;
        juce::Colour accent;        // highlights, current entries, playheads, links
        juce::Colour text;          // body text
        Skin style;
        juce::Colour ink;           // printed on a skinned faceplate: button text, mode-dial captions
        juce::Colour pointer;       // dial pointers; the lamp colour of the Metallic style
    };

    // Defined once, in SharedInterface.cpp: a copy elsewhere would break comparison by address.
    extern const ColourScheme kLight;
    extern const ColourScheme kDark;
    extern const ColourScheme kHardware; // "Cream"
    extern const ColourScheme kMetallic; // "Steel"

    // The stored theme number: 0 Light, 1 Dark, 2 Cream, 3 Steel; any other number is Light.
    constexpr int kNumThemes = 4;
    const ColourScheme& schemeForThemeIndex (int themeIndex) noexcept;

    // Second base of every look-and-feel that follows the theme.
    class SchemeHolder
    {
    public:
        const ColourScheme* scheme = &kLight;
    };

    // The scheme of a component: its look-and-feel's, or kLight when that look-and-feel holds none.
    const ColourScheme& schemeOf (const juce::Component& component);

    // The one font factory of the interface: the default sans-serif typeface at a height and style.
    juce::Font uiFont (float height, int styleFlags = juce::Font::plain);

    // The width of a text set on one line in a font, to the pixel above: the inked width the layouts
    // make room for, measured rather than assumed, since metrics differ between font versions.
    int textWidth (const juce::Font& font, const juce::String& text);

    // A combo box whose popup an owner replaces with its own in-window list.
    class PanelComboBox : public juce::ComboBox
    {
    public:
        using juce::ComboBox::ComboBox;

        // Replaces the framework's popup when set.
        std::function<void()> onShowPopup;

        void showPopup() override;
    };

    // Every button below the root (not the root itself) stops taking the keyboard focus.
    void makeButtonsUnfocusable (juce::Component& root);
}
