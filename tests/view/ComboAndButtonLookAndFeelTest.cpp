// The blend view's combo and icon-button look-and-feels, probed on the pixels they paint.

#include "LookAndFeelProbes.h"

using namespace lookprobes;

namespace
{
    // A combo drawn with a look-and-feel, the colours taken from it as the framework looks them up.
    template <typename Look>
    juce::Image drawCombo (Look& look, int width, int height, bool enabled = true)
    {
        juce::ComboBox box;
        // The box takes the look as its own, so colours that drawing looks up through the box come
        // from the look under test rather than from the default one.
        box.setLookAndFeel (&look);
        box.setSize (width, height);
        box.setEnabled (enabled);
        // The four zeros are the framework's arrow button rectangle. A chevron that still appears
        // near the right edge must therefore be placed from the combo's own width and height.
        auto image = render (width, height, 1.0f, [&] (juce::Graphics& g) { look.drawComboBox (g, width, height, false, 0, 0, 0, 0, box); });
        box.setLookAndFeel (nullptr);
        return image;
    }

    // The rows of a combo's arrow zone (30 to 10 pixels from the right edge) that differ from its body.
    juce::Range<int> arrowRows (const juce::Image& combo)
    {
        // The pixel 10 in from the left at half height stands for the body, so the combo must be
        // wide enough to keep column 10 out of the arrow zone. At a width of 120 the zone is
        // columns 90 to 109. The top two and bottom two rows are skipped so that the outline is
        // not taken for an arrow.
        const auto body = combo.getPixelAt (10, combo.getHeight() / 2);
        int first = -1, last = -1;
        for (int y = 2; y < combo.getHeight() - 2; ++y)
            for (int x = combo.getWidth() - 30; x < combo.getWidth() - 10; ++x)
                if (! sameColour (combo.getPixelAt (x, y), body, 2))
                {
                    // Rows are visited from top to bottom, so the first hit is kept while the last
                    // one is overwritten until the scan ends.
                    first = first < 0 ? y : first;
                    last = y;
                }
        // A juce::Range excludes its end, hence the + 1: hits on rows 10 to 15 give 10..16. With
        // no hit, first is still -1 and the range is empty.
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }

    // How far a pixel has moved from the body colour toward the arrow colour, in the red channel.
    float arrowShare (juce::Colour pixelColour, juce::Colour body, juce::Colour arrow)
    {
        // With a body red of 40 and an arrow red of 240, a pixel red of 140 gives 100 / 200 = 0.5.
        // The two colours must differ in red, or this divides by zero.
        return (float) (pixelColour.getRed() - body.getRed()) / (float) (arrow.getRed() - body.getRed());
    }

    // An icon-button look-and-feel in a scheme, with the shared skin or without it, and a button it draws.
    template <typename Look>
    struct ButtonLook
    {
        // With withSkin false the look's skin pointer is left as the look itself initialises it,
        // which is how the tests reach the drawing used without a skin.
        ButtonLook (const KV::ColourScheme& scheme, const juce::String& text, bool withSkin = true, int side = 24)
        {
            look.applyScheme (scheme);
            if (withSkin)
                look.skin = &skin.get();
            button.setButtonText (text);
            button.setSize (side, side);
            button.setLookAndFeel (&look);
        }

        // This runs before any member is destroyed, so the button lets go of the look while both
        // still exist.
        ~ButtonLook() { button.setLookAndFeel (nullptr); }

        juce::Image background (bool highlighted = false, bool down = false)
        {
            // The base colour is looked up in the look and passed in, as the framework does when
            // it paints a button; the hover and pressed flags come from the caller, not from the
            // button's state.
            return draw ([&] (juce::Graphics& g)
                         { look.drawButtonBackground (g, button, look.findColour (juce::TextButton::buttonColourId), highlighted, down); });
        }

        // The text step is drawn into an image of its own, so a glyph can be probed by its alpha
        // without the background beneath it.
        juce::Image text()
        {
            return draw ([&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        }

        template <typename Draw>
        juce::Image draw (Draw&& drawing)
        {
            return render (button.getWidth(), button.getHeight(), 1.0f, drawing);
        }

        // The look holds only a plain pointer to this skin. Members are destroyed in reverse
        // order, so declaring the skin before the look keeps it alive for as long as the look can
        // use it.
        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
        Look look;
        juce::TextButton button;
    };

    // Every look of the view in one scheme, as the view sets them up.
    struct ViewLooks
    {
        explicit ViewLooks (const KV::ColourScheme& scheme)
        {
            // Only the dial, arrow and gear looks are given the skin here; the two combo looks are
            // set up from the scheme alone.
            for (auto* art : { &dials.skin, &arrows.skin, &gear.skin })
                *art = &skin.get();
            dials.applyScheme (scheme);
            noArrow.applyScheme (scheme);
            rounded.applyScheme (scheme);
            arrows.applyScheme (scheme);
            gear.applyScheme (scheme);
        }

        // Declared ahead of the looks that point to it, so that it is destroyed after them.
        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
        FlatDotLookAndFeel dials;
        NoArrowComboLookAndFeel noArrow;
        RoundedComboLookAndFeel rounded;
        ArrowButtonLookAndFeel arrows;
        GearButtonLookAndFeel gear;
    };
}

//==============================================================================
TEST (ViewLooks, EachSchemeSetsTheColoursTheControlsAreDrawnIn)
{
    for (const auto* scheme : kSchemes)
    {
        ViewLooks looks (*scheme);
        const bool flat = scheme->style == KV::Skin::Flat;
        // The casts give both entries one pointer type, which the braced list needs before the
        // loop can deduce its element type.
        for (juce::LookAndFeel* combo : { (juce::LookAndFeel*) &looks.noArrow, (juce::LookAndFeel*) &looks.rounded })
        {
            EXPECT_EQ (combo->findColour (juce::ComboBox::textColourId), scheme->text) << scheme->name;
            EXPECT_EQ (combo->findColour (juce::ComboBox::backgroundColourId), scheme->control) << scheme->name;
            EXPECT_EQ (combo->findColour (juce::ComboBox::outlineColourId), scheme->controlOutline) << scheme->name;
            // The arrow takes the text colour in the metallic style, whether or not that scheme is
            // dark, and in every scheme that is not dark. What remains, a dark scheme of another
            // style, gets a white arrow.
            const bool textArrow = scheme->style == KV::Skin::Metallic || ! scheme->dark;
            EXPECT_EQ (combo->findColour (juce::ComboBox::arrowColourId), textArrow ? scheme->text : juce::Colour (0xFFFFFFFF)) << scheme->name;
        }
        // Flat schemes letter their buttons in the text colour, the skinned ones in the ink
        // colour. The on and off colours are equal, so toggling an arrow button does not change
        // its lettering.
        const auto buttonText = flat ? scheme->text : scheme->ink;
        EXPECT_EQ (looks.arrows.findColour (juce::TextButton::textColourOffId), buttonText) << scheme->name;
        EXPECT_EQ (looks.arrows.findColour (juce::TextButton::textColourOnId), buttonText) << scheme->name;
        EXPECT_EQ (looks.gear.findColour (juce::TextButton::textColourOffId), buttonText) << scheme->name;
        for (juce::LookAndFeel* button : { (juce::LookAndFeel*) &looks.arrows, (juce::LookAndFeel*) &looks.gear })
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), scheme->control) << scheme->name;
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), scheme->control) << scheme->name;
        }
        // This compares addresses, not colours: applyScheme must keep a pointer to the very scheme
        // it was given, so that scheme has to outlive the look.
        for (const KV::SchemeHolder* holder : { (KV::SchemeHolder*) &looks.dials, (KV::SchemeHolder*) &looks.arrows, (KV::SchemeHolder*) &looks.gear })
            EXPECT_EQ (holder->scheme, scheme);
    }
}

//==============================================================================
TEST (ComboLooks, ABodyFilledAndOutlinedWithTheirOwnCorners)
{
    for (const auto* scheme : kSchemes)
    {
        NoArrowComboLookAndFeel noArrow;
        RoundedComboLookAndFeel rounded;
        noArrow.applyScheme (*scheme);
        rounded.applyScheme (*scheme);

        for (const auto& combo : { drawCombo (noArrow, 120, 24), drawCombo (rounded, 120, 24) })
        {
            // Row 12 is half the height, clear of the rounded corners: column 10 shows the fill,
            // and columns 0 and 119 are the outline at either edge. The outline probes are given a
            // tolerance of 8.
            EXPECT_TRUE (paintedIn (combo.getPixelAt (10, 12), scheme->control)) << scheme->name;
            EXPECT_TRUE (paintedIn (combo.getPixelAt (0, 12), scheme->controlOutline, 8)) << scheme->name;
            EXPECT_TRUE (paintedIn (combo.getPixelAt (119, 12), scheme->controlOutline, 8)) << scheme->name;
        }
        // Corner 3 reaches nearly into the corner pixel's neighbour; corner 6 leaves it clear.
        EXPECT_GT (drawCombo (noArrow, 120, 24).getPixelAt (1, 1).getAlpha(), 128) << scheme->name;
        EXPECT_LE (drawCombo (rounded, 120, 24).getPixelAt (1, 1).getAlpha(), 4) << scheme->name;
    }
}

TEST (ComboLooks, OnlyTheRoundedComboHasAChevronAtHalfTheHeightRoundedDown)
{
    NoArrowComboLookAndFeel noArrow;
    RoundedComboLookAndFeel rounded;
    noArrow.applyScheme (KV::kMetallic);
    rounded.applyScheme (KV::kMetallic);

    EXPECT_TRUE (arrowRows (drawCombo (noArrow, 120, 25)).isEmpty());

    // Height 25: the middle is 12, so the chevron runs from y = 10 to 15 (its stroke a little beyond).
    const auto rows = arrowRows (drawCombo (rounded, 120, 25));
    EXPECT_TRUE (rows.contains (10) && rows.contains (15)) << rows.getStart() << ".." << rows.getEnd();
    EXPECT_GE (rows.getStart(), 9);
    // The end is exclusive, so the lowest painted row may be 16 at most, one below the chevron's
    // own end at 15.
    EXPECT_LE (rows.getEnd(), 17);
    // Integer halving puts the middle of both 24 and 25 at 12, so their chevrons cover the same
    // rows. For 26 the middle is 13, and the whole range moves down by one.
    EXPECT_EQ (arrowRows (drawCombo (rounded, 120, 24)), rows);
    EXPECT_EQ (arrowRows (drawCombo (rounded, 120, 26)), rows + 1);
}

TEST (ComboLooks, ADisabledRoundedComboFadesItsArrowButNotItsBody)
{
    RoundedComboLookAndFeel rounded;
    rounded.applyScheme (KV::kMetallic);
    const auto enabled = drawCombo (rounded, 120, 24), disabled = drawCombo (rounded, 120, 24, false);

    EXPECT_EQ (enabled.getPixelAt (10, 12), disabled.getPixelAt (10, 12));
    // On the first stroke, from (93, 10) to (100, 15): alpha 0.9 against 0.2.
    const auto body = KV::kMetallic.control, arrow = KV::kMetallic.text;
    // The centre of this pixel is (96.5, 12.5), and the stroke passes exactly through it: 10 + 3.5
    // * 5 / 7 = 12.5. That makes it the steadiest place to read the arrow's colour.
    const auto onStroke = enabled.getPixelAt (96, 12), faded = disabled.getPixelAt (96, 12);
    EXPECT_GT (arrowShare (onStroke, body, arrow), 0.5f);
    // Dividing the two shares cancels how much of the pixel the stroke covers, which is the same
    // in both images. What is left is the ratio of the alphas, 0.2 / 0.9, or about 0.22.
    EXPECT_NEAR (arrowShare (faded, body, arrow) / arrowShare (onStroke, body, arrow), 0.2f / 0.9f, 0.03f);
}

// The arrow is the one sign that the menu opens a list: in every scheme it stands out from its box.
TEST (ComboLooks, TheRoundedComboArrowStandsOutFromItsBoxInEveryScheme)
{
    for (const auto* scheme : kSchemes)
    {
        RoundedComboLookAndFeel rounded;
        rounded.applyScheme (*scheme);
        const auto onStroke = drawCombo (rounded, 120, 24).getPixelAt (96, 12), body = scheme->control;
        // The differences of the three channels are added up, so the sum can reach 765. An arrow
        // may differ from its box in any channel and still count as standing out.
        const int difference = std::abs (onStroke.getRed() - body.getRed()) + std::abs (onStroke.getGreen() - body.getGreen())
                             + std::abs (onStroke.getBlue() - body.getBlue());
        EXPECT_GT (difference, 150) << scheme->name;
    }
}

TEST (ComboLooks, TextInTheFontAtHeight14OverTheWholeWidthOnlyWithoutAnArrow)
{
    NoArrowComboLookAndFeel noArrow;
    RoundedComboLookAndFeel rounded;
    const auto textLabel = [] (juce::LookAndFeel& look, juce::ComboBox& box) -> juce::Label*
    {
        // Setting the look makes the box create its text label through that look, and the resize
        // after it makes the look position the label. Both must happen before the label's bounds
        // mean anything.
        box.setLookAndFeel (&look);
        box.setSize (150, 24);
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    };

    juce::ComboBox plainBox, roundedBox;
    auto* plainText = textLabel (noArrow, plainBox);
    auto* roundedText = textLabel (rounded, roundedBox);
    ASSERT_NE (plainText, nullptr);
    ASSERT_NE (roundedText, nullptr);
    // Without an arrow the label fills the box less one pixel on each side: 150 - 2 = 148 by 24 -
    // 2 = 22. The rounded combo's label is 150 - 30 = 120 wide, which leaves the right end free
    // for the chevron.
    EXPECT_EQ (plainText->getBounds(), juce::Rectangle<int> (1, 1, 148, 22));
    EXPECT_EQ (roundedText->getBounds(), juce::Rectangle<int> (1, 1, 120, 22));
    for (auto* label : { plainText, roundedText })
    {
        EXPECT_EQ (label->getFont(), KV::uiFont (14.0f));
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f);
    }
    // Changing the look makes a box replace its label, so plainText and roundedText must not be
    // used from here on.
    plainBox.setLookAndFeel (nullptr);
    roundedBox.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ArrowLook, AFlatChevronPointsRightOnlyForTheGreaterThanSign)
{
    // 24 high: the chevron is 9 high and 4.95 wide around (12, 12); its tip on row 12.
    struct Case
    {
        const char* text;
        bool right;
    };
    // Only the exact text ">" turns the chevron to the right. An empty text and a word such as
    // "next" both fall to the left-pointing case.
    for (const auto& c : { Case { ">", true }, Case { "<", false }, Case { "", false }, Case { "next", false } })
    {
        ButtonLook<ArrowButtonLookAndFeel> arrow (KV::kLight, c.text);
        // The drawn colour is the "off" text colour whatever the state.
        arrow.button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
        // With the button toggled on and its "on" colour set to red, a look that followed the
        // state would draw a red chevron and fail the colour check below.
        arrow.button.setToggleState (true, juce::dontSendNotification);

        const auto chevron = arrow.text();
        // Columns 9 and 14 mirror each other about x = 12. Just above the tip's row, the column at
        // the tip is painted and the one at the open side is empty, so swapping the two tests the
        // opposite direction.
        const auto tipX = c.right ? 14 : 9, backX = c.right ? 9 : 14;
        EXPECT_GT (chevron.getPixelAt (tipX, 11).getAlpha(), 128) << c.text;
        EXPECT_EQ (chevron.getPixelAt (backX, 11).getAlpha(), 0) << c.text;
        EXPECT_TRUE (sameColour (chevron.getPixelAt (tipX, 11), KV::kLight.text)) << c.text;
        // The chevron spans about 9.5 to 14.5 across and 7.5 to 16.5 down, and its stroke widens
        // that to columns 8 to 15 and rows 6 to 17. Being centred on (12, 12), it has the same
        // bounds in both directions.
        EXPECT_EQ (paintedBounds (chevron, 1), juce::Rectangle<int> (8, 6, 8, 12)) << c.text;
    }
}

TEST (ArrowLook, SkinnedStylesDrawArtAndNoChevron)
{
    for (const auto* scheme : { &KV::kHardware, &KV::kMetallic })
        for (const char* art : { "", "mode_next_png" })
        {
            ButtonLook<ArrowButtonLookAndFeel> arrow (*scheme, ">");
            if (*art != 0)
                arrow.button.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, art);
            // A button's own art is used only in the metallic style. The hardware style draws its
            // usual arrow button even when the property names an art.
            const bool ownArt = *art != 0 && scheme == &KV::kMetallic;

            const auto expected = arrow.draw ([&] (juce::Graphics& g)
            {
                if (ownArt)
                    arrow.skin->drawButtonArt (g, arrow.button, *scheme, true, false);
                else
                    arrow.skin->drawArrowButton (g, arrow.button.getLocalBounds().toFloat(), true, true, false, true);
            });
            EXPECT_TRUE (samePixels (arrow.background (true), expected)) << scheme->name << " " << art;
            // The background already carries the arrow in these styles, so the text step must
            // paint nothing; a chevron here would be drawn over the art.
            EXPECT_EQ (paintedPixels (arrow.text(), 1), 0) << scheme->name << " " << art;
        }
}

TEST (ArrowLook, WithoutTheSkinEveryStyleDrawsTheFrameworkButtonAndTheChevron)
{
    for (const auto* scheme : kSchemes)
    {
        ButtonLook<ArrowButtonLookAndFeel> arrow (*scheme, "<", false);
        juce::LookAndFeel_V4 framework;
        // The framework's look draws the same button, so any colour it looks up through the button
        // still comes from the arrow look, and the two images can match pixel for pixel.
        const auto expected = arrow.draw ([&] (juce::Graphics& g)
                                          { framework.drawButtonBackground (g, arrow.button, scheme->control, false, false); });
        EXPECT_TRUE (samePixels (arrow.background(), expected)) << scheme->name;
        EXPECT_GT (paintedPixels (arrow.text()), 8) << scheme->name;
    }
}

//==============================================================================
TEST (GearLook, EightFlatToppedTeethAroundAnOpenHole)
{
    // 24 x 24: rim radius 8, valleys at 4.96, hole 2.72, around (12, 12).
    ButtonLook<GearButtonLookAndFeel> gear (KV::kLight, {});
    const auto glyph = gear.text();

    for (auto hole : { juce::Point<int> (11, 11), juce::Point<int> (12, 12), juce::Point<int> (11, 12) })
        EXPECT_EQ (glyph.getPixelAt (hole.x, hole.y).getAlpha(), 0) << "the hole at " << hole.toString();
    // The pixel's centre is about 3.5 from (12, 12), outside the hole's 2.72 and inside the
    // valleys' 4.96, so it is painted whichever way the teeth are turned.
    EXPECT_TRUE (paintedIn (glyph.getPixelAt (15, 11), KV::kLight.text)) << "between hole and valleys";
    EXPECT_TRUE (paintedIn (glyph.getPixelAt (18, 12), KV::kLight.text)) << "the tooth at 3 o'clock, clockwise from it";
    // Eight teeth lie 45 degrees apart, so the first gap is centred 22.5 degrees clockwise from 3
    // o'clock. This pixel is at about 28 degrees and 7.4 from the centre, beyond the valleys but
    // inside the rim.
    EXPECT_EQ (glyph.getPixelAt (18, 15).getAlpha(), 0) << "the gap after it";

    // Around a circle through the teeth: eight painted runs.
    int runs = 0;
    bool wasPainted = glyph.getPixelAt (12 + 7, 12).getAlpha() > 128;
    // Radius 7 lies between the valleys and the rim, so the circle crosses each tooth and each
    // gap. A half-degree step moves only about 0.06 of a pixel, so none is jumped over.
    for (int step = 1; step <= 720; ++step)
    {
        const auto theta = (float) step * 2.0f * pi / 720.0f;
        const bool painted = glyph.getPixelAt ((int) std::floor (12.0f + 7.0f * std::cos (theta)),
                                               (int) std::floor (12.0f + 7.0f * std::sin (theta))).getAlpha() > 128;
        // Only a change from clear to painted counts. The walk ends at the angle where wasPainted
        // was first read, so a tooth lying across the start is counted once, not twice.
        runs += painted && ! wasPainted ? 1 : 0;
        wasPainted = painted;
    }
    EXPECT_EQ (runs, 8);
}

TEST (GearLook, TheGlyphScalesWithTheSmallerSideAndVanishesWhenTooSmall)
{
    const auto glyph = GearButtonLookAndFeel::gearGlyph ({ 10.0f, 20.0f, 60.0f, 40.0f });
    // The rim radius is half the smaller side less 4: 40 / 2 - 4 = 16 around the centre (40, 40),
    // which gives the square from 24 to 56. A side of 24 gives 8, and a side of 8 gives 0, hence
    // the empty path below.
    EXPECT_TRUE (glyph.getBounds().toNearestInt() == juce::Rectangle<int> (24, 24, 32, 32)) << glyph.getBounds().toString();
    // Even-odd filling leaves the inner circle open whichever way round it is traced; non-zero
    // winding could fill the hole.
    EXPECT_FALSE (glyph.isUsingNonZeroWinding());
    EXPECT_TRUE (GearButtonLookAndFeel::gearGlyph ({ 8.0f, 8.0f }).isEmpty());
}

TEST (GearLook, EachStyleDrawsItsBackgroundAndGlyph)
{
    struct Case
    {
        const KV::ColourScheme& scheme;
        const char* art;
        bool ownArt;
    };
    // The same art name is set in all four styles to show that only the metallic one uses it. The
    // last case is metallic without a name, which falls back to the skin's plain key.
    const Case cases[] = {
        { KV::kLight, "settings_png", false },
        { KV::kDark, "settings_png", false },
        { KV::kHardware, "settings_png", false },
        { KV::kMetallic, "settings_png", true },
        { KV::kMetallic, "", false },
    };
    for (const auto& c : cases)
    {
        ButtonLook<GearButtonLookAndFeel> gear (c.scheme, {});
        if (*c.art != 0)
            gear.button.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, c.art);

        const auto expected = gear.draw ([&] (juce::Graphics& g)
        {
            const auto bounds = gear.button.getLocalBounds().toFloat();
            // The order matters: a metallic button with art is also not flat, so testing the style
            // first would expect a plain key there.
            if (c.ownArt)
                gear.skin->drawButtonArt (g, gear.button, c.scheme, false, true);
            else if (c.scheme.style != KV::Skin::Flat)
                gear.skin->drawButtonKey (g, bounds, c.scheme, false, true, true, false, juce::Colours::transparentBlack);
            else
                juce::LookAndFeel_V4().drawButtonBackground (g, gear.button, c.scheme.control, false, true);
        });
        EXPECT_TRUE (samePixels (gear.background (false, true), expected)) << c.scheme.name << " " << c.art;

        const auto glyph = gear.text();
        // The settings art already shows the gear, so no glyph may be added to it. Over a key or a
        // flat button the glyph is drawn, in the ink or the text colour by style.
        if (c.ownArt)
            EXPECT_EQ (paintedPixels (glyph, 1), 0) << c.scheme.name;
        else
            EXPECT_TRUE (paintedIn (glyph.getPixelAt (15, 11), c.scheme.style == KV::Skin::Flat ? c.scheme.text : c.scheme.ink))
                << c.scheme.name << " " << c.art;
    }
}

//==============================================================================
// Every look in every scheme on one sheet, written beside the test program for review.
TEST (ViewLooks, SheetOfEveryLookInEveryScheme)
{
    // Eleven columns hold five dials, three combo states and three buttons. Adding a control below
    // means raising this number, or it is painted past the sheet's right edge and never checked.
    constexpr int cell = 96, columns = 11;
    juce::Image sheet (juce::Image::RGB, cell * columns, cell * 4, true);
    juce::Graphics g (sheet);

    for (int row = 0; row < 4; ++row)
    {
        const auto& scheme = *kSchemes[row];
        ViewLooks looks (scheme);
        const auto area = [&] (int column) { return juce::Rectangle<int> (column * cell, row * cell, cell, cell); };
        g.setColour (scheme.background);
        g.fillRect (0, row * cell, sheet.getWidth(), cell);

        const auto paintInCell = [&] (juce::Component& control, juce::LookAndFeel& look, int column, juce::Rectangle<int> bounds)
        {
            control.setLookAndFeel (&look);
            control.setBounds (bounds);
            juce::Graphics::ScopedSaveState state (g);
            // setOrigin adds to the current origin, so the saved state above must be restored
            // after each control or the offsets would pile up. In row 1, column 2, the cell starts
            // at (192, 96) and an 80 x 80 dial is painted from (200, 104).
            g.setOrigin (area (column).withSizeKeepingCentre (bounds.getWidth(), bounds.getHeight()).getPosition());
            control.paintEntireComponent (g, false);
            // The one combo is painted with two looks in turn, and no control is left pointing to
            // a look after its cell is done.
            control.setLookAndFeel (nullptr);
        };

                const std::pair<DialProps, double> dials[] = {
            { { { KVDialProps::knobArt, 0 }, { KVDialProps::knobIsModeDial, true } }, 0.3 },
            { { { KVDialProps::knobArt, 1 }, { KVDialProps::live, 0.7 }, { KVDialProps::lo, 0.2 }, { KVDialProps::hi, 0.9 } }, 0.4 },
            { { { KVDialProps::compactKnobArt, true }, { KVDialProps::metallicKnobArt, "vol_png" }, { KVDialProps::metallicKnobShare, 0.82 } }, 0.6 },
            { { { KVDialProps::creamKnobArt, true }, { KVDialProps::metallicKnobArt, "depth_png" }, { KVDialProps::metallicKnobShare, 0.825 } }, 0.8 },
            { { { KVDialProps::live, 0.1 }, { KVDialProps::lo, 0.1 }, { KVDialProps::hi, 0.6 } }, 0.5 },
        };
        int column = 0;
        for (const auto& [props, value] : dials)
        {
            Dial dial (value, props);
            paintInCell (dial, looks.dials, column++, { 0, 0, 80, 80 });
        }

        juce::ComboBox combo;
        combo.addItem ("Resonator", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        paintInCell (combo, looks.noArrow, column++, { 0, 0, 90, 24 });
        paintInCell (combo, looks.rounded, column++, { 0, 0, 90, 24 });
        // The box stays disabled from here on, so the enabled cells have to be painted before
        // this.
        combo.setEnabled (false);
        paintInCell (combo, looks.rounded, column++, { 0, 0, 90, 24 });

        juce::TextButton previous ("<"), next (">"), gear;
        next.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "mode_next_png");
        gear.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "settings_png");
        paintInCell (previous, looks.arrows, column++, { 0, 0, 24, 24 });
        paintInCell (next, looks.arrows, column++, { 0, 0, 24, 24 });
        paintInCell (gear, looks.gear, column++, { 0, 0, 24, 24 });

        for (int c = 0; c < columns; ++c)
        {
            // The clipped image refers to the sheet's own pixels, so reading a cell copies nothing
            // and its coordinates start at 0.
            const auto clip = sheet.getClippedImage (area (c));
            int differing = 0;
            // The sheet is RGB and its pixels read back as opaque, so the background is made
            // opaque too before comparing. More than 100 of the cell's 9216 pixels must differ,
            // which even a 24 x 24 button, with 576, can reach.
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x)
                    differing += clip.getPixelAt (x, y) != scheme.background.withAlpha (1.0f) ? 1 : 0;
            EXPECT_GT (differing, 100) << scheme.name << " column " << c;
        }
    }

    const auto file = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getSiblingFile ("view_look_and_feels.png");
    // A juce::FileOutputStream writes at the end of an existing file, so without this a second run
    // would append its picture to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // An assertion rather than an expectation, so that the test stops here when the folder cannot
    // be written to instead of encoding into a stream that failed to open.
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
