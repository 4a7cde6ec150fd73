#pragma once

#include "widgets/CappedImageCache.h"
#include "widgets/SharedInterface.h"

#include <array>
#include <set>
#include <tuple>
#include <vector>

namespace KV
{
    // The art of the Cream (Hardware) and Steel (Metallic) styles: faceplates, knobs and dials,
    // step rails and thumbs, button keys and plates, whole-button art, arrows and the logo.
    // Every image is decoded on first use and scaled once per pixel size into capped caches; all
    // colours come from the scheme passed in. One instance serves the editor, shared through
    // juce::SharedResourcePointer<KV::SkeuomorphicSkin>. Message thread only.
    class SkeuomorphicSkin
    {
    public:
        enum KnobRole
        {
            ModeDial = 0,  // gold art
            OtherDial = 1  // copper art
        };

        // A faceplate's art and its renderings at the two pixel sizes used last (newest last).
        struct Faceplate
        {
            juce::Image source;
            std::vector<juce::Image> rendered;
        };

        // Component properties that a button's owner sets and the skin reads.
        static const juce::Identifier kButtonArt;        // MetallicData name of the art (the on state of a toggle)
        static const juce::Identifier kButtonArtOff;     // art of a toggle's off state
        static const juce::Identifier kButtonArtHeight;  // art height as a share of the button height (1.0)
        static const juce::Identifier kButtonArtText;    // kButtonArt applies only while the text is this
        static const juce::Identifier kButtonArtAlt;     // alternative art ...
        static const juce::Identifier kButtonArtAltText; // ... while the text is this
        static const juce::Identifier kButtonPressed;    // present: the plate is drawn pressed

        // The scaled images the skin holds, each cache with its cap.
        struct Caches
        {
            CappedImageCache<std::tuple<bool, int, int>> plate { 48 };          // pressed, pixel w, h
            CappedImageCache<juce::String> buttonArtSources { CappedImageCache<juce::String>::kUncapped };
            CappedImageCache<std::tuple<juce::String, int, int>> buttonArt { 48 };
            CappedImageCache<juce::String> smallKnobSources { CappedImageCache<juce::String>::kUncapped };
            CappedImageCache<std::pair<juce::String, int>> smallKnob { 36 };
            CappedImageCache<int> knob { 12 };
            CappedImageCache<std::pair<int, int>> metallic { 36 };             // art index, pixel width
            CappedImageCache<int> compactKnob { 12 };
            CappedImageCache<int> creamKnob { 12 };
            CappedImageCache<int> stepRail { 12 };                              // pixel height
            CappedImageCache<std::pair<int, juce::uint32>> logo { 4 };          // pixel width, tint
            CappedImageCache<int> stepThumb { 12 };
            CappedImageCache<std::pair<int, int>> key { 48 };
            CappedImageCache<std::pair<int, int>> plateFace { 12 };            // PlateArt, pixel height
            CappedImageCache<std::tuple<int, bool, int, int, juce::uint32>> tintedKey { 48 }; // style, pressed, w, h, tint
        };

        SkeuomorphicSkin() = default;

        // Style predicates.
        static bool drawsFaceplate (const ColourScheme& scheme);         // skinned and not on the phone
        static bool faceplatePrintsDetail (const ColourScheme& scheme);  // Steel, not on the phone: captions are printed
        static float knobRadiusInRing (const ColourScheme& scheme);      // knob body's share of a dial's radius
        static bool usesButtonArt (const juce::Button& button, const ColourScheme& scheme);
        static bool usesButtonPlate (const juce::Button& button, const ColourScheme& scheme);

        // The art, decoded on first use (an image that does not decode is tried again next time).
        Faceplate& faceplateFor (Skin style);
        const juce::Image& knobArt();
        const juce::Image& compactKnobArt();
        const juce::Image& creamKnobArt();
        const juce::Image& stepRailArt();
        const juce::Image& stepThumbArt();
        const juce::Image& buttonKeyArt();
        const juce::Image& arrowArt (bool right);
        const juce::Image& metallicArt (int index); // 0..2 gold dials, 3..5 copper dials, 6..8 step thumbs
        const juce::Image& metallicPlate (bool pressed);
        // Decodes the art of a style that is still missing, side by side: a skinned view shows
        // nearly all of it at once, and decoding it image after image made the first opening slow.
        void prepareArt (Skin style);

        // Drawing, in logical units; each image is made at the pixel size it lands at.
        void drawFaceplate (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme);
        void drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, const ColourScheme& scheme,
                       KnobRole role, int variant);
        void drawMetallic (juce::Graphics& g, int index, juce::Rectangle<float> area);
        void drawCompactKnob (juce::Graphics& g, juce::Rectangle<float> area);
        void drawCreamKnob (juce::Graphics& g, juce::Rectangle<float> area);
        void drawSmallKnob (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& resourceName);
        float stepThumbAspect (const ColourScheme& scheme);
        void drawStepThumb (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme, int variant);
        void drawStepRail (juce::Graphics& g, juce::Rectangle<float> area);
        void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour tint);
        // True when the button's whole art was drawn (Steel, and the button names an art that exists).
        bool drawButtonArt (juce::Graphics& g, juce::Button& button, const ColourScheme& scheme, bool highlighted, bool down);
        // The cream key or the metallic plate behind a button; a tint with alpha recolours it.
        void drawButtonKey (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme, bool highlighted,
                            bool down, bool enabled, bool forcePressed, juce::Colour tint);
        void drawArrowButton (juce::Graphics& g, juce::Rectangle<float> area, bool right, bool highlighted, bool down,
                              bool enabled);

        // Image operations that need no art of the skin's own.
        // A three-slice horizontal stretch: both caps keep their shape, the middle stretches.
        static juce::Image renderSlicedPlate (const juce::Image& source, float capShare, int width, int height);
        // Scaled to a pixel width, keeping the source's aspect.
        static juce::Image scaledKnob (const juce::Image& source, int pixelWidth);
        // Each pixel moved toward the tint's colour at its brightness, by the tint's alpha.
        static juce::Image recolouredKey (const juce::Image& image, juce::Colour tint);
        // The bounding box of the pixels of alpha 9 or more, as an independent copy (the image
        // itself when no pixel has).
        static juce::Image cropToBody (const juce::Image& image);

        // For diagnostics and tests: what the caches hold.
        const Caches& getCaches() const noexcept { return cache; }

    private:
        juce::Image renderFaceplate (Faceplate& plate, const ColourScheme& scheme, int pixelWidth, int pixelHeight,
                                     juce::Rectangle<float> area);
        juce::Image renderButtonKey (int width, int height);
        // The art of keys and plates at a pixel height, scaled once for all the widths cut from it.
        enum class PlateArt { key, plate, pressedPlate };
        juce::Image plateFaceAt (PlateArt art, int height);
        const juce::Image& logoArt();
        void drawSquareKnob (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& art,
                             CappedImageCache<int>& squareCache);

        std::array<Faceplate, 2> faceplates;
        juce::Image knobImage, compactKnobImage, creamKnobImage, stepRailImage, stepThumbImage, buttonKeyImage;
        std::array<juce::Image, 2> arrowImages;
        juce::Image logoImage;
        std::array<juce::Image, 9> metallicImages;
        std::array<juce::Image, 2> plateImages;
        std::set<Skin> stylesPrepared;
        Caches cache;

        JUCE_DECLARE_NON_COPYABLE (SkeuomorphicSkin)
    };
}
