/*
 * Defines the four colour schemes and the helpers that widgets use to find the active one, pick a
 * font, measure text and manage focus. A theme number goes through schemeForThemeIndex to a
 * reference to one of the constants; drawing code starts from a component instead and asks
 * schemeOf for the scheme held by its look-and-feel. Both fall back to kLight, so callers get a
 * valid reference without testing for null.
 */
#include "widgets/SharedInterface.h"

namespace KV
{
    const ColourScheme kLight { "Light", false,
                                juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFA8B8D4),
                                juce::Colour (0xFF204878), juce::Colour (0xFFFFFFFF), juce::Colour (0xFF7090B8),
                                juce::Colour (0xFF2070D0), juce::Colour (0xFF1F3A5C), Skin::Flat,
                                juce::Colour (0xFF1F3A5C), juce::Colour (0xFF1F3A5C) };

    const ColourScheme kDark { "Dark", true,
                               juce::Colour (0xFF323E44), juce::Colour (0xFF202036), juce::Colour (0xFF404060),
                               juce::Colour (0xFF8A8AB8), juce::Colour (0xFF3A3A5C), juce::Colour (0xFF555577),
                               juce::Colour (0xFF00D4FF), juce::Colour (0xFFC8C8D8), Skin::Flat,
                               juce::Colour (0xFFC8C8D8), juce::Colour (0xFFC8C8D8) };

    const ColourScheme kHardware { "Cream", true,
                                   juce::Colour (0xFF8D8076), juce::Colour (0xFF373130), juce::Colour (0xFF27221F),
                                   juce::Colour (0xFFECD4BE), juce::Colour (0xFF4A423E), juce::Colour (0xFF6E635B),
                                   juce::Colour (0xFFE8893A), juce::Colour (0xFFECD4BE), Skin::Hardware,
                                   juce::Colour (0xFF2A231E), juce::Colour (0xFFECD4BE) };

    const ColourScheme kMetallic { "Steel", true,
                                   juce::Colour (0xFFA9A499), juce::Colour (0xFF3B362E), juce::Colour (0xFF22201B),
                                   juce::Colour (0xFFECE7DC), juce::Colour (0xFF4A453D), juce::Colour (0xFF6F685D),
                                   juce::Colour (0xFFE39A3B), juce::Colour (0xFFF0DFB4), Skin::Metallic,
                                   juce::Colour (0xFF1C1A17), juce::Colour (0xFFFFAE3C) };

    const ColourScheme& schemeForThemeIndex (int themeIndex) noexcept
    {
        switch (themeIndex)
        {
            case 1: return kDark;
            case 2: return kHardware;
            case 3: return kMetallic;
            default: return kLight;
        }
    }

    const ColourScheme& schemeOf (const juce::Component& component)
    {
        // A cross-cast: the look-and-feel base knows nothing of schemes, so the holder is found
        // through the object's actual type. A component without a look-and-feel of its own gets
        // its parent's, so the scheme follows the component tree.
        if (auto* holder = dynamic_cast<const SchemeHolder*> (&component.getLookAndFeel()))
            if (holder->scheme != nullptr)
                return *holder->scheme;
        return kLight;
    }

    juce::Font uiFont (float height, int styleFlags)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
    }

    int textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, 0.0f, 0.0f);
        // Rounded up, so a width of 41.2 becomes 42 and the text is not cut by a fraction of a
        // pixel. The count of -1 takes in the whole line, trailing spaces included.
        return (int) std::ceil (line.getBoundingBox (0, -1, true).getWidth());
    }

    void PanelComboBox::showPopup()
    {
        if (! onShowPopup)
        {
            juce::ComboBox::showPopup();
            return;
        }

        onShowPopup();
        // The framework marks its menu active before asking for it; without this the combo
        // would think the menu still open and never ask again.
        hidePopup();
    }

    void makeButtonsUnfocusable (juce::Component& root)
    {
        // Walks the whole tree below the root, so buttons nested in panels or in other buttons are
        // reached too. It acts on the children present at the time: a button added later keeps its
        // own setting until the next call.
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setWantsKeyboardFocus (false);
            makeButtonsUnfocusable (*child);
        }
    }
}
