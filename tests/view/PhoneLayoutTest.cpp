// The phone layouts: portrait at its design height and squeezed down to 674, landscape, the
// footer's caption-driven spacing, and the round trip through the desktop layout.

#include "EditorFixture.h"
#include "LayoutProbes.h"
#include "view/DialProperties.h"

namespace
{
    using R = juce::Rectangle<int>;
    using layouttest::expectPlaced;

    // One view built for one simulated device. The members are declared in the order they are
    // needed: the preview is in force before the view is constructed, and the view is destroyed
    // before the processor and the preview.
    struct PhoneView
    {
        PhoneView (KV::PreviewView device, int width, int height, int theme = 1)
            : preview (device)
        {
            // The theme is set before the view is built and sized, so the first layout already
            // uses it; the gear's width, for one, depends on it.
            fixture.processor.themeIndex = theme;
            view = std::make_unique<BlendComponent> (fixture.processor);
            view->setSize (width, height);
        }

        editortest::ScopedPreviewView preview;
        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<BlendComponent> view;
    };

    // The braces build the result in place, so the preview guard inside is neither copied nor
    // moved on its way to the test.
    PhoneView portrait (int height, int theme = 1) { return { KV::PreviewView::iPhonePortrait, 402, height, theme }; }
    PhoneView landscape (int theme = 1) { return { KV::PreviewView::iPhoneLandscape, 750, 381, theme }; }

    // The visibility of every component below the root, and the bounds of every visible one.
    struct WidgetState
    {
        // Kept as a pointer for identity, so two snapshots can be compared only while the same
        // view is alive.
        juce::Component* component;
        bool visible;
        R bounds;

        bool operator== (const WidgetState& other) const
        {
            // A hidden widget's bounds do not count, as a layout may leave it wherever it last
            // was.
            return component == other.component && visible == other.visible && (! visible || bounds == other.bounds);
        }
    };

    // Parents come before their children, in child order, so a widget's place in the list is
    // stable between snapshots unless the tree itself changes. Bounds are relative to the parent.
    void collect (juce::Component& parent, std::vector<WidgetState>& states)
    {
        for (auto* child : parent.getChildren())
        {
            states.push_back ({ child, child->isVisible(), child->getBounds() });
            collect (*child, states);
        }
    }

    std::vector<WidgetState> widgetStates (juce::Component& root)
    {
        std::vector<WidgetState> states;
        collect (root, states);
        return states;
    }

    void expectSameWidgets (const std::vector<WidgetState>& expected, const std::vector<WidgetState>& actual)
    {
        // Stops here on a different count, because the loop indexes both lists by the first one's
        // size.
        ASSERT_EQ (expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE (expected[i] == actual[i]) << "widget " << i << " (" << expected[i].component->getName() << "): visible "
                                                   << expected[i].visible << " -> " << actual[i].visible << ", "
                                                   << expected[i].bounds.toString() << " -> " << actual[i].bounds.toString();
    }
}

//==============================================================================
TEST (PhonePortrait, AtItsDesignHeightEveryPanelAndControlSitsInPlace)
{
    auto phone = portrait (758);
    auto& view = *phone.view;
    // The heights add up to the design height: 12 + 80 + 8 + 104 + 8 + 104 + 8 + 104 + 8 + 254 + 8
    // + 48 + 12 = 758.
    layouttest::expectPanels (view, { R (12, 12, 378, 80), R (12, 100, 378, 104), R (220, 324, 170, 104), R (12, 212, 257, 104),
                                      R (12, 324, 200, 104), R (277, 212, 113, 104), R (12, 436, 378, 254), R (12, 698, 378, 48) });
    EXPECT_TRUE (view.logoArea.isEmpty());
    EXPECT_FALSE (view.spiceLabel.isVisible());

    // The menu takes its own preferred width up to 192, the most the row can give. At 192 the next
    // arrow spans 244 to 268, which leaves 6 before the Spice dial at 274.
    const int menu = std::min (BlendComponent::modeComboWidth(), 192);
    // Widths that depend on the font are derived from the menu's width and the rest are fixed. The
    // preset bar stops at 324, so that it ends at 348, 6 short of the gear. A dial sits 5 in from
    // its wider caption: Low Cut at 37, its caption at 32.
    expectPlaced ({
        { "gear", &view.gearButton, R (354, 22, 24, 24) },
        { "preset bar", view.presetBar.get(), R (24, 22, std::min (menu + 104, 324), 24) },
        { "previous mode", &view.modePrevButton, R (24, 58, 24, 24) },
        { "mode menu", &view.modeCombo, R (50, 58, menu, 24) },
        { "next mode", &view.modeNextButton, R (52 + menu, 58, 24, 24) },
        { "Spice", &view.spiceDial, R (274, 52, 36, 36) },
        { "Random", &view.randomButton, R (316, 58, 62, 24) },
        { "Low Cut", &view.lowCutDial, R (37, 232, 62, 62) },
        { "Low Cut caption", &view.lowCutLabel, R (32, 294, 72, 16) },
        { "Tube", &view.tubeDial, R (109, 232, 62, 62) },
        { "High Cut", &view.highCutDial, R (181, 232, 62, 62) },
        { "Mix", &view.mixDial, R (302, 232, 62, 62) },
        { "Dynamics", &view.dynamicsDial, R (45, 344, 62, 62) },
        { "Release", &view.releaseDial, R (117, 344, 62, 62) },
        { "In meter", &view.inputMeter, R (232, 344, 18, 62) },
        { "Out meter", &view.outputMeter, R (274, 344, 18, 62) },
        { "In", &view.inLabel, R (222, 406, 38, 16) },
        { "Out", &view.outLabel, R (264, 406, 38, 16) },
        { "Vol", &view.volDial, R (330, 332, 32, 32) },
        { "Vol caption", &view.volLabel, R (314, 364, 64, 12) },
        { "Clip", &view.clipDial, R (330, 378, 32, 32) },
        { "Clip caption", &view.clipLabel, R (314, 410, 64, 12) },
        { "master On", &view.modsEnabledButton, R (22, 444, 38, 24) },
        { "next target", &view.modNextButton, R (316, 444, 24, 24) },
        { "modulator On", &view.modOnButton, R (342, 444, 38, 24) },
        { "shift left", &view.shiftLeftButton, R (22, 480, 24, 24) },
        { "Flip", &view.flipButton, R (80, 480, 56, 24) },
        { "Shape", &view.shapeButton, R (196, 480, 56, 24) },
        { "modulator Random", &view.modRandomButton, R (318, 480, 62, 24) },
        { "step editor", &view.stepSequencer, R (22, 516, 358, 120) },
        { "info bar", &view.infoBar, R (24, 703, 354, 38) },
    });
    EXPECT_EQ (view.presetBar->maxComboWidth, std::max (60, menu));
    // The footer starts 12 below the step editor, which ends at 516 + 120 = 636.
    EXPECT_EQ (view.smoothingDial.getY(), 648);
    EXPECT_EQ (view.smoothingDial.getRight(), 380);
    EXPECT_EQ (view.syncButton.getX(), 22);
    // A mode may leave a slot without a dial. Positions go by slot number and not by a count of
    // dials, so the third slot's dial is at 26 + 144 = 170 even if an earlier slot is empty.
    for (int slot = 0; slot < kNumDialSlots; ++slot)
        if (auto* row = view.currentModeDialSlots()[(size_t) slot].dial)
        {
            EXPECT_EQ (row->dial->getBounds(), R (26 + 72 * slot, 120, 62, 62)) << slot;
            EXPECT_EQ (row->label->getBounds(), R (21 + 72 * slot, 182, 72, 16)) << slot;
            EXPECT_EQ ((double) row->dial->getProperties()[KVDialProps::paintPad], 0.0);
        }
}

// Below 758 the spacings give way in their order until the page fits; above it the extra room
// stays empty below the info panel.
TEST (PhonePortrait, ALowerCanvasSqueezesTheSpacingsInTheirOrder)
{
    // The expected values for one canvas height. The second row, the footer and the step editor
    // are listed apart from their panels because they move or shrink by different amounts.
    struct Case
    {
        int height;
        R topBar;
        int secondRowY;
        R modeControls, modulator, stepEditor, info;
        int footerY;
    };
    // At 757 the top margin alone gives the missing pixel, 12 to 11. At 748 it has reached its
    // least, 8, and the rows and the bottom margin have begun to give. At 700 the top bar, the
    // info panel and the step editor are lower too. From 700 to 674 the step editor takes all 26,
    // going from 114 to 88, while the panels above it stay put.
    const Case cases[] = {
        { 778, { 12, 12, 378, 80 }, 58, { 12, 100, 378, 104 }, { 12, 436, 378, 254 }, { 22, 516, 358, 120 }, { 12, 698, 378, 48 }, 648 },
        { 757, { 12, 11, 378, 80 }, 57, { 12, 99, 378, 104 }, { 12, 435, 378, 254 }, { 22, 515, 358, 120 }, { 12, 697, 378, 48 }, 647 },
        { 748, { 12, 8, 378, 80 }, 54, { 12, 96, 378, 103 }, { 12, 429, 378, 254 }, { 22, 509, 358, 120 }, { 12, 691, 378, 48 }, 641 },
        { 700, { 12, 8, 378, 73 }, 49, { 12, 87, 378, 102 }, { 12, 411, 378, 235 }, { 22, 485, 358, 114 }, { 12, 652, 378, 40 }, 608 },
        { 674, { 12, 8, 378, 73 }, 49, { 12, 87, 378, 102 }, { 12, 411, 378, 209 }, { 22, 485, 358, 88 }, { 12, 626, 378, 40 }, 582 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        auto phone = portrait (c.height);
        auto& view = *phone.view;
        EXPECT_EQ (view.topBarArea, c.topBar);
        EXPECT_EQ (view.randomButton.getY(), c.secondRowY);
        EXPECT_EQ (view.modeControlsArea, c.modeControls);
        EXPECT_EQ (view.modulatorArea, c.modulator);
        EXPECT_EQ (view.stepSequencer.getBounds(), c.stepEditor);
        EXPECT_EQ (view.smoothingDial.getY(), c.footerY);
        EXPECT_EQ (view.infoArea, c.info);
        // However tight the page is, at least 8 stays free below the info panel; at 700 and 674 it
        // is exactly 8.
        EXPECT_LE (view.infoArea.getBottom(), c.height - 8);
    }
}

TEST (PhonePortrait, TheModeMenuKeepsItsRowAndThePresetMenuItsLeastWidth)
{
    for (int width : { 402, 300, 200 })
    {
        SCOPED_TRACE (width);
        // Built directly because portrait() fixes the width at 402.
        PhoneView phone (KV::PreviewView::iPhonePortrait, width, 758);
        auto& view = *phone.view;
        // The row holds Random, Spice and the gaps beside them, the arrows and the menu's gaps.
        const int rowLeft = width - 48 - 62 - 6 - 36 - 6 - 24 - 2;
        // The 26 is the next arrow and its gap. This allows 192 at width 402 and 90 at 300; at 200
        // the row leaves 16, less than the arrow needs, so the limit becomes 0 and not a negative
        // width.
        EXPECT_LE (view.modeCombo.getWidth(), std::max (rowLeft - 26, 0));
        // The preset menu does not follow the mode menu down to nothing, as it did in width at
        // 402.
        EXPECT_GE (view.presetBar->maxComboWidth, 60);
        EXPECT_LE (view.modeNextButton.getRight(), view.spiceDial.getX());
    }
}

//==============================================================================
TEST (PhoneLandscape, EveryPanelAndControlSitsInPlace)
{
    auto phone = landscape();
    auto& view = *phone.view;
    // Both columns fill the height from 60 to 369: the left with three rows of 99 and two gaps of
    // 6, the right with 253, a gap of 8 and 48. A change to one side has to keep the sum of 309.
    layouttest::expectPanels (view, { R (12, 12, 726, 40), R (12, 60, 360, 99), R (214, 270, 158, 99), R (12, 165, 244, 99),
                                      R (12, 270, 194, 99), R (264, 165, 108, 99), R (382, 60, 356, 253), R (382, 321, 356, 48) });
    EXPECT_TRUE (view.spiceLabel.isVisible());

    const int menu = BlendComponent::modeComboWidth();
    // The room is what lies between the next arrow's end at 76 + menu and the Spice caption at
    // 554. The preset bar is centred in it, at most 236 wide: with a menu of 200 the room is 278,
    // so the bar would start at 276 + 21 = 297.
    const int room = 478 - menu, presetWidth = std::min (room, 252) - 16;
    expectPlaced ({
        { "previous mode", &view.modePrevButton, R (24, 20, 24, 24) },
        { "mode menu", &view.modeCombo, R (50, 20, menu, 24) },
        { "preset bar", view.presetBar.get(), R (76 + menu + (room - presetWidth) / 2, 20, presetWidth, 24) },
        { "Spice caption", &view.spiceLabel, R (554, 20, 38, 24) },
        { "Spice", &view.spiceDial, R (596, 15, 34, 34) },
        { "Random", &view.randomButton, R (634, 20, 62, 24) },
        { "gear", &view.gearButton, R (702, 20, 24, 24) },
        { "Low Cut", &view.lowCutDial, R (37, 185, 57, 57) },
        { "High Cut caption", &view.highCutLabel, R (168, 242, 68, 16) },
        { "Mix", &view.mixDial, R (289, 185, 57, 57) },
        { "Dynamics", &view.dynamicsDial, R (46, 290, 57, 57) },
        { "Release", &view.releaseDial, R (114, 290, 57, 57) },
        { "In meter", &view.inputMeter, R (224, 290, 18, 57) },
        { "Out", &view.outLabel, R (254, 347, 38, 16) },
        { "Vol", &view.volDial, R (317, 278, 30, 30) },
        { "Vol caption", &view.volLabel, R (302, 308, 60, 12) },
        { "Clip", &view.clipDial, R (317, 321, 30, 30) },
        { "Clip caption", &view.clipLabel, R (302, 351, 60, 12) },
        { "modulator On", &view.modOnButton, R (690, 68, 38, 24) },
        { "shift left", &view.shiftLeftButton, R (392, 104, 24, 24) },
        { "step editor", &view.stepSequencer, R (392, 140, 336, 119) },
    });
    // The full bar of 236 less the same 104 that separates bar and menu width in portrait.
    EXPECT_EQ (view.presetBar->maxComboWidth, 132);
    // The footer again begins 12 below the step editor: 140 + 119 + 12.
    EXPECT_EQ (view.smoothingDial.getY(), 271);
    for (int slot = 0; slot < kNumDialSlots; ++slot)
        if (auto* row = view.currentModeDialSlots()[(size_t) slot].dial)
        {
            EXPECT_EQ (row->dial->getBounds(), R (27 + 68 * slot, 80, 57, 57)) << slot;
            EXPECT_EQ (row->label->getBounds(), R (22 + 68 * slot, 137, 68, 16)) << slot;
        }
}

TEST (PhoneLandscape, TheCreamGearIsWiderAndMovesRandomAndSpiceLeft)
{
    // The row is laid out from the right. The gear's right edge stays at 726 while its width goes
    // from 24 to 30, so all that stands left of it moves by 6, as Random does from 634 to 628.
    auto phone = landscape (2);
    auto& view = *phone.view;
    expectPlaced ({
        { "gear", &view.gearButton, R (696, 20, 30, 24) },
        { "Random", &view.randomButton, R (628, 20, 62, 24) },
        { "Spice", &view.spiceDial, R (590, 15, 34, 34) },
        { "Spice caption", &view.spiceLabel, R (548, 20, 38, 24) },
    });
}

//==============================================================================
// The footer: Sync, Bars and Div take T + 88 from the left, T at least 86; the dials share what
// Depth, Smoothing and their captions leave, up to the largest size, and fall back to 22.
TEST (PhoneFooter, TheDialsShareWhatTheCaptionsLeave)
{
    auto phone = portrait (758);
    auto& view = *phone.view;
    // A first run with plenty of room, to make the captions take their widths; these depend on the
    // font, so the expected positions are computed from them.
    view.layoutPhoneModFooter (0, 1000, 0, 32);
    const int bw = view.barsLabel.getWidth(), dw = view.divLabel.getWidth();
    const int pw = view.depthLabel.getWidth(), sw = view.smoothingLabel.getWidth();
    ASSERT_GE (bw + dw, 48) << "the real captions need no pad";
    // T is the two captions plus 38, and its least value of 86 corresponds to captions of 48
    // together.
    const int timing = std::max (86, bw + dw + 38);
    // All that is not a dial. The 108 holds the 88 that follows T, the 8 before the Depth caption
    // and 12 for the remaining gaps. A case's avail is then exactly what the two dials may share.
    const int fixed = pw + sw + timing + 108;

    struct Case
    {
        int avail, dial;
    };
    // Each dial gets half, kept between 22 and 32: 80 would give 40 and is capped, 50 gives 25,
    // and 43 gives 21, which is raised to 22.
    for (const auto& c : { Case { 80, 32 }, Case { 64, 32 }, Case { 50, 25 }, Case { 44, 22 }, Case { 43, 22 }, Case { 0, 22 } })
    {
        SCOPED_TRACE (c.avail);
        const int x = 10, right = x + fixed + c.avail, top = 100;
        EXPECT_EQ (view.layoutPhoneModFooter (x, right, top, 32), c.dial);
        EXPECT_EQ (view.smoothingDial.getBounds(), R (right - c.dial, top, c.dial, c.dial));
        // The button is centred on the dials: 4 below their top at size 32, level at 25, and 1
        // above it at 22.
        EXPECT_EQ (view.syncButton.getBounds(), R (x, top + (c.dial - 24) / 2, 56, 24));
        EXPECT_EQ (view.divCombo.getRight(), x + timing + 88);
        // Only when the dials use up the room exactly is the gap before the Depth caption its
        // nominal 8; a capped or raised size shifts the balance.
        if (c.dial == c.avail / 2)
        {
            EXPECT_EQ (view.depthLabel.getX() - view.divCombo.getRight(), 8);
        }
    }
}

TEST (PhoneFooter, ShortCaptionsPadTheDivCaptionRight)
{
    auto phone = portrait (758);
    auto& view = *phone.view;
    // The texts change without a notification, and the layout is run again below to measure them.
    view.barsLabel.setText ("B", juce::dontSendNotification);
    view.divLabel.setText ("D", juce::dontSendNotification);
    view.layoutPhoneModFooter (0, 400, 0, 32);
    const int bw = view.barsLabel.getWidth(), dw = view.divLabel.getWidth();
    // Makes sure that the font in use really gives captions short enough to need the pad.
    ASSERT_LT (bw + dw, 48);
    // The slack goes in front of the Div caption, so it ends at 148 whatever its width: captions
    // of 15 each would leave 18 spare and put it at 133.
    EXPECT_EQ (view.divLabel.getX(), 100 + 48 - dw);
    EXPECT_EQ (view.divCombo.getRight(), 86 + 88);
}

//==============================================================================
TEST (PhoneWidgets, CaptionsAndPaddingFollowTheLayoutThatRanLast)
{
    auto phone = landscape (2);
    auto& view = *phone.view;
    EXPECT_EQ (view.smoothingLabel.getText(), "Smooth");
    EXPECT_EQ (view.depthLabel.getBorderSize(), juce::BorderSize<int> (1));
    EXPECT_EQ (view.infoBar.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ ((double) view.mixDial.getProperties()[KVDialProps::paintPad], 0.0);

    // The desktop puts its own back, and places the cream logo; the phone takes the logo away.
    KV::setPreviewView (KV::PreviewView::Desktop);
    // The order of a switch is preview, layout class, size: the class is taken from the preview,
    // and the new size then lays the page out under it.
    view.applyLayoutClass();
    view.setSize (720, 572);
    EXPECT_EQ (view.smoothingLabel.getText(), "Smoothing");
    EXPECT_TRUE (view.spiceLabel.isVisible());
    EXPECT_EQ (view.infoBar.getMinimumHorizontalScale(), 0.0f);
    // The desktop paints its dials with a pad of 6 and the phone with none, so the property has to
    // be written by both layouts and not just by one.
    EXPECT_EQ ((double) view.mixDial.getProperties()[KVDialProps::paintPad], 6.0);
    EXPECT_FALSE (view.logoArea.isEmpty());

    KV::setPreviewView (KV::PreviewView::iPhonePortrait);
    view.applyLayoutClass();
    view.setSize (402, 758);
    EXPECT_TRUE (view.logoArea.isEmpty());
    EXPECT_FALSE (view.spiceLabel.isVisible());
    EXPECT_EQ (view.smoothingLabel.getText(), "Smooth");
}

// A simulated phone switched to the desktop and back shows every widget as it was, where it was.
TEST (PhoneWidgets, PhoneToDesktopToPhoneRestoresEveryWidget)
{
    // One page with spare room, one squeezed and one landscape, each in another theme, so the way
    // back is tried from different starting points.
    struct Case
    {
        KV::PreviewView device;
        int width, height, theme;
    };
    for (const auto& c : { Case { KV::PreviewView::iPhonePortrait, 402, 778, 3 }, Case { KV::PreviewView::iPhonePortrait, 402, 700, 2 },
                           Case { KV::PreviewView::iPhoneLandscape, 750, 381, 0 } })
    {
        SCOPED_TRACE (KV::previewViewName (c.device) + " " + juce::String (c.theme));
        PhoneView phone (c.device, c.width, c.height, c.theme);
        auto& view = *phone.view;
        // Taken before any switch and compared after the last one. The view is kept throughout,
        // which makes the component pointers comparable.
        const auto onThePhone = widgetStates (view);

        for (auto device : { KV::PreviewView::Desktop, KV::PreviewView::iPad, c.device })
        {
            KV::setPreviewView (device);
            view.applyLayoutClass();
            // Desktop and iPad share one size, and JUCE does not call resized() when the size is
            // unchanged, so on that step applyLayoutClass alone has to do the work. The last step
            // returns to the original device and size.
            view.setSize (device == c.device ? c.width : 720, device == c.device ? c.height : 572);
        }
        expectSameWidgets (onThePhone, widgetStates (view));
    }
}

TEST (PhoneWidgets, DesktopToPhoneToDesktopRestoresEveryWidget)
{
    editortest::ProcessorUnderTest fixture;
    fixture.processor.themeIndex = 2;
    BlendComponent view (fixture.processor);
    view.setSize (720, 572);
    // Taken before the phone preview below comes into force, so it records a view that has never
    // been laid out as a phone.
    const auto onTheDesktop = widgetStates (view);

    editortest::ScopedPreviewView phone (KV::PreviewView::iPhonePortrait);
    view.applyLayoutClass();
    view.setSize (402, 778);
    // The desktop is set by hand because the phone guard is still alive; waiting for it to end
    // would come after the comparison.
    KV::setPreviewView (KV::PreviewView::Desktop);
    view.applyLayoutClass();
    view.setSize (720, 572);
    expectSameWidgets (onTheDesktop, widgetStates (view));
}
