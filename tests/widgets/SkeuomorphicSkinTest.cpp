/*
 * Renders the textured skin into off-screen images and judges the result by its pixels, at one and
 * at two device pixels per unit. Plain image helpers are tested first, then the skin's caches,
 * then each drawing method's area, states and choice of art. Most tests take a skin from the
 * fixture, draw through a small lambda and then inspect either the image or the skin's caches.
 * Where exact artwork colours would be brittle, a test picks a bright pixel from one rendering and
 * compares the same position in another.
 */
#include <gtest/gtest.h>

#include "widgets/LayoutClass.h"
#include "widgets/SkeuomorphicSkin.h"
#include "SkinProbes.h"

#include <functional>

using KV::SkeuomorphicSkin;
using namespace SkinProbes;

namespace
{
    // Device pixels per logical unit. The order matters where a rendering at 2 is measured against
    // the one at 1.
    constexpr float kScales[] = { 1.0f, 2.0f };

    // Columns of one colour each: a red left cap, a green middle, a blue right cap.
    juce::Image threeBandSource (int capWidth, int middleWidth, int height)
    {
        // With arguments 10, 40 and 20 the image is 60 wide: red in columns 0 to 9, green in 10 to
        // 49 and blue in 50 to 59. Hard edges make any shift or blend of the bands visible.
        juce::Image image (juce::Image::ARGB, 2 * capWidth + middleWidth, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, capWidth, height);
        g.setColour (juce::Colours::lime);
        g.fillRect (capWidth, 0, middleWidth, height);
        g.setColour (juce::Colours::blue);
        g.fillRect (capWidth + middleWidth, 0, capWidth, height);
        return image;
    }

    // Each channel may differ by the tolerance on its own, alpha included, so differences do not
    // add up. A tolerance of 0 demands equal colours.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    template <typename Cache>
    void expectWithinCap (const Cache& cache, const char* name)
    {
        // Being exactly at the cap is allowed, because a full cache is emptied only when a further
        // key arrives.
        EXPECT_LE (cache.size(), cache.capacity()) << name;
    }

    // The caches are listed by hand, so one that is added to the skin is only covered once it has
    // a line here too.
    void expectEveryCacheWithinItsCap (const SkeuomorphicSkin& skin)
    {
        const auto& c = skin.getCaches();
        expectWithinCap (c.plate, "plate");
        expectWithinCap (c.buttonArt, "buttonArt");
        expectWithinCap (c.smallKnob, "smallKnob");
        expectWithinCap (c.knob, "knob");
        expectWithinCap (c.metallic, "metallic");
        expectWithinCap (c.compactKnob, "compactKnob");
        expectWithinCap (c.creamKnob, "creamKnob");
        expectWithinCap (c.stepRail, "stepRail");
        expectWithinCap (c.logo, "logo");
        expectWithinCap (c.stepThumb, "stepThumb");
        expectWithinCap (c.key, "key");
        expectWithinCap (c.plateFace, "plateFace");
        expectWithinCap (c.tintedKey, "tintedKey");
    }

    // The simulated view belongs to the whole process. The destructor returns it to the desktop
    // even when a failed assertion leaves the test early.
    struct PhoneView
    {
        PhoneView() { KV::setPreviewView (KV::PreviewView::iPhonePortrait); }
        ~PhoneView() { KV::setPreviewView (KV::PreviewView::Desktop); }
    };

    // A button that names its art.
    struct ArtButton : juce::TextButton
    {
        // The default size of 86 by 48 matches the canvas several tests render to, so the art can
        // be compared without an offset.
        explicit ArtButton (const char* art, int width = 86, int height = 48)
        {
            getProperties().set (SkeuomorphicSkin::kButtonArt, art);
            setSize (width, height);
        }
    };
}

//==============================================================================
TEST (ThreeSlicePlate, CapsKeepTheirEndsAndNeverOverlapWhileTheMiddleStretches)
{
    // Height 20 with a cap share of 0.5: each cap is exactly the 10 coloured columns of its end.
    const auto source = threeBandSource (10, 40, 20);
    // The widths cover three cases: 200 has room for full caps, 7 forces them to shrink and 2
    // leaves no room for them.
    for (int width : { 200, 7, 2 })
    {
        const auto plate = SkeuomorphicSkin::renderSlicedPlate (source, 0.5f, width, 20);
        ASSERT_EQ (plate.getWidth(), width);
        ASSERT_EQ (plate.getHeight(), 20);

        // Taking 1 off before halving keeps at least one middle column. Width 200 gives caps of
        // 10, width 7 gives caps of 3 around a single green column, and width 2 gives caps of 0,
        // so both columns are green.
        const int cap = std::min ((width - 1) / 2, 10);
        // The top, middle and bottom rows are enough, because each source column has one colour
        // from top to bottom.
        for (int y : { 0, 10, 19 })
            for (int x = 0; x < width; ++x)
            {
                const auto expected = x < cap ? juce::Colours::red : x >= width - cap ? juce::Colours::blue : juce::Colours::lime;
                EXPECT_TRUE (near (plate.getPixelAt (x, y), expected))
                    << "width " << width << " at " << x << ", " << y << ": " << plate.getPixelAt (x, y).toDisplayString (true);
            }
    }
}

TEST (ThreeSlicePlate, NoSourceGivesATransparentPlate)
{
    // A missing source still has to give an image of the asked size, so a caller can draw it
    // without a special case.
    const auto plate = SkeuomorphicSkin::renderSlicedPlate ({}, 0.5f, 30, 10);
    ASSERT_EQ (plate.getWidth(), 30);
    EXPECT_EQ (paintedPixels (plate, 1), 0);
}

TEST (CropToBody, KeepsTheBoxOfPixelsAtAlphaNineOrMore)
{
    juce::Image image (juce::Image::ARGB, 50, 40, true);
    image.setPixelAt (1, 1, juce::Colours::white.withAlpha ((juce::uint8) 8)); // too faint: outside the body
    image.setPixelAt (10, 5, juce::Colours::white.withAlpha ((juce::uint8) 9));
    image.setPixelAt (48, 38, juce::Colours::white.withAlpha ((juce::uint8) 8));
    // A fresh graphics context paints opaque black, so this block sets the body's right and bottom
    // edges while the single pixel at (10, 5) sets its left and top ones.
    juce::Graphics (image).fillRect (20, 30, 10, 5);

    const auto body = SkeuomorphicSkin::cropToBody (image);
    EXPECT_EQ (body.getBounds(), juce::Rectangle<int> (0, 0, 20, 30)); // x 10..29, y 5..34
    EXPECT_EQ (body.getPixelAt (0, 0).getAlpha(), 9);
    EXPECT_EQ (body.getPixelAt (19, 29).getAlpha(), 255);

    // Copies and clipped views of a juce::Image share their pixels with the source. Clearing the
    // source would therefore blank a crop that was only such a view.
    image.clear (image.getBounds());
    EXPECT_EQ (body.getPixelAt (19, 29).getAlpha(), 255) << "the crop must not share the source's pixels";
}

TEST (CropToBody, AnImageWithoutABodyStaysWhole)
{
    juce::Image faint (juce::Image::ARGB, 12, 7, true);
    // Alpha 8 is one below the limit, so there is nothing to crop to. The full 12 by 7 image comes
    // back instead of an empty one, and a null image stays null.
    faint.setPixelAt (3, 3, juce::Colours::white.withAlpha ((juce::uint8) 8));
    EXPECT_EQ (SkeuomorphicSkin::cropToBody (faint).getBounds(), faint.getBounds());
    EXPECT_FALSE (SkeuomorphicSkin::cropToBody ({}).isValid());
}

TEST (CropToBody, ReadsTheAlphaOfEveryPixelFormat)
{
    // A single-channel image holds nothing but alpha. The two pixels span x 4 to 8 and y 6 to 9,
    // which makes a box of 5 by 4.
    juce::Image mask (juce::Image::SingleChannel, 30, 20, true);
    mask.setPixelAt (4, 6, juce::Colours::white.withAlpha ((juce::uint8) 9));
    mask.setPixelAt (8, 9, juce::Colours::white);
    EXPECT_EQ (SkeuomorphicSkin::cropToBody (mask).getBounds(), juce::Rectangle<int> (0, 0, 5, 4));

    juce::Image opaque (juce::Image::RGB, 30, 20, true);
    EXPECT_EQ (SkeuomorphicSkin::cropToBody (opaque).getBounds(), opaque.getBounds()) << "every pixel of an image without alpha is body";
}

TEST (CappedImageCache, EmptiesWholeAtItsCapAndMakesEachKeyOnceBetween)
{
    // With a cap of 3, nine requests for three keys call the maker three times. Key 4 then empties
    // the cache and is stored alone, so key 1 has to be made again as the fifth image.
    KV::CappedImageCache<int> cache (3);
    int made = 0;
    // Counts its own calls, which is how the test tells a hit from a miss.
    const auto make = [&] { ++made; return juce::Image (juce::Image::ARGB, 1, 1, true); };

    for (int round = 0; round < 3; ++round)
        for (int key : { 1, 2, 3 })
            cache.get (key, make);
    EXPECT_EQ (made, 3);
    EXPECT_EQ (cache.size(), 3u);

    cache.get (4, make);
    EXPECT_EQ (cache.size(), 1u);
    EXPECT_FALSE (cache.contains (1));
    cache.get (1, make);
    EXPECT_EQ (made, 5);
}

//==============================================================================
struct Skin : ::testing::Test
{
    // The test framework builds a new fixture for each test, so every test starts with empty
    // caches and its counts do not depend on the tests before it.
    SkeuomorphicSkin skin;
};

// The images are decoded on threads of their own; the sanitizer builds watch them.
TEST_F (Skin, PreparingAStyleDecodesItsArtAtOnce)
{
    // The art is read straight after this call with no wait in between, so an accessor may not
    // return before its image is there.
    skin.prepareArt (KV::Skin::Metallic);
    for (int index = 0; index < 9; ++index)
        EXPECT_TRUE (skin.metallicArt (index).isValid()) << index;
    EXPECT_TRUE (skin.faceplateFor (KV::Skin::Metallic).source.isValid());
    EXPECT_FALSE (skin.faceplateFor (KV::Skin::Metallic).source.getBounds().isEmpty());

    skin.prepareArt (KV::Skin::Hardware);
    EXPECT_TRUE (skin.creamKnobArt().isValid());
    EXPECT_TRUE (skin.buttonKeyArt().isValid());
}

TEST_F (Skin, TheThirteenthKnobSizeEmptiesTheKnobCache)
{
    // A reference rather than a copy, so the later checks see the cache as the drawing calls leave
    // it.
    const auto& knobs = skin.getCaches().knob;
    auto draw = [&] (float radius) { render (100, 100, 1.0f, [&] (juce::Graphics& g) { skin.drawKnob (g, { 50, 50 }, radius, KV::kHardware, SkeuomorphicSkin::OtherDial, 0); }); };

    // Radii 10 to 21 fill the cache to its cap of 12. A radius of 10 at scale 1 is stored under
    // key 20, its diameter in pixels.
    for (int i = 0; i < 12; ++i)
        draw (10.0f + (float) i);
    EXPECT_EQ (knobs.size(), 12u);
    draw (10.0f); // a hit
    EXPECT_EQ (knobs.size(), 12u);

    // The thirteenth size finds the cache full, so all twelve entries go and only the new one
    // stays. A cache that dropped just its oldest entry would still hold 12 here.
    draw (30.0f);
    EXPECT_EQ (knobs.size(), 1u);
    EXPECT_FALSE (knobs.contains (20));
    // A size that was emptied out is simply rendered and stored again when it is next asked for.
    draw (10.0f);
    EXPECT_TRUE (knobs.contains (20));
}

TEST_F (Skin, EveryCacheStaysWithinItsCapUnderRepeatedSizes)
{
    ArtButton save ("save_png");
    // More sizes than the largest cap (48), twice over.
    for (int round = 0; round < 2; ++round)
    {
        // The 50 sizes run from 8 to 57. The second round asks for sizes that may have been
        // emptied out by then, so refilling is covered as well.
        for (int i = 0; i < 50; ++i)
        {
            const auto size = 8.0f + (float) i;
            const juce::Rectangle<float> area (2, 2, size, size * 0.6f);
            // Each i gives a colour of its own. The largest product, 49 times 0x030507, stays
            // below 0x01000000, so it never reaches the alpha byte and the tint stays opaque.
            const auto tint = juce::Colour ((juce::uint32) (0xFF000000u | (juce::uint32) (i * 0x030507)));
            render (80, 80, 1.0f, [&] (juce::Graphics& g)
            {
                skin.drawKnob (g, { 40, 40 }, size / 2, KV::kHardware, SkeuomorphicSkin::OtherDial, 0);
                skin.drawKnob (g, { 40, 40 }, size / 2, KV::kMetallic, SkeuomorphicSkin::ModeDial, i);
                skin.drawCompactKnob (g, area);
                skin.drawCreamKnob (g, area);
                skin.drawSmallKnob (g, area, "vol_png");
                skin.drawStepThumb (g, area, KV::kHardware, 0);
                skin.drawStepRail (g, area);
                skin.drawLogo (g, area, tint);
                skin.drawButtonKey (g, area, KV::kHardware, false, false, true, false, tint);
                skin.drawButtonKey (g, area, KV::kMetallic, false, i % 2 == 0, true, false, {});
                // This method takes its size from the button and not from an area, so the button
                // itself has to change size.
                save.setSize ((int) size, (int) size);
                skin.drawButtonArt (g, save, KV::kMetallic, false, false);
            });
            // Checked after each size rather than once at the end, because a cache could grow past
            // its cap and be emptied again before the last round is over.
            expectEveryCacheWithinItsCap (skin);
        }
    }
    // Sources are kept by name, not by size. One name drawn a hundred times at many sizes must
    // leave a single entry.
    EXPECT_EQ (skin.getCaches().smallKnobSources.size(), 1u);
    EXPECT_EQ (skin.getCaches().buttonArtSources.size(), 1u);
}

TEST_F (Skin, FaceplateKeepsTheTwoSizesUsedLast)
{
    // The rendering used last is at the back of this list, and the reference follows the list
    // through all the drawing below.
    auto& rendered = skin.faceplateFor (KV::Skin::Metallic).rendered;
    auto draw = [&] (int width) { render (width, 100, 1.0f, [&] (juce::Graphics& g) { skin.drawFaceplate (g, { 0, 0, (float) width, 100 }, KV::kMetallic); }); };

    draw (100);
    // Copying a juce::Image shares its pixels, so this keeps the first rendering alive for
    // comparison even after the list has dropped it.
    const auto first = rendered.back();
    draw (120);
    const auto second = rendered.back();
    // Alternating between two sizes must reuse both renderings. A list that held only one would
    // render again on every draw.
    for (int i = 0; i < 4; ++i)
    {
        draw (100);
        EXPECT_TRUE (sameImage (rendered.back(), first));
        draw (120);
        EXPECT_TRUE (sameImage (rendered.back(), second));
    }
    ASSERT_EQ (rendered.size(), 2u);

    draw (140); // a third size pushes out the oldest (100)
    draw (100);
    // By now the list has gone from 100, 120 to 120, 140 and then to 140, 100. The size 100 is
    // back, but as a new rendering, because its old one was pushed out.
    EXPECT_FALSE (sameImage (rendered.back(), first));
    EXPECT_EQ (rendered.size(), 2u);
    EXPECT_EQ (rendered.front().getWidth(), 140);
}

TEST_F (Skin, FaceplatesAreRenderedAtDevicePixelsOverTheBackground)
{
    for (float scale : kScales)
    {
        // Taller than the cream plate's aspect: the background shows below it, and the top edge is art.
        const auto cream = render (720, 700, scale, [&] (juce::Graphics& g) { skin.drawFaceplate (g, { 0, 0, 720, 700 }, KV::kHardware); });
        const auto& creamRendering = skin.faceplateFor (KV::Skin::Hardware).rendered.back();
        // At scale 2 an area of 720 by 700 needs a rendering of 1440 by 1400. One made at logical
        // size would be stretched and look soft.
        EXPECT_EQ (creamRendering.getBounds(), juce::Rectangle<int> (juce::roundToInt (720 * scale), juce::roundToInt (700 * scale)));
        const auto bottom = juce::roundToInt (690 * scale);
        // The bottom must match the background exactly, with a tolerance of 0. The top must differ
        // from it by more than 8 in at least one channel, so a slight shade does not count as art.
        EXPECT_TRUE (near (cream.getPixelAt (cream.getWidth() / 2, bottom), KV::kHardware.background, 0)) << scale;
        EXPECT_FALSE (near (cream.getPixelAt (cream.getWidth() / 2, 0), KV::kHardware.background, 8)) << scale;

        const auto steel = render (720, 572, scale, [&] (juce::Graphics& g) { skin.drawFaceplate (g, { 0, 0, 720, 572 }, KV::kMetallic); });
        EXPECT_EQ (paintedPixels (steel, 255), steel.getWidth() * steel.getHeight()) << "an opaque plate over the whole area";
        // An opaque fill with the background colour would pass the count above, so the centre is
        // checked for actual art.
        EXPECT_FALSE (near (steel.getPixelAt (steel.getWidth() / 2, steel.getHeight() / 2), KV::kMetallic.background, 8));
    }
}

// One probe per drawing primitive: at scale 2 it paints the same logical area with four times the pixels.
TEST_F (Skin, EveryPrimitivePaintsItsAreaAtOneAndTwoPixelsPerUnit)
{
    ArtButton save ("save_png");
    // The area is in logical units and says where the drawing should land. A std::function lets
    // lambdas with different captures share one table.
    struct Probe
    {
        const char* name;
        juce::Rectangle<float> area;
        std::function<void (juce::Graphics&)> draw;
    };
    // The areas lie inside the 100 by 90 canvas with room around them, so paint that strays
    // outside its area is still caught.
    const juce::Rectangle<float> dial (20, 10, 60, 60), bar (10, 30, 90, 30), rail (45, 5, 10, 80), logo (10, 38, 90, 14);
    const Probe probes[] = {
        { "cream knob", dial, [&] (juce::Graphics& g) { skin.drawKnob (g, dial.getCentre(), 30, KV::kHardware, SkeuomorphicSkin::OtherDial, 0); } },
        { "gold dial", dial, [&] (juce::Graphics& g) { skin.drawKnob (g, dial.getCentre(), 30, KV::kMetallic, SkeuomorphicSkin::ModeDial, 0); } },
        { "copper dial", dial, [&] (juce::Graphics& g) { skin.drawKnob (g, dial.getCentre(), 30, KV::kMetallic, SkeuomorphicSkin::OtherDial, 2); } },
        { "metallic", dial, [&] (juce::Graphics& g) { skin.drawMetallic (g, 4, dial); } },
        { "compact knob", dial, [&] (juce::Graphics& g) { skin.drawCompactKnob (g, dial); } },
        { "cream small knob", dial, [&] (juce::Graphics& g) { skin.drawCreamKnob (g, dial); } },
        { "small knob", dial, [&] (juce::Graphics& g) { skin.drawSmallKnob (g, dial, "vol_png"); } },
        { "step thumb", bar, [&] (juce::Graphics& g) { skin.drawStepThumb (g, bar, KV::kHardware, 0); } },
        { "metallic step thumb", bar, [&] (juce::Graphics& g) { skin.drawStepThumb (g, bar, KV::kMetallic, 1); } },
        { "step rail", rail, [&] (juce::Graphics& g) { skin.drawStepRail (g, rail); } },
        { "logo", logo, [&] (juce::Graphics& g) { skin.drawLogo (g, logo, juce::Colours::white); } },
        { "cream key", bar, [&] (juce::Graphics& g) { skin.drawButtonKey (g, bar, KV::kHardware, false, false, true, false, {}); } },
        { "metallic plate", bar, [&] (juce::Graphics& g) { skin.drawButtonKey (g, bar, KV::kMetallic, false, false, true, false, {}); } },
        { "arrow", dial, [&] (juce::Graphics& g) { skin.drawArrowButton (g, dial, true, false, false, true); } },
        { "button art", { 7, 16, 86, 48 }, [&] (juce::Graphics& g)
          {
              // Button art is drawn at the button's own origin, so the context is moved to where
              // the probe expects it. The saved state undoes the move when the lambda ends.
              juce::Graphics::ScopedSaveState state (g);
              g.addTransform (juce::AffineTransform::translation (7, 16));
              EXPECT_TRUE (skin.drawButtonArt (g, save, KV::kMetallic, false, false));
          } },
    };

    for (const auto& probe : probes)
    {
        int pixelsAtOne = 0;
        for (float scale : kScales)
        {
            const auto image = render (100, 90, scale, probe.draw);
            const auto painted = paintedBounds (image);
            // The area in device pixels, grown to whole ones. At scale 2 the rail at (45, 5) of 10
            // by 80 becomes (90, 10) of 20 by 160.
            const auto expected = (probe.area * scale).getSmallestIntegerContainer();
            // One pixel of slack on each side allows for soft edges that fall between pixels.
            EXPECT_TRUE (expected.expanded (1).contains (painted)) << probe.name << " at " << scale << ": " << painted.toString();
            // The lower limits leave room for art that does not fill its area: a dial of 60 by 60
            // has to cover at least 45 by 36 at scale 1.
            EXPECT_GE (painted.getWidth(), expected.getWidth() * 0.75) << probe.name << " at " << scale;
            EXPECT_GE (painted.getHeight(), expected.getHeight() * 0.6) << probe.name << " at " << scale;

            const auto pixels = paintedPixels (image);
            // Scale 1 comes first in the list, so the divisor is set before it is needed. Doubling
            // both sides gives four times the pixels, and 3.4 to 4.6 is accepted because edge
            // pixels do not scale exactly.
            if (scale == 1.0f)
                pixelsAtOne = pixels;
            else
                EXPECT_NEAR ((double) pixels / pixelsAtOne, 4.0, 0.6) << probe.name;
        }
    }
}

// Disabled art is faded to 0.45 and never darkened; hovered art darkens by 0.07 of black, held-down art by 0.18.
TEST_F (Skin, StatesFadeOrDarkenTheArtOnItsPixels)
{
    ArtButton save ("save_png");
    // Carries the three flags together, so each primitive can pass them on in the order its own
    // method wants.
    struct State { bool enabled, highlighted, down; };
    using DrawState = std::function<void (juce::Graphics&, State)>;
    const juce::Rectangle<float> area (0, 0, 86, 48);
    const std::pair<const char*, DrawState> primitives[] = {
        { "button art", [&] (juce::Graphics& g, State s) { save.setEnabled (s.enabled); skin.drawButtonArt (g, save, KV::kMetallic, s.highlighted, s.down); } },
        { "cream key", [&] (juce::Graphics& g, State s) { skin.drawButtonKey (g, area, KV::kHardware, s.highlighted, s.down, s.enabled, false, {}); } },
        { "arrow", [&] (juce::Graphics& g, State s) { skin.drawArrowButton (g, area, false, s.highlighted, s.down, s.enabled); } },
    };

    for (const auto& [name, draw] : primitives)
    {
        for (float scale : kScales)
        {
            // The name draw comes from a structured binding, which a lambda cannot capture
            // portably by default, so it is copied into d.
            const auto shot = [&, d = draw] (State s) { return render (86, 48, scale, [&] (juce::Graphics& g) { d (g, s); }); };
            const auto normal = shot ({ true, false, false });
            // A bright pixel leaves the most room to measure darkening, and an opaque one shows
            // the state's effect on alpha clearly. A negative x means that there is no such pixel.
            const auto probe = brightestOpaquePixel (normal, normal.getBounds());
            ASSERT_GE (probe.x, 0) << name;
            const auto base = normal.getPixelAt (probe.x, probe.y);
            const auto at = [&] (const juce::Image& image) { return image.getPixelAt (probe.x, probe.y); };

            const auto hovered = at (shot ({ true, true, false }));
            // A held button is also hovered here, and still only the stronger darkening applies.
            // The result is 0.82 of the base, not 0.93 times 0.82, which would be about 0.76.
            const auto held = at (shot ({ true, true, true }));
            const auto disabled = at (shot ({ false, false, false }));
            // Hover and press are set on a disabled button to show that they have no effect there.
            const auto disabledHovered = at (shot ({ false, true, true }));

            EXPECT_NEAR (brightness (hovered), brightness (base) * 0.93f, 0.02f) << name << " at " << scale;
            EXPECT_NEAR (brightness (held), brightness (base) * 0.82f, 0.02f) << name << " at " << scale;
            EXPECT_EQ (hovered.getAlpha(), 255) << name;
            // Fading acts on alpha alone. The pixel is read back without premultiplication, so its
            // colour should still be as bright as the base.
            EXPECT_NEAR (disabled.getFloatAlpha(), 0.45f, 0.01f) << name << " at " << scale;
            EXPECT_NEAR (brightness (disabled), brightness (base), 0.02f) << name << " at " << scale;
            EXPECT_TRUE (near (disabledHovered, disabled, 1)) << name << " at " << scale;
        }
    }
}

TEST_F (Skin, ASteelPlateHeldDownIsThePressedPlateAndOnlyHoverDarkensIt)
{
    const juce::Rectangle<float> area (0, 0, 90, 30);
    for (float scale : kScales)
    {
        // The scheme and the enabled state stay fixed, so renderings differ only by hover, press
        // and the forced pressed look.
        auto shot = [&] (bool highlighted, bool down, bool forcePressed)
        {
            return render (90, 30, scale, [&] (juce::Graphics& g) { skin.drawButtonKey (g, area, KV::kMetallic, highlighted, down, true, forcePressed, {}); });
        };
        const auto normal = shot (false, false, false), held = shot (false, true, false), forced = shot (false, false, true);
        const auto heldHovered = shot (true, true, false);

        const auto probe = brightestOpaquePixel (held, held.getBounds());
        ASSERT_GE (probe.x, 0);
        // Holding the button and forcing the pressed look have to pick the same art, so the
        // colours must match exactly.
        EXPECT_TRUE (near (held.getPixelAt (probe.x, probe.y), forced.getPixelAt (probe.x, probe.y), 0));
        EXPECT_EQ (paintedPixels (held, 255), paintedPixels (forced, 255));
        // Only the hover share of 0.07 is taken off. The pressed art already shows the press, so
        // the 0.18 used for other held keys must not come on top.
        EXPECT_NEAR (brightness (heldHovered.getPixelAt (probe.x, probe.y)), brightness (held.getPixelAt (probe.x, probe.y)) * 0.93f, 0.02f);

        // One pixel that differs by more than 8 in a channel is enough, and both loops stop as
        // soon as it is found. Without this check the comparisons above would also pass if
        // pressing changed nothing.
        bool differs = false;
        for (int y = 0; y < normal.getHeight() && ! differs; ++y)
            for (int x = 0; x < normal.getWidth() && ! differs; ++x)
                differs = ! near (normal.getPixelAt (x, y), held.getPixelAt (x, y), 8);
        EXPECT_TRUE (differs) << "the pressed plate is its own art";

        // A cream key is never drawn pressed: forcing it changes nothing.
        const auto creamNormal = render (90, 30, scale, [&] (juce::Graphics& g) { skin.drawButtonKey (g, area, KV::kHardware, false, false, true, false, {}); });
        const auto creamForced = render (90, 30, scale, [&] (juce::Graphics& g) { skin.drawButtonKey (g, area, KV::kHardware, false, false, true, true, {}); });
        const auto creamProbe = brightestOpaquePixel (creamNormal, creamNormal.getBounds());
        EXPECT_TRUE (near (creamNormal.getPixelAt (creamProbe.x, creamProbe.y), creamForced.getPixelAt (creamProbe.x, creamProbe.y), 0));
    }
}

TEST_F (Skin, ATintRecoloursTheKeyByBrightness)
{
    const juce::Rectangle<float> area (0, 0, 90, 30);
    // The tint has red 217, green 26 and blue 36. Red is over three times either of the others, so
    // a pixel that keeps these proportions passes both checks below at any brightness.
    const auto red = render (90, 30, 1.0f, [&] (juce::Graphics& g) { skin.drawButtonKey (g, area, KV::kHardware, false, false, true, false, juce::Colour (0xFFD91A24)); });
    const auto probe = brightestOpaquePixel (red, red.getBounds());
    ASSERT_GE (probe.x, 0);
    const auto pixel = red.getPixelAt (probe.x, probe.y);
    EXPECT_GT (pixel.getRed(), 3 * pixel.getGreen());
    EXPECT_GT (pixel.getRed(), 3 * pixel.getBlue());
    // One tint at one size leaves one entry, so the recoloured key was kept for later draws.
    EXPECT_EQ (skin.getCaches().tintedKey.size(), 1u);
}

TEST_F (Skin, SteelDialVariantsWrapOntoTheThreeArtsOfTheirRole)
{
    const juce::Rectangle<float> area (20, 20, 60, 60);
    const auto knob = [&] (SkeuomorphicSkin::KnobRole role, int variant)
    { return render (100, 100, 1.0f, [&] (juce::Graphics& g) { skin.drawKnob (g, area.getCentre(), 30, KV::kMetallic, role, variant); }); };
    const auto metallic = [&] (int index)
    {
        const auto& art = skin.metallicArt (index);
        // A radius of 30 makes the dial 60 wide. The height follows the art's own proportions, so
        // this direct drawing covers the same pixels as the dial it is compared with.
        const auto height = (float) art.getHeight() * 60.0f / (float) art.getWidth();
        return render (100, 100, 1.0f, [&] (juce::Graphics& g) { skin.drawMetallic (g, index, area.withSizeKeepingCentre (60, height)); });
    };
    // Mode dials use arts 0 to 2 and other dials 3 to 5. Variant 4 wraps to 1, giving art 1 or 4,
    // and variant -1 wraps to 2, giving art 2 or 5. The remainder operator alone would leave -1
    // negative.
    const std::tuple<SkeuomorphicSkin::KnobRole, int, int> rows[] = {
        { SkeuomorphicSkin::ModeDial, -1, 2 }, { SkeuomorphicSkin::OtherDial, -1, 5 },
        { SkeuomorphicSkin::ModeDial, 4, 1 }, { SkeuomorphicSkin::OtherDial, 4, 4 },
    };
    for (const auto& [role, variant, index] : rows)
    {
        const auto a = knob (role, variant), b = metallic (index);
        // The exact colour at one bright pixel and the number of painted pixels together identify
        // the art without comparing whole images.
        const auto probe = brightestOpaquePixel (b, b.getBounds());
        EXPECT_TRUE (near (a.getPixelAt (probe.x, probe.y), b.getPixelAt (probe.x, probe.y), 0)) << variant << " -> " << index;
        EXPECT_EQ (paintedPixels (a), paintedPixels (b)) << variant << " -> " << index;
    }
}

TEST_F (Skin, AButtonNamesItsArtThroughItsProperties)
{
    // This toggle names one art for its on state and another for off. It starts off, so the first
    // comparison expects the art for off.
    juce::TextButton toggle;
    toggle.setClickingTogglesState (true);
    toggle.setSize (86, 48);
    toggle.getProperties().set (SkeuomorphicSkin::kButtonArt, "sync_png");
    toggle.getProperties().set (SkeuomorphicSkin::kButtonArtOff, "free_png");
    ArtButton sync ("sync_png"), free ("free_png");

    const auto art = [&] (juce::Button& button) { return render (86, 48, 1.0f, [&] (juce::Graphics& g) { skin.drawButtonArt (g, button, KV::kMetallic, false, false); }); };
    // Counts the pixels that are not exactly equal. It reads both images by the size of the first,
    // so they need to be equally large.
    const auto differenceBetween = [] (const juce::Image& a, const juce::Image& b)
    {
        int different = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                different += near (a.getPixelAt (x, y), b.getPixelAt (x, y), 0) ? 0 : 1;
        return different;
    };

    EXPECT_EQ (differenceBetween (art (toggle), art (free)), 0);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (differenceBetween (art (toggle), art (sync)), 0);
    // Shows that the two arts really differ. If they looked alike, the two zero results before
    // this would prove nothing.
    EXPECT_GT (differenceBetween (art (sync), art (free)), 100);

    // Art bound to a text applies only while the button shows that text; otherwise a plate with text.
    juce::TextButton save ("Save");
    save.setSize (86, 48);
    save.getProperties().set (SkeuomorphicSkin::kButtonArt, "save_png");
    save.getProperties().set (SkeuomorphicSkin::kButtonArtText, "Save");
    save.getProperties().set (SkeuomorphicSkin::kButtonArtAlt, "edit_png");
    save.getProperties().set (SkeuomorphicSkin::kButtonArtAltText, "Edit");
    EXPECT_TRUE (SkeuomorphicSkin::usesButtonArt (save, KV::kMetallic));
    // The new text matches the alternative one, so the button still has art, now the alternative
    // piece. The comparison below confirms which one is drawn.
    save.setButtonText ("Edit");
    EXPECT_TRUE (SkeuomorphicSkin::usesButtonArt (save, KV::kMetallic));
    ArtButton edit ("edit_png");
    EXPECT_EQ (differenceBetween (art (save), art (edit)), 0);
    // This text matches neither of the two bound ones, so the button changes from art to a plate
    // and the art method paints nothing.
    save.setButtonText ("Store");
    EXPECT_FALSE (SkeuomorphicSkin::usesButtonArt (save, KV::kMetallic));
    EXPECT_TRUE (SkeuomorphicSkin::usesButtonPlate (save, KV::kMetallic));
    EXPECT_EQ (paintedPixels (art (save), 1), 0);

    // Only the Steel style draws button art.
    EXPECT_FALSE (SkeuomorphicSkin::usesButtonArt (sync, KV::kHardware));
    EXPECT_FALSE (SkeuomorphicSkin::usesButtonPlate (sync, KV::kHardware));
    // The context needs an image to draw on, though its content does not matter. Dereferencing the
    // pointer gives an lvalue that lives until the whole expression has ended.
    EXPECT_FALSE (skin.drawButtonArt (*std::make_unique<juce::Graphics> (juce::Image (juce::Image::ARGB, 4, 4, true)), sync, KV::kHardware, false, false));
}

TEST_F (Skin, ButtonArtIsSizedByItsHeightShareAndSqueezedIntoNarrowButtons)
{
    ArtButton half ("save_png", 100, 40);
    // A share of 0.5 on a button 40 high gives art 20 high, centred at (50, 20). At scale 2 these
    // become 40 pixels high and a centre of (100, 40).
    half.getProperties().set (SkeuomorphicSkin::kButtonArtHeight, 0.5);
    // The button is too narrow for this art at full height. Only the width is squeezed to 30,
    // while the height stays at 48.
    ArtButton narrow ("save_png", 30, 48);
    for (float scale : kScales)
    {
        const auto halfShot = render (100, 40, scale, [&] (juce::Graphics& g) { skin.drawButtonArt (g, half, KV::kMetallic, false, false); });
        const auto painted = paintedBounds (halfShot, 1);
        EXPECT_NEAR (painted.getHeight(), 20 * scale, 1.0) << scale;
        EXPECT_NEAR (painted.getCentreY(), 20 * scale, 1.0) << scale;
        EXPECT_NEAR (painted.getCentreX(), 50 * scale, 1.0) << scale;

        const auto narrowShot = render (30, 48, scale, [&] (juce::Graphics& g) { skin.drawButtonArt (g, narrow, KV::kMetallic, false, false); });
        EXPECT_NEAR (paintedBounds (narrowShot, 1).getWidth(), 30 * scale, 1.0) << scale;
        EXPECT_NEAR (paintedBounds (narrowShot, 1).getHeight(), 48 * scale, 1.0) << scale;
    }
}

TEST_F (Skin, TheLogoFitsItsAreaFromTheLeftEdgeInItsTint)
{
    for (float scale : kScales)
    {
        // Wider than the logo: as high as the area.
        const juce::Rectangle<float> wide (10, 10, 300, 30);
        const auto wideShot = render (320, 60, scale, [&] (juce::Graphics& g) { skin.drawLogo (g, wide, juce::Colours::red); });
        const auto wideBounds = paintedBounds (wideShot, 128);
        EXPECT_NEAR (wideBounds.getX(), 10 * scale, 2.0 * scale) << scale;
        EXPECT_NEAR (wideBounds.getHeight(), 30 * scale, 2.0 * scale) << scale;
        // A logo stretched over the whole area would end at 310. Ending before 250 shows that it
        // kept its proportions and stayed at the left.
        EXPECT_LT (wideBounds.getRight(), 250 * scale) << scale;

        // Narrower: as wide as the area, centred vertically.
        const juce::Rectangle<float> narrow (10, 0, 100, 60);
        // Here the width sets the size: the logo runs from x 10 to 110, and the height left over
        // is split evenly around y 30.
        const auto narrowShot = render (120, 60, scale, [&] (juce::Graphics& g) { skin.drawLogo (g, narrow, juce::Colours::red); });
        const auto narrowBounds = paintedBounds (narrowShot, 128);
        EXPECT_NEAR (narrowBounds.getX(), 10 * scale, 2.0 * scale) << scale;
        EXPECT_NEAR (narrowBounds.getRight(), 110 * scale, 2.0 * scale) << scale;
        EXPECT_NEAR (narrowBounds.getCentreY(), 30 * scale, 1.5 * scale) << scale;

        for (int y = 0; y < narrowShot.getHeight(); ++y)
        {
            for (int x = 0; x < narrowShot.getWidth(); ++x)
            {
                // Very faint pixels are skipped, because colours stored premultiplied by a small
                // alpha lose precision when they are read back.
                if (narrowShot.getPixelAt (x, y).getAlpha() > 64)
                {
                    // Alpha is set to full before the comparison, which would otherwise reject
                    // soft edges of the right colour.
                    ASSERT_TRUE (near (narrowShot.getPixelAt (x, y).withAlpha ((juce::uint8) 255), juce::Colours::red, 4)) << x << ", " << y << " " << narrowShot.getPixelAt (x, y).toDisplayString (true);
                }
            }
        }
    }
}

TEST_F (Skin, AStepRailIsDrawnAtFourFifthsOpacity)
{
    const auto image = render (20, 100, 1.0f, [&] (juce::Graphics& g) { skin.drawStepRail (g, { 5, 0, 10, 100 }); });
    // The highest alpha is taken because the rail's edges may be softer than its body. Four fifths
    // of 255 is 204.
    int highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = std::max (highest, (int) image.getPixelAt (x, y).getAlpha());
    EXPECT_NEAR (highest, 204, 2);
}

TEST_F (Skin, AnUnknownSmallKnobDrawsNothingAndIsLookedUpOnce)
{
    // The failed lookup is remembered under its name, so three draws leave one source entry. No
    // rendering is stored, since there is nothing to scale.
    for (int i = 0; i < 3; ++i)
    {
        const auto image = render (40, 40, 1.0f, [&] (juce::Graphics& g) { skin.drawSmallKnob (g, { 0, 0, 40, 40 }, "no_such_knob_png"); });
        EXPECT_EQ (paintedPixels (image, 1), 0);
    }
    EXPECT_EQ (skin.getCaches().smallKnobSources.size(), 1u);
    EXPECT_EQ (skin.getCaches().smallKnob.size(), 0u);
}

TEST_F (Skin, EmptyAreasDrawNothing)
{
    ArtButton save ("save_png", 0, 0);
    const auto image = render (40, 40, 1.0f, [&] (juce::Graphics& g)
    {
        // One area has no height and the other a negative width, so both ways of being empty are
        // covered.
        const juce::Rectangle<float> flat (5, 5, 20, 0), backwards (5, 5, -10, 10);
        skin.drawFaceplate (g, flat, KV::kMetallic);
        // This width is above zero but rounds to no pixel at all, so a check for an empty
        // rectangle alone would let it through.
        skin.drawFaceplate (g, { 5, 5, 0.4f, 20 }, KV::kHardware);
        // A radius of zero or less gives a dial without an area.
        skin.drawKnob (g, { 20, 20 }, 0, KV::kHardware, SkeuomorphicSkin::OtherDial, 0);
        skin.drawKnob (g, { 20, 20 }, -3, KV::kMetallic, SkeuomorphicSkin::ModeDial, 0);
        for (auto area : { flat, backwards })
        {
            skin.drawMetallic (g, 0, area);
            skin.drawCompactKnob (g, area);
            skin.drawCreamKnob (g, area);
            skin.drawSmallKnob (g, area, "vol_png");
            skin.drawStepThumb (g, area, KV::kHardware, 0);
            skin.drawStepRail (g, area);
            skin.drawLogo (g, area, juce::Colours::white);
            skin.drawButtonKey (g, area, KV::kHardware, false, false, true, false, {});
            skin.drawArrowButton (g, area, true, false, false, true);
        }
        skin.drawButtonArt (g, save, KV::kMetallic, false, false);
    });
    EXPECT_EQ (paintedPixels (image, 1), 0);
}

TEST (SkinPredicates, FollowTheStyleAndTheLayoutClass)
{
    EXPECT_FALSE (SkeuomorphicSkin::drawsFaceplate (KV::kLight));
    EXPECT_FALSE (SkeuomorphicSkin::drawsFaceplate (KV::kDark));
    EXPECT_TRUE (SkeuomorphicSkin::drawsFaceplate (KV::kHardware));
    EXPECT_TRUE (SkeuomorphicSkin::drawsFaceplate (KV::kMetallic));
    EXPECT_FALSE (SkeuomorphicSkin::faceplatePrintsDetail (KV::kHardware));
    EXPECT_TRUE (SkeuomorphicSkin::faceplatePrintsDetail (KV::kMetallic));
    EXPECT_FLOAT_EQ (SkeuomorphicSkin::knobRadiusInRing (KV::kMetallic), 0.82f);
    EXPECT_FLOAT_EQ (SkeuomorphicSkin::knobRadiusInRing (KV::kHardware), 0.85f);

    // Created only after the desktop checks, since it changes the view for all that follow. It
    // needs a name, because a temporary would end at once and restore the desktop before the loop.
    const PhoneView phone;
    for (const auto* scheme : { &KV::kLight, &KV::kDark, &KV::kHardware, &KV::kMetallic })
    {
        EXPECT_FALSE (SkeuomorphicSkin::drawsFaceplate (*scheme)) << scheme->name;
        EXPECT_FALSE (SkeuomorphicSkin::faceplatePrintsDetail (*scheme)) << scheme->name;
    }
}

TEST (SkinArt, EveryPieceDecodesAndTheCroppedOnesAreCroppedToTheirBody)
{
    SkeuomorphicSkin skin;
    // A braced list needs one common element type, so the casts turn the two faceplate pointers
    // into pointers to const like the others.
    for (const juce::Image* image : { &skin.knobArt(), &skin.compactKnobArt(), &skin.creamKnobArt(), &skin.stepRailArt(),
                               &skin.stepThumbArt(), &skin.buttonKeyArt(), &skin.arrowArt (false), &skin.arrowArt (true),
                               &skin.metallicPlate (false), &skin.metallicPlate (true),
                               static_cast<const juce::Image*> (&skin.faceplateFor (KV::Skin::Hardware).source),
                               static_cast<const juce::Image*> (&skin.faceplateFor (KV::Skin::Metallic).source) })
        EXPECT_TRUE (image->isValid());

    EXPECT_EQ (skin.knobArt().getBounds(), juce::Rectangle<int> (648, 654));
    for (int index = 0; index < 9; ++index)
    {
        const auto& art = skin.metallicArt (index);
        ASSERT_TRUE (art.isValid()) << index;
        EXPECT_LT (art.getWidth(), 1254) << index;
        // Cropping art that is already cropped must change nothing. A smaller result would mean
        // that a faint border was left around the body.
        EXPECT_EQ (SkeuomorphicSkin::cropToBody (art).getBounds(), art.getBounds()) << index << " is cropped already";
    }
    EXPECT_EQ (SkeuomorphicSkin::cropToBody (skin.metallicPlate (true)).getBounds(), skin.metallicPlate (true).getBounds());
    // Indexes run from 0 to 8. One step outside on either side gives an invalid image rather than
    // a neighbouring piece.
    EXPECT_FALSE (skin.metallicArt (9).isValid());
    EXPECT_FALSE (skin.metallicArt (-1).isValid());
}
