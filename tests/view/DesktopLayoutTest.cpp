// The desktop layout on the 720 x 572 canvas in each style, in a narrower, a wider and a lower
// view, the painting of the panels, titles and logo, the faceplate art under the controls, and the
// modulator footer's captions, on the desktop and on phones, clear of their neighbours. The
// view is the one the plug-in's editor builds, so its captions have the window's fonts.

#include "EditorFixture.h"
#include "LayoutProbes.h"
#include "view/DialProperties.h"

namespace
{
    using R = juce::Rectangle<int>;
    using layouttest::expectPlaced;

    enum Theme { light = 0, dark = 1, cream = 2, steel = 3 };

    struct DesktopView
    {
        explicit DesktopView (int theme)
        {
            fixture.processor.themeIndex = theme;
            editor = std::make_unique<KorvanePluginEditor> (fixture.processor);
        }

        BlendComponent& view() { return editor->blendComponent; }

        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<KorvanePluginEditor> editor;
    };

    int textWidth (juce::Label& caption)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (caption.getLookAndFeel().getLabelFont (caption), caption.getText(), 0.0f, 0.0f);
        return (int) std::ceil (line.getBoundingBox (0, -1, true).getWidth());
    }

    // Every visible child and its bounds, in child order.
    std::vector<std::pair<juce::Component*, R>> visibleChildren (juce::Component& view)
    {
        std::vector<std::pair<juce::Component*, R>> children;
        for (auto* child : view.getChildren())
            if (child->isVisible())
                children.push_back ({ child, child->getBounds() });
        return children;
    }

    float brightness (juce::Colour colour) { return colour.getBrightness(); }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

//==============================================================================
TEST (DesktopLayout, PanelsSitOnTheDesignCanvasInEveryStyle)
{
    for (int theme : { light, dark, cream, steel })
    {
        DesktopView desktop (theme);
        auto& view = desktop.view();
        SCOPED_TRACE (KV::schemeForThemeIndex (theme).name);
        ASSERT_EQ (view.getBounds(), R (0, 0, 720, 572));

        layouttest::expectPanels (view, { R (23, 14, 674, 48), R (23, 70, 466, 117), R (501, 70, 196, 117), R (23, 195, 306, 117),
                                          R (341, 195, 216, 117), R (569, 195, 128, 117), R (23, 320, 674, 200), R (23, 528, 674, 30) });

        expectPlaced ({
            { "Spice", &view.spiceDial, R (553, 20, 36, 36) },
            { "Spice caption", &view.spiceLabel, R (511, 26, 38, 24) },
            { "Vol", &view.volDial, R (631, 78, 36, 36) },
            { "Vol caption", &view.volLabel, R (617, 114, 64, 12) },
            { "Clip", &view.clipDial, R (631, 133, 36, 36) },
            { "step editor", &view.stepSequencer, R (33, 366, 654, 106) },
        });
        EXPECT_TRUE (view.spiceLabel.isVisible());
        const std::pair<juce::Slider*, int> knobs[] = { { &view.lowCutDial, 42 }, { &view.tubeDial, 132 }, { &view.highCutDial, 222 },
                                                        { &view.dynamicsDial, 360 }, { &view.releaseDial, 450 }, { &view.mixDial, 589 } };
        for (const auto& [dial, x] : knobs)
        {
            EXPECT_EQ (dial->getBounds(), R (x, 209, 87, 87));
            EXPECT_EQ ((double) dial->getProperties()[KVDialProps::paintPad], 6.0);
        }
        for (const auto& slot : view.currentModeDialSlots())
            if (slot.dial != nullptr)
            {
                EXPECT_EQ ((double) slot.dial->dial->getProperties()[KVDialProps::paintPad], 6.0);
            }
        EXPECT_EQ (view.smoothingLabel.getText(), "Smoothing");
    }
}

// The style adjustments: steel keys are larger than their slots, the cream gear wider, and the
// steel faceplate's meter wells and display window sit a little apart from the flat ones.
TEST (DesktopLayout, EachStyleNudgesItsKeysOntoItsArt)
{
    struct Case
    {
        int theme;
        R gear, random, previousMode, inMeter, outMeter, infoBar;
    };
    const Case cases[] = {
        { light, { 661, 26, 24, 24 }, { 593, 26, 62, 24 }, { 35, 26, 24, 24 }, { 517, 90, 18, 75 }, { 559, 90, 18, 75 }, { 35, 533, 650, 20 } },
        { dark, { 661, 26, 24, 24 }, { 593, 26, 62, 24 }, { 35, 26, 24, 24 }, { 517, 90, 18, 75 }, { 559, 90, 18, 75 }, { 35, 533, 650, 20 } },
        { cream, { 658, 26, 30, 24 }, { 593, 26, 62, 24 }, { 35, 26, 24, 24 }, { 517, 90, 18, 75 }, { 559, 90, 18, 75 }, { 35, 533, 650, 20 } },
        { steel, { 658, 24, 30, 29 }, { 591, 24, 66, 29 }, { 34, 24, 26, 29 }, { 516, 89, 20, 75 }, { 559, 88, 20, 75 }, { 29, 531, 656, 20 } },
    };
    for (const auto& c : cases)
    {
        DesktopView desktop (c.theme);
        auto& view = desktop.view();
        SCOPED_TRACE (KV::schemeForThemeIndex (c.theme).name);
        expectPlaced ({ { "gear", &view.gearButton, c.gear }, { "Random", &view.randomButton, c.random },
                        { "previous mode", &view.modePrevButton, c.previousMode }, { "In meter", &view.inputMeter, c.inMeter },
                        { "Out meter", &view.outputMeter, c.outMeter }, { "info bar", &view.infoBar, c.infoBar } });

        // The preset bar is centred between the next-mode arrow and the Spice caption.
        const int menu = BlendComponent::modeComboWidth();
        const int growth = c.theme == steel ? 1 : 0;
        const int room = 424 - menu, width = std::min (room, 252) + 6 * growth - 16;
        EXPECT_EQ (view.presetBar->getBounds(), R (87 + menu + (room - width) / 2, 26 - 2 * growth, width, 24 + 5 * growth));

        const bool printed = c.theme == steel;
        EXPECT_FLOAT_EQ (view.stepSequencer.labelX0, printed ? 17.9f : 0.0f);
        EXPECT_FLOAT_EQ (view.stepSequencer.labelPitch, printed ? 41.17f : 0.0f);
        EXPECT_FLOAT_EQ (view.stepSequencer.labelY, printed ? 95.0f : 0.0f);
    }
}

TEST (DesktopLayout, TheModulatorHeaderMakesRoomForTheTitleOrTheFaceplatesPrint)
{
    struct Case
    {
        int theme;
        R master, previous, menu, next, on, shiftLeft, flip, random;
    };
    const Case cases[] = {
        { cream, { 33, 328, 38, 22 }, { 163, 328, 24, 22 }, { 189, 328, 112, 22 }, { 303, 328, 24, 22 }, { 329, 328, 38, 22 },
          { 375, 328, 24, 22 }, { 433, 328, 56, 22 }, { 625, 328, 62, 22 } },
        { steel, { 29, 321, 43, 29 }, { 162, 322, 26, 29 }, { 189, 326, 112, 22 }, { 302, 322, 26, 29 }, { 328, 322, 40, 29 },
          { 374, 322, 26, 29 }, { 432, 324, 58, 26 }, { 624, 324, 64, 26 } },
    };
    for (const auto& c : cases)
    {
        DesktopView desktop (c.theme);
        auto& view = desktop.view();
        SCOPED_TRACE (KV::schemeForThemeIndex (c.theme).name);
        expectPlaced ({ { "master On", &view.modsEnabledButton, c.master }, { "previous target", &view.modPrevButton, c.previous },
                        { "target menu", &view.modSelectCombo, c.menu }, { "next target", &view.modNextButton, c.next },
                        { "modulator On", &view.modOnButton, c.on }, { "shift left", &view.shiftLeftButton, c.shiftLeft },
                        { "Flip", &view.flipButton, c.flip }, { "modulator Random", &view.modRandomButton, c.random } });
    }

    // Flat: the arrows start past the painted title.
    DesktopView flat (light);
    auto& view = flat.view();
    const int title = BlendComponent::modPanelTitleWidth();
    const int menu = title < 105 ? std::min (200 - title, 112) : 96;
    EXPECT_EQ (view.modsEnabledButton.getBounds(), R (33, 328, 38, 22));
    EXPECT_EQ (view.modPrevButton.getBounds(), R (33 + title + 54, 328, 24, 22));
    EXPECT_EQ (view.modSelectCombo.getBounds(), R (33 + title + 80, 328, menu, 22));
    EXPECT_EQ (view.shapeButton.getBounds(), R (33 + title + 54 + menu + 274, 328, 56, 22));
    EXPECT_EQ (view.modRandomButton.getBounds(), R (625, 328, 62, 22));
}

TEST (DesktopLayout, TheFlatFooterSitsAtFixedPlaces)
{
    DesktopView desktop (dark);
    auto& view = desktop.view();
    expectPlaced ({
        { "Sync", &view.syncButton, R (33, 486, 52, 22) },
        { "Bars caption", &view.barsLabel, R (89, 486, 40, 22) },
        { "Bars", &view.barsCombo, R (129, 486, 50, 22) },
        { "Div caption", &view.divLabel, R (183, 486, 40, 22) },
        { "Div", &view.divCombo, R (223, 486, 50, 22) },
        { "Depth", &view.depthDial, R (541, 482, 30, 30) },
        { "Smoothing", &view.smoothingDial, R (657, 482, 30, 30) },
    });
    // Depth and Smoothing's captions end 2 short of their dials, as wide as their text and border.
    for (auto [caption, dial] : { std::pair (&view.depthLabel, &view.depthDial), std::pair (&view.smoothingLabel, &view.smoothingDial) })
    {
        const int width = textWidth (*caption) + 10;
        EXPECT_EQ (caption->getBounds(), R (dial->getX() - 2 - width, 486, width, 22)) << caption->getText();
    }
    EXPECT_EQ (view.barsLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (view.depthLabel.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (view.depthLabel.getBorderSize(), juce::BorderSize<int> (1, 5, 1, 5));
    EXPECT_TRUE (view.logoArea.isEmpty());
}

// Over a faceplate the footer is built from the right: each caption as wide as its text, 3 clear of
// its control and of the scale printed around a dial, and 7 from the next control or its scale.
TEST (DesktopLayout, TheSkinnedFooterFollowsItsCaptionsFromTheRight)
{
    namespace D = DesignCoordinates;
    for (int theme : { cream, steel })
    {
        DesktopView desktop (theme);
        auto& view = desktop.view();
        SCOPED_TRACE (KV::schemeForThemeIndex (theme).name);
        const bool metal = theme == steel;
        const int dial = metal ? 30 : 36, centre = metal ? 494 : 497;
        const int scale = (int) D::wholePixels (D::smallDialScale ((float) dial, metal, D::footerDialSteelShare).reach() - (float) dial / 2);
        EXPECT_EQ (scale, 6);

        EXPECT_EQ (view.smoothingDial.getBounds(), R (687 - dial, centre - dial / 2, dial, dial));
        struct Row { juce::Component* control; juce::Label* caption; int overhang; };
        const Row rows[] = {
            { &view.smoothingDial, &view.smoothingLabel, scale }, { &view.depthDial, &view.depthLabel, scale },
            { &view.divCombo, &view.divLabel, 0 }, { &view.barsCombo, &view.barsLabel, 0 },
        };
        for (const auto& [control, caption, overhang] : rows)
        {
            EXPECT_EQ (caption->getBounds(), R (control->getX() - overhang - 3 - textWidth (*caption), centre - 11, textWidth (*caption), 22))
                << caption->getText();
            EXPECT_TRUE (caption->getBorderSize().getLeft() == 0 && caption->getBorderSize().getRight() == 0);
        }
        EXPECT_EQ (view.depthDial.getRight() + scale, view.smoothingLabel.getX() - 7);
        EXPECT_EQ (view.depthDial.getHeight(), dial);
        EXPECT_EQ (view.divCombo.getBounds(), R (view.depthLabel.getX() - 7 - 50, centre - 11, 50, 22));
        EXPECT_EQ (view.barsCombo.getRight(), view.divLabel.getX() - 7);
        EXPECT_EQ (view.syncButton.getBounds(), metal ? R (view.barsLabel.getX() - 7 - 58, centre - 13, 58, 26)
                                                      : R (view.barsLabel.getX() - 7 - 52, centre - 10, 52, 22));

        // The cream logo takes the room beside the step editor, left of Sync.
        EXPECT_EQ (view.logoArea, metal ? R() : R (35, 484, view.syncButton.getX() - 7 - 35, 21));
    }
}

namespace
{
    // Where a caption sets its text: as wide as the text measures, placed in the caption's bounds
    // less its border as its justification says, as high as its font.
    R textBox (juce::Label& caption)
    {
        const auto inner = caption.getBorderSize().subtractedFrom (caption.getBounds());
        const auto font = caption.getLookAndFeel().getLabelFont (caption);
        const int width = textWidth (caption), height = (int) std::ceil (font.getHeight());
        const auto justification = caption.getJustificationType();
        const int x = justification.testFlags (juce::Justification::right) ? inner.getRight() - width
                    : justification.testFlags (juce::Justification::horizontallyCentred) ? inner.getCentreX() - width / 2
                                                                                        : inner.getX();
        return { x, inner.getCentreY() - height / 2, width, height };
    }

    // What a footer control covers: a dial over a faceplate, also the scale printed around it.
    R footprint (juce::Component& control, const KV::ColourScheme& scheme)
    {
        namespace D = DesignCoordinates;
        if (dynamic_cast<juce::Slider*> (&control) == nullptr || ! KV::SkeuomorphicSkin::drawsFaceplate (scheme))
            return control.getBounds();
        const float reach = D::smallDialScale ((float) control.getWidth(), scheme.style == KV::Skin::Metallic, D::footerDialSteelShare).reach();
        return juce::Rectangle<float> (2 * reach, 2 * reach).withCentre (control.getBounds().toFloat().getCentre()).getSmallestIntegerContainer();
    }

    // Each shown caption of the footer has room for its whole text, and its text keeps at least 2
    // clear of every other shown control and caption text of the row.
    void expectFooterCaptionsClear (BlendComponent& view, const KV::ColourScheme& scheme)
    {
        const auto shown = [] (juce::Component& c) { return c.isVisible() && c.getWidth() > 0 && c.getHeight() > 0; };
        std::vector<juce::Label*> captions;
        for (auto* caption : { &view.barsLabel, &view.divLabel, &view.rateLabel, &view.depthLabel, &view.smoothingLabel })
            if (shown (*caption))
                captions.push_back (caption);
        std::vector<std::pair<juce::String, R>> neighbours;
        const std::pair<const char*, juce::Component*> controls[] = {
            { "Sync", &view.syncButton }, { "Bars menu", &view.barsCombo }, { "Div menu", &view.divCombo },
            { "Rate stepper", &view.rateStepper }, { "Depth dial", &view.depthDial }, { "Smoothing dial", &view.smoothingDial },
        };
        for (const auto& [name, control] : controls)
            if (shown (*control))
                neighbours.push_back ({ name, footprint (*control, scheme) });
        for (auto* caption : captions)
            neighbours.push_back ({ caption->getText() + " text", textBox (*caption) });

        for (auto* caption : captions)
        {
            const auto text = textBox (*caption);
            EXPECT_LE (text.getWidth(), caption->getBorderSize().subtractedFrom (caption->getBounds()).getWidth())
                << caption->getText() << " is squeezed";
            for (const auto& [name, bounds] : neighbours)
            {
                if (bounds == text)
                    continue; // itself
                EXPECT_FALSE (text.expanded (2, 0).intersects (bounds))
                    << caption->getText() << " at " << text.toString() << " touches " << name << " at " << bounds.toString();
            }
        }
    }
}

// "Depth" must not run into its dial's printed scale, nor "Smoothing" be squeezed between two dials,
// whether the modulator is synced (Bars and Div) or free (Rate), on the desktop and on phones.
TEST (ModulatorFooter, CaptionsKeepClearOfTheirNeighboursInEveryStyleAndLayout)
{
    for (auto device : { KV::PreviewView::Desktop, KV::PreviewView::iPhonePortrait, KV::PreviewView::iPhoneLandscape })
        for (int theme : { light, dark, cream, steel })
        {
            const editortest::ScopedPreviewView preview (device);
            DesktopView editor (theme);
            auto& view = editor.view();
            SCOPED_TRACE (KV::previewViewName (device) + ", " + KV::schemeForThemeIndex (theme).name);
            for (const bool synced : { true, false })
            {
                view.syncButton.setToggleState (synced, juce::sendNotificationSync);
                ASSERT_EQ (view.rateStepper.isVisible(), ! synced);
                expectFooterCaptionsClear (view, KV::schemeForThemeIndex (theme));
            }
        }
}

//==============================================================================
// A narrower view keeps the column at the left margin, a wider one centres it: everything moves as one.
TEST (DesktopLayout, ANarrowerOrWiderViewMovesTheWholeColumn)
{
    for (int theme : { light, steel })
    {
        DesktopView desktop (theme);
        auto& view = desktop.view();
        const auto atCanvas = visibleChildren (view);
        const auto panelsAtCanvas = view.sectionPanelsBounds();
        for (const auto& [width, dx] : { std::pair (690, -9), std::pair (640, -9), std::pair (800, 40) })
        {
            SCOPED_TRACE (width);
            view.setSize (width, 572);
            EXPECT_EQ (view.topBarArea, R (23 + dx, 14, 674, 48));
            EXPECT_EQ (view.infoArea, R (23 + dx, 528, 674, 30));
            EXPECT_EQ (view.sectionPanelsBounds(), panelsAtCanvas + juce::Point<int> (dx, 0));
            const auto moved = visibleChildren (view);
            ASSERT_EQ (moved.size(), atCanvas.size());
            for (size_t i = 0; i < moved.size(); ++i)
            {
                EXPECT_EQ (moved[i].first, atCanvas[i].first);
                EXPECT_EQ (moved[i].second, atCanvas[i].second + juce::Point<int> (dx, 0)) << "visible child " << i;
            }
        }
    }
}

// A lower view keeps every panel's size; the rows below the top bar move up by what is missing.
TEST (DesktopLayout, ALowerViewMovesTheRowsUpAndLetsThemOverlap)
{
    struct Case
    {
        int height, toneY, modulatorY, infoY;
    };
    for (const auto& c : { Case { 572, 195, 320, 528 }, Case { 540, 195, 320, 526 }, Case { 400, 195, 320, 386 }, Case { 100, 86, 86, 86 } })
    {
        SCOPED_TRACE (c.height);
        DesktopView desktop (steel);
        auto& view = desktop.view();
        view.setSize (720, c.height);
        EXPECT_EQ (view.topBarArea, R (23, 14, 674, 48));
        EXPECT_EQ (view.modeControlsArea, R (23, 70, 466, 117));
        EXPECT_EQ (view.toneArea, R (23, c.toneY, 306, 117));
        EXPECT_EQ (view.modulatorArea, R (23, c.modulatorY, 674, 200));
        EXPECT_EQ (view.infoArea, R (23, c.infoY, 674, 30));
        EXPECT_EQ (view.lowCutDial.getY(), c.toneY + 14);
        EXPECT_EQ (view.stepSequencer.getY(), c.modulatorY + 46);
        EXPECT_EQ (view.smoothingDial.getY(), c.modulatorY + 159);
        EXPECT_EQ (view.infoBar.getY(), c.infoY + 3);
        EXPECT_EQ (view.stepSequencer.labelY, 461.0f - (float) (c.modulatorY + 46));
    }
}

//==============================================================================
TEST (DesktopPainting, FlatPanelsCarryTheirTitlesAndTheOpenSettingsPageTakesTheirPlace)
{
    for (int theme : { light, dark })
    {
        DesktopView desktop (theme);
        auto& view = desktop.view();
        const auto& scheme = KV::schemeForThemeIndex (theme);
        SCOPED_TRACE (scheme.name);
        view.setSwapWidgetsVisible (false); // nothing in front of the panels

        // The title is set in the heading colour: some pixels of its box are nearly that colour.
        const auto hasHeadingInk = [&] (R box)
        {
            const auto image = view.createComponentSnapshot (box, true, 1.0f);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (near (image.getPixelAt (x, y), scheme.heading, 12))
                        return true;
            return false;
        };
        EXPECT_TRUE (hasHeadingInk ({ 33, 73, 100, 16 })) << "MODE CONTROLS";
        EXPECT_TRUE (hasHeadingInk ({ 351, 198, 150, 16 })) << "ENVELOPE FOLLOWER";
        EXPECT_TRUE (hasHeadingInk ({ 79, 331, 80, 16 })) << "MODULATOR, right of the master switch";
        EXPECT_FALSE (hasHeadingInk ({ 33, 16, 400, 9 })) << "the top bar has no title";
        EXPECT_EQ (editortest::pixelAt (view, 300, 150), scheme.panel);

        view.setSwapWidgetsVisible (true);
        view.setSettingsViewOpen (true);
        view.settingsView->setVisible (false); // to see what the view paints beneath the page
        EXPECT_EQ (editortest::pixelAt (view, 300, 150), scheme.background);
        EXPECT_EQ (editortest::pixelAt (view, 300, 20), scheme.panel);
        EXPECT_EQ (editortest::pixelAt (view, 300, 540), scheme.panel);
    }
}

TEST (DesktopPainting, OnlyTheCreamStyleDrawsTheLogoWhereTheFooterLeavesRoom)
{
    DesktopView desktop (cream);
    auto& view = desktop.view();
    ASSERT_FALSE (view.logoArea.isEmpty());
    view.setSwapWidgetsVisible (false);
    const auto withLogo = view.createComponentSnapshot (view.logoArea, true, 1.0f);

    // The same view painted with an empty logo area: the logo's pixels are gone.
    const auto area = view.logoArea;
    view.logoArea = {};
    const auto withoutLogo = view.createComponentSnapshot (area, true, 1.0f);
    int differing = 0;
    for (int y = 0; y < withLogo.getHeight(); ++y)
        for (int x = 0; x < withLogo.getWidth(); ++x)
            differing += withLogo.getPixelAt (x, y) != withoutLogo.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, withLogo.getWidth() * withLogo.getHeight() / 10);

    for (int theme : { light, steel })
    {
        DesktopView other (theme);
        EXPECT_TRUE (other.view().logoArea.isEmpty()) << KV::schemeForThemeIndex (theme).name;
    }
}

//==============================================================================
// The steel faceplate prints a dark socket under every knob and small dial: each must lie where the
// layout put its dial (shifted by the dial's socket offset), also Depth and Smoothing, which move
// with the width of their captions.
TEST (DesktopArt, EverySteelSocketLiesUnderItsDial)
{
    DesktopView desktop (steel);
    auto& view = desktop.view();
    juce::Image plate (juce::Image::RGB, 720, 572, true);
    {
        juce::Graphics g (plate);
        view.sharedSkin->drawFaceplate (g, { 0.0f, 0.0f, 720.0f, 572.0f }, KV::kMetallic);
    }

    struct Socket
    {
        juce::Slider* dial;
        float radius; // of the printed socket
    };
    namespace D = DesignCoordinates;
    const float knobSocket = D::knobRingRadius * D::steelKnobShare + 1.5f;
    std::vector<Socket> sockets { { &view.lowCutDial, knobSocket }, { &view.tubeDial, knobSocket }, { &view.highCutDial, knobSocket },
                                  { &view.dynamicsDial, knobSocket }, { &view.releaseDial, knobSocket }, { &view.mixDial, knobSocket } };
    for (auto* dial : { &view.spiceDial, &view.volDial, &view.clipDial, &view.depthDial, &view.smoothingDial })
        sockets.push_back ({ dial, (float) dial->getWidth() / 2 * (float) (double) dial->getProperties()[KVDialProps::metallicKnobShare] + 1.2f });
    for (const auto& slot : view.currentModeDialSlots())
        if (slot.dial != nullptr)
            sockets.push_back ({ slot.dial->dial, knobSocket });
    ASSERT_GE (sockets.size(), 13u);

    for (const auto& socket : sockets)
    {
        const auto& properties = socket.dial->getProperties();
        const auto centre = socket.dial->getBounds().toFloat().getCentre()
                          + juce::Point<float> ((float) (double) properties.getWithDefault (KVDialProps::socketDx, 0.0),
                                                (float) (double) properties.getWithDefault (KVDialProps::socketDy, 0.0));
        // The dark pixels within the socket's radius of where it should be: nearly all of them,
        // centred there.
        int inside = 0, darkCount = 0;
        juce::Point<float> darkSum;
        for (int y = (int) (centre.y - socket.radius); y <= (int) (centre.y + socket.radius); ++y)
            for (int x = (int) (centre.x - socket.radius); x <= (int) (centre.x + socket.radius); ++x)
            {
                const juce::Point<float> pixelCentre ((float) x + 0.5f, (float) y + 0.5f);
                if (pixelCentre.getDistanceFrom (centre) > socket.radius - 0.5f)
                    continue;
                ++inside;
                if (brightness (plate.getPixelAt (x, y)) < 0.45f)
                {
                    ++darkCount;
                    darkSum += pixelCentre;
                }
            }
        SCOPED_TRACE (socket.dial->getBounds().toString());
        EXPECT_GT (darkCount, inside * 95 / 100);
        ASSERT_GT (darkCount, 0);
        EXPECT_LT ((darkSum / (float) darkCount).getDistanceFrom (centre), 0.75f);
    }
}
