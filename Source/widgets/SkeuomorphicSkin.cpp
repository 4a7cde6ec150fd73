/*
 * Paints the skinned faceplates, knobs, step sliders, buttons and logo from embedded art. A
 * typical draw call gets the decoded art from an accessor, which decodes it on first use, works
 * out the size in device pixels and asks a cache for a copy at that size, handing over the
 * function that renders it. prepareArt can decode a style's art beforehand on parallel threads;
 * without it the same accessors decode as they are called. The accessors take no lock, so drawing
 * has to wait until prepareArt has returned. Art that fails to decode stays an invalid image,
 * which the draw methods test for.
 */
#include "widgets/SkeuomorphicSkin.h"

#include "widgets/LayoutClass.h"

#include "BinaryData.h"
#include "MetallicData.h"

#include <algorithm>
#include <future>

namespace KV
{
    // Keys of the properties a button carries to ask for art. buttonArtName turns the text and
    // toggle state into a resource name by way of them, and drawButtonArt reads kButtonArtHeight
    // as a share of the button's height.
    const juce::Identifier SkeuomorphicSkin::kButtonArt { "kvButtonArt" };
    const juce::Identifier SkeuomorphicSkin::kButtonArtOff { "kvButtonArtOff" };
    const juce::Identifier SkeuomorphicSkin::kButtonArtHeight { "kvButtonArtHeight" };
    const juce::Identifier SkeuomorphicSkin::kButtonArtText { "kvButtonArtText" };
    const juce::Identifier SkeuomorphicSkin::kButtonArtAlt { "kvButtonArtAlt" };
    const juce::Identifier SkeuomorphicSkin::kButtonArtAltText { "kvButtonArtAltText" };
    const juce::Identifier SkeuomorphicSkin::kButtonPressed { "kvButtonPressed" };

    namespace
    {
        constexpr auto highQuality = juce::Graphics::highResamplingQuality;

        // Share of the plate heights that the caps of the three-slice stretch keep (the reference art's).
        constexpr float kKeyCapShare = 0.33690658f;
        // Multiplied by the height in pixels to give a cap's width: at a height of 40 a key cap is
        // 13 pixels wide (13.48 rounded) and a plate cap 20 (19.94 rounded).
        constexpr float kPlateCapShare = 0.49846154f;

        constexpr float kDisabledOpacity = 0.45f;
        constexpr float kPressShade = 0.18f;
        constexpr float kHoverShade = 0.07f;

        struct EmbeddedArt
        {
            const char* data;
            int size;
        };

        // The order is a contract: 0 to 2 are the gold dials, 3 to 5 the copper ones, 6 to 8 the
        // step sliders. drawKnob adds 3 for OtherDial, while drawStepThumb and stepThumbAspect
        // count from 6. metallicArt checks its index against metallicImages alone before reading
        // here, so that container must not be the longer one.
        const std::array<EmbeddedArt, 9>& metallicSources()
        {
            // A local static is initialised exactly once even when several threads arrive
            // together, which matters because the tasks of prepareArt may be the first callers.
            static const std::array<EmbeddedArt, 9> sources { {
                { MetallicData::big_dial_gold_1_png, MetallicData::big_dial_gold_1_pngSize },
                { MetallicData::big_dial_gold_2_png, MetallicData::big_dial_gold_2_pngSize },
                { MetallicData::big_dial_gold_3_png, MetallicData::big_dial_gold_3_pngSize },
                { MetallicData::big_dial_copper_1_png, MetallicData::big_dial_copper_1_pngSize },
                { MetallicData::big_dial_copper_2_png, MetallicData::big_dial_copper_2_pngSize },
                { MetallicData::big_dial_copper_3_png, MetallicData::big_dial_copper_3_pngSize },
                { MetallicData::step_slider_square_v1_png, MetallicData::step_slider_square_v1_pngSize },
                { MetallicData::step_slider_square_v2_png, MetallicData::step_slider_square_v2_pngSize },
                { MetallicData::step_slider_square_v3_png, MetallicData::step_slider_square_v3_pngSize },
            } };
            return sources;
        }

        juce::Image decoded (const char* data, int size)
        {
            // Missing or empty data gives an invalid image, the same sign of failure as art that
            // cannot be decoded, so later code has one case to test.
            if (data == nullptr || size <= 0)
                return {};
            return juce::ImageFileFormat::loadFrom (data, (size_t) size);
        }

        juce::Image loadCroppedToBody (const char* data, int size)
        {
            return SkeuomorphicSkin::cropToBody (decoded (data, size));
        }

        enum class Decoding { plain, croppedToBody };

        // Decodes the member image when it is still empty; a failure leaves it empty for the next try.
        const juce::Image& decodedOnce (juce::Image& member, EmbeddedArt art, Decoding decoding = Decoding::plain)
        {
            // Validity doubles as the mark that the decoding is done. The test and the assignment
            // are not synchronised, so two threads must not ask for the same member at once.
            if (! member.isValid())
                member = decoding == Decoding::plain ? decoded (art.data, art.size) : loadCroppedToBody (art.data, art.size);
            return member;
        }

        // A resource of the metallic index by name; empty when the index lacks it.
        juce::Image namedMetallicArt (const juce::String& name, Decoding decoding)
        {
            int size = 0;
            const auto* data = MetallicData::getNamedResource (name.toRawUTF8(), size);
            return decoding == Decoding::plain ? decoded (data, size) : loadCroppedToBody (data, size);
        }

        float pixelScale (juce::Graphics& g)
        {
            // Cached art is rendered for the resolution it is shown at: a width of 50 units at a
            // scale of 2 asks for 100 pixels.
            return g.getInternalContext().getPhysicalPixelScaleFactor();
        }

        // Logical size to device pixels, to the nearest integer (roundToInt takes halves to the
        // even neighbour).
        int nearestPixels (float logical, float scale)
        {
            return juce::roundToInt (logical * scale);
        }

        int pixelSize (float logical, float scale)
        {
            // At least one pixel, because an image or a scaling target of size zero is unusable:
            // 0.2 units at a scale of 1 round to 0 and become 1.
            return std::max (1, nearestPixels (logical, scale));
        }

        // Which dimension decides when halving stops.
        enum class Guide { width, height, both };

        // Half the size, each pixel the mean of the four it covers (the channels are premultiplied,
        // so a plain mean is right): far quicker than the general resampler on the large art.
        juce::Image halved (const juce::Image& source)
        {
            // An odd last row or column is dropped: a width of 5 gives 2, made from columns 0 to
            // 3. A side of 1 stays 1, and the clamps below then read that single row or column
            // twice.
            const int width = std::max (1, source.getWidth() / 2), height = std::max (1, source.getHeight() / 2);
            // Left uncleared, since the loops write each pixel of the result.
            juce::Image result (source.getFormat(), width, height, false);
            const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
            const int channels = in.pixelStride;
            for (int y = 0; y < height; ++y)
            {
                const auto* upper = in.getLinePointer (std::min (2 * y, in.height - 1));
                const auto* lower = in.getLinePointer (std::min (2 * y + 1, in.height - 1));
                auto* target = out.getLinePointer (y);
                for (int x = 0; x < width; ++x)
                {
                    const int left = std::min (2 * x, in.width - 1) * channels;
                    const int right = std::min (2 * x + 1, in.width - 1) * channels;
                    // Adding 2 before the division rounds to the nearest value: 10, 11, 11 and 11
                    // sum to 43, and 45 / 4 gives 11 where 43 / 4 would give 10.
                    for (int c = 0; c < channels; ++c)
                        target[x * out.pixelStride + c] = (juce::uint8) ((upper[left + c] + upper[right + c]
                                                                          + lower[left + c] + lower[right + c] + 2) / 4);
                }
            }
            return result;
        }

        // Halves the image while it is at least twice the target in the guiding dimension, then
        // rescales it once to the target: big art shrinks cleanly in a few cheap steps.
        juce::Image scaledTo (const juce::Image& source, int width, int height, Guide guide)
        {
            // Art 1000 pixels wide with a target of 120 goes to 500, 250 and 125, then is
            // resampled once to 120. Both targets must be at least 1: with a target of 0 the test
            // would hold for ever, as halving stops at a size of 1.
            auto image = source;
            const auto twiceTheTarget = [&]
            {
                const bool wide = image.getWidth() >= 2 * width, tall = image.getHeight() >= 2 * height;
                // With a single guide the other side is ignored, which suits targets that keep the
                // art's aspect. With both, halving stops as soon as either side is under twice its
                // target, so a squeezed image is not shrunk below its target on one side and then
                // enlarged again.
                return guide == Guide::width ? wide : guide == Guide::height ? tall : (wide && tall);
            };
            while (twiceTheTarget())
                image = halved (image);
            return image.rescaled (width, height, highQuality);
        }

        // The image at a height, its width following its aspect (at least 3 pixels, so it can be sliced).
        juce::Image scaledToHeight (const juce::Image& source, int height)
        {
            const auto width = std::max (3, juce::roundToInt ((double) source.getWidth() * height / source.getHeight()));
            return scaledTo (source, width, height, Guide::height);
        }

        // The share of black laid over an enabled image: more while held down, less while hovered.
        float shadeFor (bool highlighted, bool down)
        {
            return down ? kPressShade : highlighted ? kHoverShade : 0.0f;
        }

        // An image stretched to the area, faded when disabled; an enabled one is darkened by the shade.
        void drawShaded (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, bool enabled, float shade)
        {
            juce::Graphics::ScopedSaveState state (g);
            // The opacity belongs to the saved state, so the fade ends with this call and does not
            // reach what the caller draws next.
            g.setOpacity (enabled ? 1.0f : kDisabledOpacity);
            g.drawImage (image, area);
            if (enabled && shade > 0.0f)
            {
                g.setColour (juce::Colours::black.withAlpha (shade));
                // The last argument uses the image as a stencil for the current colour, so the
                // black follows the art's outline and leaves transparent corners clear. The
                // placement is the same stretch as above, which keeps the two layers aligned.
                g.drawImage (image, area, juce::RectanglePlacement::stretchToFit, true);
            }
        }

        // A pixel's alpha read straight from the bitmap: converting every pixel to a colour made
        // cropping the large dial art a good part of the window's opening time.
        juce::uint8 alphaAt (const juce::Image::BitmapData& pixels, int x, int y)
        {
            const auto* pixel = pixels.getPixelPointer (x, y);
            // A format without alpha counts as fully opaque, so cropToBody keeps such an image at
            // its full size.
            switch (pixels.pixelFormat)
            {
                case juce::Image::ARGB:          return reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha();
                case juce::Image::SingleChannel: return *pixel;
                default:                         return 255;
            }
        }

        juce::Image independentArgbCopy (const juce::Image& image)
        {
            // Conversion hands back the same shared pixels when the image is already ARGB. The
            // copy detaches them, so that writing to the result does not alter the art it came
            // from.
            return image.convertedToFormat (juce::Image::ARGB).createCopy();
        }

        // The image as a one-colour mask: every pixel the tint, at the tint's alpha times its own.
        juce::Image tintedMask (const juce::Image& image, juce::Colour tint)
        {
            auto result = independentArgbCopy (image);
            juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);
            // Of the art only the alpha survives: a pixel at 0.5 under a tint at 0.8 ends at 0.4,
            // and a clear pixel stays clear.
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    pixels.setPixelColour (x, y, tint.withMultipliedAlpha (pixels.getPixelColour (x, y).getFloatAlpha()));
            return result;
        }

        int wrappedVariant (int variant)
        {
            // The remainder of a negative number is negative in C++, hence the second step: -1
            // gives -1, then 2, and stays 2, while 4 gives 1. The result is 0, 1 or 2 for any
            // variant, so the art index built from it stays in its group of three.
            return ((variant % 3) + 3) % 3;
        }

        bool areaIsEmpty (juce::Rectangle<float> area)
        {
            return area.getWidth() <= 0.0f || area.getHeight() <= 0.0f;
        }

        // The art a button names through its properties, or void.
        juce::var buttonArtName (const juce::Button& button)
        {
            // The text is tried before the toggle state. The alternative art wins when its caption
            // matches; otherwise a button with kButtonArtText gets the main art on a match and
            // void on a mismatch, whatever its toggle state. A button without that property is
            // judged by its toggle state alone.
            const auto text = button.getButtonText();
            const auto& props = button.getProperties();

            if (props.contains (SkeuomorphicSkin::kButtonArtAltText) && text == props[SkeuomorphicSkin::kButtonArtAltText].toString())
                return props[SkeuomorphicSkin::kButtonArtAlt];

            if (props.contains (SkeuomorphicSkin::kButtonArtText))
                return text == props[SkeuomorphicSkin::kButtonArtText].toString() ? props[SkeuomorphicSkin::kButtonArt] : juce::var();

            // A property that is not set reads as void, so a toggle button without kButtonArtOff
            // shows a plate while off and its art while on.
            if (button.getClickingTogglesState() && ! button.getToggleState())
                return props[SkeuomorphicSkin::kButtonArtOff];
            return props[SkeuomorphicSkin::kButtonArt];
        }
    }

    //==============================================================================
    bool SkeuomorphicSkin::drawsFaceplate (const ColourScheme& scheme)
    {
        return scheme.style != Skin::Flat && layoutClass() != kPhoneLayout;
    }

    bool SkeuomorphicSkin::faceplatePrintsDetail (const ColourScheme& scheme)
    {
        return scheme.style == Skin::Metallic && layoutClass() != kPhoneLayout;
    }

    float SkeuomorphicSkin::knobRadiusInRing (const ColourScheme& scheme)
    {
        return scheme.style == Skin::Metallic ? 0.82f : 0.85f;
    }

    // Together with usesButtonPlate this splits the metallic buttons in two: exactly one of them
    // holds for such a button, and neither holds in the other styles. It tests for a name, not for
    // art that decodes, so drawButtonArt may still return false afterwards.
    bool SkeuomorphicSkin::usesButtonArt (const juce::Button& button, const ColourScheme& scheme)
    {
        return scheme.style == Skin::Metallic && ! buttonArtName (button).isVoid();
    }

    bool SkeuomorphicSkin::usesButtonPlate (const juce::Button& button, const ColourScheme& scheme)
    {
        return scheme.style == Skin::Metallic && buttonArtName (button).isVoid();
    }

    //==============================================================================
    SkeuomorphicSkin::Faceplate& SkeuomorphicSkin::faceplateFor (Skin style)
    {
        // Slot 1 belongs to the Metallic style and slot 0 to any other. The plate is returned for
        // writing because drawFaceplate keeps its finished renderings beside the source.
        if (style == Skin::Metallic)
        {
            decodedOnce (faceplates[1].source, { MetallicData::faceplate_png, MetallicData::faceplate_pngSize });
            return faceplates[1];
        }
        decodedOnce (faceplates[0].source, { BinaryData::faceplate_png, BinaryData::faceplate_pngSize });
        return faceplates[0];
    }

    const juce::Image& SkeuomorphicSkin::knobArt()
    {
        return decodedOnce (knobImage, { BinaryData::knob_png, BinaryData::knob_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::compactKnobArt()
    {
        return decodedOnce (compactKnobImage, { BinaryData::compact_dark_knob_png, BinaryData::compact_dark_knob_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::creamKnobArt()
    {
        return decodedOnce (creamKnobImage, { BinaryData::small_cream_knob_png, BinaryData::small_cream_knob_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::stepRailArt()
    {
        return decodedOnce (stepRailImage, { BinaryData::metal_step_rail_png, BinaryData::metal_step_rail_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::stepThumbArt()
    {
        return decodedOnce (stepThumbImage, { BinaryData::metal_step_thumb_png, BinaryData::metal_step_thumb_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::buttonKeyArt()
    {
        return decodedOnce (buttonKeyImage, { BinaryData::button_flip_png, BinaryData::button_flip_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::arrowArt (bool right)
    {
        return right ? decodedOnce (arrowImages[1], { BinaryData::arrow_right_png, BinaryData::arrow_right_pngSize })
                     : decodedOnce (arrowImages[0], { BinaryData::arrow_left_png, BinaryData::arrow_left_pngSize });
    }

    const juce::Image& SkeuomorphicSkin::metallicArt (int index)
    {
        // An index out of range gets a shared empty image, so the returned reference stays valid
        // and the caller's isValid test covers this case too.
        if (! juce::isPositiveAndBelow (index, (int) metallicImages.size()))
        {
            static const juce::Image none;
            return none;
        }
        return decodedOnce (metallicImages[(size_t) index], metallicSources()[(size_t) index], Decoding::croppedToBody);
    }

    // Every accessor decodes into an image of its own, so they may run side by side; the skin is
    // not touched otherwise until all have finished.
    void SkeuomorphicSkin::prepareArt (Skin style)
    {
        // Once per style: a later view of it (a reopened window, a change of scheme) finds the art
        // decoded, and an image that failed is tried again by its accessor.
        if (! stylesPrepared.insert (style).second)
            return;
        // The Flat style has no art, so its list stays empty and no thread starts. Within a list
        // no image may appear twice, because two tasks would then write to the same member at
        // once.
        std::vector<std::function<void()>> decodes;
        if (style == Skin::Hardware)
        {
            decodes = { [this] { faceplateFor (Skin::Hardware); }, [this] { knobArt(); }, [this] { compactKnobArt(); },
                        [this] { creamKnobArt(); }, [this] { stepRailArt(); }, [this] { stepThumbArt(); },
                        [this] { buttonKeyArt(); }, [this] { arrowArt (false); }, [this] { arrowArt (true); },
                        [this] { logoArt(); } };
        }
        else if (style == Skin::Metallic)
        {
            // The rail is in both lists because drawStepRail uses the same art whatever the style.
            // When the other style was prepared earlier, this task finds it decoded and returns at
            // once.
            decodes = { [this] { faceplateFor (Skin::Metallic); }, [this] { metallicPlate (false); },
                        [this] { metallicPlate (true); }, [this] { stepRailArt(); } };
            // The index is captured by value, since the tasks run after the loop has moved on.
            for (int index = 0; index < (int) metallicImages.size(); ++index)
                decodes.push_back ([this, index] { metallicArt (index); });
        }
        // The async policy starts the tasks right away; the default policy could put them off
        // until get() and run them one after another.
        std::vector<std::future<void>> running;
        for (auto& decode : decodes)
            running.push_back (std::async (std::launch::async, decode));
        // Waits for each task in turn and passes on an exception it threw. Even then the remaining
        // tasks finish before this method is left, because a future made by std::async blocks in
        // its destructor.
        for (auto& decode : running)
            decode.get();
    }

    const juce::Image& SkeuomorphicSkin::metallicPlate (bool pressed)
    {
        // Cropping matters for the slicing later on: renderSlicedPlate measures its caps from the
        // image's edge, so a transparent margin would be taken for part of a cap.
        return pressed ? decodedOnce (plateImages[1], { MetallicData::metallic_button_plate_pressed_png,
                                                        MetallicData::metallic_button_plate_pressed_pngSize },
                                      Decoding::croppedToBody)
                       : decodedOnce (plateImages[0], { MetallicData::metallic_button_plate_normal_png,
                                                        MetallicData::metallic_button_plate_normal_pngSize },
                                      Decoding::croppedToBody);
    }

    const juce::Image& SkeuomorphicSkin::logoArt()
    {
        return decodedOnce (logoImage, { BinaryData::brimvale_logo_png, BinaryData::brimvale_logo_pngSize },
                            Decoding::croppedToBody);
    }

    //==============================================================================
    void SkeuomorphicSkin::drawFaceplate (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme)
    {
        const auto scale = pixelScale (g);
        const auto pixelWidth = nearestPixels (area.getWidth(), scale);
        const auto pixelHeight = nearestPixels (area.getHeight(), scale);
        // Leaves before any rendering, because an image needs at least one pixel a side and
        // renderFaceplate divides by the size of the area.
        if (pixelWidth < 1 || pixelHeight < 1)
            return;

        // A plate keeps up to two renderings, the most recently used last, so switching between
        // two sizes does not render anew each time.
        auto& plate = faceplateFor (scheme.style);
        auto& rendered = plate.rendered;
        const auto found = std::find_if (rendered.begin(), rendered.end(), [&] (const juce::Image& image)
                                         { return image.getWidth() == pixelWidth && image.getHeight() == pixelHeight; });
        if (found != rendered.end())
        {
            // Moves the match to the end and keeps the order of the rest: with A and B stored,
            // finding A gives B, A. Both branches thus leave the wanted image at the back.
            std::rotate (found, found + 1, rendered.end());
        }
        else
        {
            // The front is the one unused for longest: with A and B stored, a new size C leaves B,
            // C.
            if (rendered.size() >= 2)
                rendered.erase (rendered.begin());
            rendered.push_back (renderFaceplate (plate, scheme, pixelWidth, pixelHeight, area));
        }
        g.drawImage (rendered.back(), area);
    }

    juce::Image SkeuomorphicSkin::renderFaceplate (Faceplate& plate, const ColourScheme& scheme, int pixelWidth,
                                                   int pixelHeight, juce::Rectangle<float> area)
    {
        juce::Image image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        juce::Graphics g (image);
        // The image was created uncleared, so this fill must come first. It shows wherever the
        // plate does not reach, and it is the whole faceplate when the art is invalid.
        g.fillAll (scheme.background);

        const auto& source = plate.source;
        if (! source.isValid())
            return image;

        g.setImageResamplingQuality (highQuality);
        // Lets the rest draw in logical units: an area 300 wide rendered at 600 pixels is scaled
        // by 2. The factors come from the rounded pixel size rather than the display scale, so the
        // drawing meets the image's edges exactly.
        g.addTransform (juce::AffineTransform::scale ((float) pixelWidth / area.getWidth(), (float) pixelHeight / area.getHeight()));

        const auto sourceWidth = (float) source.getWidth();
        if (scheme.style == Skin::Metallic)
        {
            // Width and height are scaled separately, so this plate fills the area exactly even if
            // its aspect changes.
            g.drawImageTransformed (source, juce::AffineTransform::scale (area.getWidth() / sourceWidth,
                                                                          area.getHeight() / (float) source.getHeight()));
            return image;
        }

        // The cream plate keeps its aspect and sits 3.85 units down; its top 7 rows are stretched
        // over the band above it, so no background shows at the top edge.
        constexpr float shift = 3.85f, stripRows = 7.0f;
        // For art 1000 pixels wide in an area of 500, s is 0.5 and the band is 7 x 0.5 + 3.85 =
        // 7.35 units high. The seventh row of the shifted plate ends at that same 7.35, so the
        // strip, drawn over it, joins without a gap.
        const auto s = area.getWidth() / sourceWidth;
        g.drawImageTransformed (source, juce::AffineTransform::scale (s).translated (0.0f, shift));
        const auto band = stripRows * s + shift;
        if (band > 0.0f)
            g.drawImageTransformed (source.getClippedImage ({ 0, 0, source.getWidth(), (int) stripRows }),
                                    juce::AffineTransform::scale (s, band / stripRows));
        return image;
    }

    //==============================================================================
    void SkeuomorphicSkin::drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, const ColourScheme& scheme,
                                     KnobRole role, int variant)
    {
        if (radius <= 0.0f)
            return;

        const auto diameter = 2.0f * radius;
        if (scheme.style == Skin::Metallic)
        {
            // Variant 4 wraps to 1, which is the second gold dial, or index 4, the second copper
            // one, for OtherDial.
            const auto index = wrappedVariant (variant) + (role == OtherDial ? 3 : 0);
            const auto& art = metallicArt (index);
            if (! art.isValid())
                return;
            // The radius fixes the width, and the height follows the art's own aspect, so art that
            // is not square stays centred on the point without distortion.
            const auto height = (float) art.getHeight() * diameter / (float) art.getWidth();
            drawMetallic (g, index, { centre.x - diameter / 2, centre.y - height / 2, diameter, height });
            return;
        }

        const auto& art = knobArt();
        if (! art.isValid())
            return;
        const auto pixelWidth = pixelSize (diameter, pixelScale (g));
        const auto image = cache.knob.get (pixelWidth, [&] { return scaledKnob (art, pixelWidth); });
        // Taken from the scaled image rather than the art, so that the height already rounded to
        // whole pixels is not resampled to a slightly different one.
        const auto height = diameter * (float) image.getHeight() / (float) image.getWidth();
        g.drawImage (image, { centre.x - diameter / 2, centre.y - height / 2, diameter, height });
    }

    void SkeuomorphicSkin::drawMetallic (juce::Graphics& g, int index, juce::Rectangle<float> area)
    {
        const auto& art = metallicArt (index);
        // Tested here as well as in drawKnob, because drawStepThumb comes straight to this method
        // with an area that may be empty.
        if (! art.isValid() || areaIsEmpty (area))
            return;
        const auto pixelWidth = pixelSize (area.getWidth(), pixelScale (g));
        // The key holds the index and the width but not the height: the image keeps the art's
        // aspect and is stretched if the area has another one. stepThumbAspect gives callers the
        // ratio that avoids this for step thumbs.
        g.drawImage (cache.metallic.get ({ index, pixelWidth }, [&] { return scaledKnob (art, pixelWidth); }), area);
    }

    // The key is the pixel size alone, so each kind of knob needs a cache of its own; with a
    // shared one, two knobs of equal size would be taken for each other. The art is forced to a
    // square and then stretched to the area.
    void SkeuomorphicSkin::drawSquareKnob (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& art,
                                           CappedImageCache<int>& squareCache)
    {
        if (! art.isValid() || areaIsEmpty (area))
            return;
        const auto size = pixelSize (area.getWidth(), pixelScale (g));
        g.drawImage (squareCache.get (size, [&] { return scaledTo (art, size, size, Guide::width); }), area);
    }

    void SkeuomorphicSkin::drawCompactKnob (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawSquareKnob (g, area, compactKnobArt(), cache.compactKnob);
    }

    void SkeuomorphicSkin::drawCreamKnob (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawSquareKnob (g, area, creamKnobArt(), cache.creamKnob);
    }

    void SkeuomorphicSkin::drawSmallKnob (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& resourceName)
    {
        if (areaIsEmpty (area))
            return;
        // Two stages, keyed apart: the decoded source by name, the scaled copy by name and width.
        // A knob that changes size is then rescaled without decoding its art again. Holding the
        // image by value keeps its pixels alive whatever the cache drops.
        const auto art = cache.smallKnobSources.get (resourceName, [&] { return namedMetallicArt (resourceName, Decoding::croppedToBody); });
        if (! art.isValid())
            return;
        const auto pixelWidth = pixelSize (area.getWidth(), pixelScale (g));
        g.drawImage (cache.smallKnob.get ({ resourceName, pixelWidth }, [&] { return scaledKnob (art, pixelWidth); }), area);
    }

    float SkeuomorphicSkin::stepThumbAspect (const ColourScheme& scheme)
    {
        // Height over width. The Metallic style measures index 6 whichever variant is drawn later,
        // so the proportions of a thumb do not depend on its variant. Without art the ratio is 1,
        // a square.
        const auto& art = scheme.style == Skin::Metallic ? metallicArt (6) : stepThumbArt();
        return art.isValid() ? (float) art.getHeight() / (float) art.getWidth() : 1.0f;
    }

    void SkeuomorphicSkin::drawStepThumb (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme, int variant)
    {
        if (scheme.style == Skin::Metallic)
        {
            // Gives index 6, 7 or 8. The cream thumb below has a single look and ignores the
            // variant.
            drawMetallic (g, 6 + wrappedVariant (variant), area);
            return;
        }

        const auto& art = stepThumbArt();
        if (! art.isValid() || areaIsEmpty (area))
            return;
        const auto pixelWidth = pixelSize (area.getWidth(), pixelScale (g));
        g.drawImage (cache.stepThumb.get (pixelWidth, [&] { return scaledKnob (art, pixelWidth); }), area);
    }

    void SkeuomorphicSkin::drawStepRail (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto& art = stepRailArt();
        if (! art.isValid() || areaIsEmpty (area))
            return;
        // The height alone decides the size, with the width following the art's aspect. A rail
        // that only gets longer therefore uses the same cached image, stretched sideways when
        // drawn.
        const auto pixelHeight = pixelSize (area.getHeight(), pixelScale (g));
        const auto image = cache.stepRail.get (pixelHeight, [&]
        {
            const auto width = std::max (1, juce::roundToInt ((double) pixelHeight * art.getWidth() / art.getHeight()));
            return scaledTo (art, width, pixelHeight, Guide::height);
        });

        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.8f);
        g.drawImage (image, area);
    }

    void SkeuomorphicSkin::drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour tint)
    {
        const auto& art = logoArt();
        // The test for an empty area also protects the division by its height below.
        if (! art.isValid() || areaIsEmpty (area))
            return;

        // The largest size that fits with the aspect kept. For an aspect of 4, an area of 300 x 50
        // has a ratio of 6 and gives 200 x 50, while one of 100 x 50 has a ratio of 2 and gives
        // 100 x 25. The logo starts at the left edge and is centred vertically.
        const auto aspect = (float) art.getWidth() / (float) art.getHeight();
        const bool fitsHeight = area.getWidth() / area.getHeight() > aspect;
        const auto width = fitsHeight ? area.getHeight() * aspect : area.getWidth();
        const auto height = fitsHeight ? area.getHeight() : area.getWidth() / aspect;

        const auto pixelWidth = pixelSize (width, pixelScale (g));
        // The tint is part of the key because its colour is baked into the pixels. Scaling comes
        // before tinting, so the slow loop over single pixels runs on the small image.
        const auto image = cache.logo.get ({ pixelWidth, tint.getARGB() }, [&]
        {
            const auto pixelHeight = std::max (1, juce::roundToInt (pixelWidth / aspect));
            return tintedMask (scaledTo (art, pixelWidth, pixelHeight, Guide::width), tint);
        });
        g.drawImage (image, { area.getX(), area.getCentreY() - height / 2, width, height });
    }

    //==============================================================================
    bool SkeuomorphicSkin::drawButtonArt (juce::Graphics& g, juce::Button& button, const ColourScheme& scheme,
                                          bool highlighted, bool down)
    {
        // A result of false means that nothing was drawn, either because the button asks for no
        // art or because its art could not be loaded, so the caller can still draw another look.
        if (! usesButtonArt (button, scheme))
            return false;

        const auto name = buttonArtName (button).toString();
        const auto art = cache.buttonArtSources.get (name, [&] { return namedMetallicArt (name, Decoding::plain); });
        if (! art.isValid())
            return false;

        const auto bounds = button.getLocalBounds().toFloat();
        const auto& props = button.getProperties();
        const auto share = props.contains (kButtonArtHeight) ? (float) props[kButtonArtHeight] : 1.0f;
        // For art of 300 x 100 on a button of 100 x 40 with a share of 0.5, the height is 20 and
        // the width 60, placed at 20, 10. On a button 50 wide the width is cut to 50 and the
        // height stays 20.
        const auto artHeight = bounds.getHeight() * share;
        // Art wider than the button is squeezed to the button's width; its height stays.
        const auto artWidth = std::min ((float) art.getWidth() * artHeight / (float) art.getHeight(), bounds.getWidth());

        const auto scale = pixelScale (g);
        // Both sides go into the key, as a squeezed image no longer follows the art's aspect and
        // the width alone would not identify it.
        const auto pixelWidth = pixelSize (artWidth, scale), pixelHeight = pixelSize (artHeight, scale);
        const auto image = cache.buttonArt.get ({ name, pixelWidth, pixelHeight },
                                                [&] { return scaledTo (art, pixelWidth, pixelHeight, Guide::both); });

        const juce::Rectangle<float> target (bounds.getX() + (bounds.getWidth() - artWidth) / 2,
                                             bounds.getY() + (bounds.getHeight() - artHeight) / 2, artWidth, artHeight);
        drawShaded (g, image, target, button.isEnabled(), shadeFor (highlighted, down));
        return true;
    }

    void SkeuomorphicSkin::drawButtonKey (juce::Graphics& g, juce::Rectangle<float> area, const ColourScheme& scheme,
                                          bool highlighted, bool down, bool enabled, bool forcePressed, juce::Colour tint)
    {
        if (areaIsEmpty (area))
            return;

        const auto scale = pixelScale (g);
        const auto pixelWidth = pixelSize (area.getWidth(), scale), pixelHeight = pixelSize (area.getHeight(), scale);
        const bool metallic = scheme.style == Skin::Metallic;
        // Only a metallic plate has a pressed look; a cream key darkens instead.
        const bool pressed = (forcePressed || down) && enabled && metallic;

        // The base image is looked up without the tint, so differently tinted buttons of one size
        // share it. The pressed flag is in the plate's key alone, since the cream key has one
        // face.
        auto image = metallic ? cache.plate.get ({ pressed, pixelWidth, pixelHeight }, [&]
                                { return renderSlicedPlate (plateFaceAt (pressed ? PlateArt::pressedPlate : PlateArt::plate, pixelHeight),
                                                            kPlateCapShare, pixelWidth, pixelHeight); })
                              : cache.key.get ({ pixelWidth, pixelHeight }, [&] { return renderButtonKey (pixelWidth, pixelHeight); });

        // A tint with zero alpha means no recolouring. Both styles share the tinted cache, so
        // style and pressed state join the size and colour in its key. The function reads the
        // untinted image, which is replaced after the cache has returned.
        if (tint.getAlpha() != 0)
            image = cache.tintedKey.get ({ (int) scheme.style, pressed, pixelWidth, pixelHeight, tint.getARGB() },
                                         [&] { return recolouredKey (image, tint); });

        // A plate already shown pressed is not darkened for being held down as well; it gets at
        // most the hover shade.
        drawShaded (g, image, area, enabled, shadeFor (highlighted, down && ! pressed));
    }

    void SkeuomorphicSkin::drawArrowButton (juce::Graphics& g, juce::Rectangle<float> area, bool right, bool highlighted,
                                            bool down, bool enabled)
    {
        const auto& art = arrowArt (right);
        if (! art.isValid() || areaIsEmpty (area))
            return;

        // This art is scaled from its full size at each paint, with no cached copy in between, so
        // the better resampling has to be chosen here.
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (highQuality);
        // Trims 4 pixels from each side before stretching. The clipped image is a view of the same
        // pixels, so no copy is made per paint.
        drawShaded (g, art.getClippedImage ({ 4, 4, art.getWidth() - 8, art.getHeight() - 8 }), area, enabled,
                    shadeFor (highlighted, down));
    }

    juce::Image SkeuomorphicSkin::renderButtonKey (int width, int height)
    {
        // Must come before plateFaceAt, which subtracts fixed margins from the art's size. The
        // substitute is a cleared image of the size asked for, so the caller draws nothing
        // visible.
        if (! buttonKeyArt().isValid())
            return juce::Image (juce::Image::ARGB, width, height, true);
        return renderSlicedPlate (plateFaceAt (PlateArt::key, height), kKeyCapShare, width, height);
    }

    juce::Image SkeuomorphicSkin::plateFaceAt (PlateArt art, int height)
    {
        // Faces are cached by height, apart from the finished plates. Buttons of one height and
        // different widths then share the costly scaling and differ just in the slicing.
        return cache.plateFace.get ({ (int) art, height }, [&]
        {
            if (art != PlateArt::key)
                return scaledToHeight (metallicPlate (art == PlateArt::pressedPlate), height);
            // The key's face without the art's margins of shadow and air.
            const auto& key = buttonKeyArt();
            // Cuts 120 pixels from the left and right and 70 from the top and bottom, hence 240
            // and 140 off the size: art of 1000 x 500 would leave 760 x 360. These numbers are
            // tied to the art and must change with it.
            return scaledToHeight (key.getClippedImage ({ 120, 70, key.getWidth() - 240, key.getHeight() - 140 }), height);
        });
    }

    //==============================================================================
    juce::Image SkeuomorphicSkin::renderSlicedPlate (const juce::Image& source, float capShare, int width, int height)
    {
        // Cleared to transparent, because it is returned as it stands when the source is invalid.
        juce::Image result (juce::Image::ARGB, width, height, true);
        if (! source.isValid())
            return result;

        // A source already at the height (as the skin passes it) is used as it is.
        const auto scaled = scaledToHeight (source, height);
        const auto scaledWidth = scaled.getWidth();

        // The cap in the source is at least 1 pixel and leaves at least 1 for the middle. With a
        // height of 40 and a share near 0.5 it would be 20, but a face 30 pixels wide limits it to
        // 14 and keeps a middle of 2.
        auto sourceCap = juce::roundToInt ((float) height * capShare);
        sourceCap = sourceCap <= 0 ? 1 : std::min (sourceCap, (scaledWidth - 1) / 2);
        // The caps never meet: a plate narrower than two caps gives each less than half.
        const auto cap = std::min ((width - 1) / 2, sourceCap);

        juce::Graphics g (result);
        g.setImageResamplingQuality (highQuality);
        // A width of 1 or 2 leaves no room for caps, and the middle slice then covers the whole
        // plate.
        if (cap > 0)
        {
            g.drawImage (scaled, 0, 0, cap, height, 0, 0, sourceCap, height);
            g.drawImage (scaled, width - cap, 0, cap, height, scaledWidth - sourceCap, 0, sourceCap, height);
        }
        // The middle alone takes up the extra width, so the rounded ends keep their shape: a plate
        // 100 wide with caps of 20 stretches its middle over 60 pixels. The slices share the full
        // height, so nothing is scaled vertically.
        g.drawImage (scaled, cap, 0, width - 2 * cap, height, sourceCap, 0, scaledWidth - 2 * sourceCap, height);
        return result;
    }

    juce::Image SkeuomorphicSkin::scaledKnob (const juce::Image& source, int pixelWidth)
    {
        // The source must be valid, as its width is the divisor. Art of 160 x 200 at a width of 80
        // gives a height of 100.
        const auto height = std::max (1, juce::roundToInt ((double) pixelWidth * source.getHeight() / source.getWidth()));
        return scaledTo (source, pixelWidth, height, Guide::width);
    }

    juce::Image SkeuomorphicSkin::recolouredKey (const juce::Image& image, juce::Colour tint)
    {
        auto result = independentArgbCopy (image);
        const auto amount = tint.getFloatAlpha();
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = pixels.getPixelColour (x, y);
                // The strongest channel stands for the pixel's brightness, so light and shadow of
                // the key survive the new colour. An opaque pixel of 0.5, 0.4, 0.3 under a tint of
                // 1, 0.5, 0 aims at 0.5, 0.25, 0, and a tint alpha of 0.5 takes it half the way
                // there.
                const auto brightness = std::max ({ pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() });
                const auto target = juce::Colour::fromFloatRGBA (tint.getFloatRed() * brightness, tint.getFloatGreen() * brightness,
                                                                 tint.getFloatBlue() * brightness, 1.0f);
                // The target is opaque, so the mix would raise the alpha of translucent pixels and
                // fill the key's clear corners; the original alpha is therefore put back.
                pixels.setPixelColour (x, y, pixel.interpolatedWith (target, amount).withAlpha (pixel.getAlpha()));
            }
        }
        return result;
    }

    juce::Image SkeuomorphicSkin::cropToBody (const juce::Image& image)
    {
        if (! image.isValid())
            return image;

        // Alpha values from 0 to 8, about 3 percent at most, count as empty, so a faint fringe or
        // shadow does not widen the box.
        constexpr juce::uint8 bodyAlpha = 9;
        juce::Rectangle<int> body;
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            // The box starts inside out, so the first body pixel sets all four sides. If none is
            // found, right stays at -1, which is the test after the loops.
            int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
            for (int y = 0; y < pixels.height; ++y)
            {
                for (int x = 0; x < pixels.width; ++x)
                {
                    if (alphaAt (pixels, x, y) < bodyAlpha)
                        continue;
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    // Rows are visited from top to bottom, so the latest one is the lowest and
                    // needs no comparison.
                    bottom = y;
                }
            }
            // An image with no pixel above the threshold comes back uncropped, rather than as an
            // empty one that would pass for a failed decoding.
            if (right < 0)
                return image;
            // Both ends are inclusive, hence the 1: columns 3 to 10 make a width of 8.
            body = { left, top, right - left + 1, bottom - top + 1 };
        }
        // A clipped image is a view that keeps the whole original in memory. The copy owns just
        // the body, so the large decoded art can be released.
        return image.getClippedImage (body).createCopy();
    }
}
