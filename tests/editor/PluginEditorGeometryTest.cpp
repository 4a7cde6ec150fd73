/*
 * Checks the sizes, scales and offsets of the editor's canvas, first on plain CanvasGeometry
 * values, then on live editors. A geometry combines a layout class, a screen profile and a flag
 * that is true for the standalone; from these come a canvas, an opening size and size limits, and
 * fitCanvas or screenPlacement turns an area into a transform. The live tests read the same
 * numbers back from bounds, transforms and the constrainer. They set the preview view before
 * building the editor, and pump messages after a click before looking at the result.
 */
#include "EditorFixture.h"

#include <cmath>
#include <limits>

using Geometry = KorvanePluginEditor::CanvasGeometry;
using editortest::ProcessorUnderTest;
using editortest::ScopedPreviewView;

namespace
{
    // One simulated device and the outer size its standalone window should have. The height
    // includes 66 pixels above the canvas, 36 of bar and 30 of tabs, so the 572 unit desktop
    // canvas gives 638.
    struct DeviceCase
    {
        KV::PreviewView view;
        int width, height;
    };

    // The standalone opens at the size that shows the canvas at one pixel per unit, plus its bar and tabs.
    const DeviceCase standaloneSizes[] = {
        { KV::PreviewView::Desktop, 720, 638 },
        { KV::PreviewView::iPad, 865, 638 },
        { KV::PreviewView::iPhonePortrait, 402, 844 },
        { KV::PreviewView::iPhoneLandscape, 750, 447 },
    };
}

TEST (EditorGeometry, StandaloneOpenSizeFollowsTheSimulatedDevice)
{
    for (const auto& c : standaloneSizes)
    {
        SCOPED_TRACE (KV::previewViewName (c.view));
        const Geometry geometry { KV::layoutClassOf (c.view), KV::defaultProfileOf (c.view), true };
        EXPECT_EQ (geometry.standaloneOpenSize(), juce::Rectangle<int> (c.width, c.height));
    }
}

TEST (EditorGeometry, CanvasesOfEachLayoutClass)
{
    const Geometry desktop { KV::kDesktopLayout, {}, false };
    EXPECT_EQ (desktop.panelCanvas(), juce::Rectangle<int> (720, 572));
    EXPECT_EQ (desktop.panelCanvasFor ({ 402, 900 }), juce::Rectangle<int> (720, 572));
    EXPECT_FLOAT_EQ (desktop.previewOpenScale(), 1.0f);

    const Geometry phone { KV::kPhoneLayout, KV::defaultProfileOf (KV::PreviewView::iPhonePortrait), false };
    EXPECT_EQ (phone.panelCanvas(), juce::Rectangle<int> (402, 778));
    struct AreaCase { juce::Rectangle<int> area, canvas; };
    // A portrait area keeps the width at 402 and takes a height in proportion, held between 674
    // and 778: 600 is raised to 674 and 900 is cut to 778. An area wider than high gets the
    // landscape canvas. A width of 0 has no proportion to work from, so the result is the same as
    // panelCanvas().
    for (const auto& c : { AreaCase { { 800, 400 }, { 750, 381 } },  // landscape
                           AreaCase { { 402, 700 }, { 402, 700 } },  // portrait, proportional height
                           AreaCase { { 402, 600 }, { 402, 674 } },  // clamped low
                           AreaCase { { 402, 900 }, { 402, 778 } },  // clamped high
                           AreaCase { { 0, 900 }, { 402, 778 } } })  // no area: the class canvas
        EXPECT_EQ (phone.panelCanvasFor (c.area), c.canvas) << c.area.toString();

    const Geometry landscape { KV::kPhoneLayout, KV::defaultProfileOf (KV::PreviewView::iPhoneLandscape), false };
    EXPECT_EQ (landscape.panelCanvas(), juce::Rectangle<int> (750, 381));
    EXPECT_EQ (landscape.screenCanvas(), juce::Rectangle<int> (750, 381));
}

TEST (EditorGeometry, CanvasIsScaledUniformlyAndCentred)
{
    const juce::Rectangle<int> canvas { 720, 572 };
    struct Case { juce::Rectangle<int> window; float scale, x, y; };
    // The scale is the smaller of the two window to canvas ratios, so the whole canvas fits, and
    // the space left over is halved. For 576 x 600 the ratios are 0.8 and about 1.05; at 0.8 the
    // canvas is 457.6 high, 142.4 is left, and half of it, 71.2, becomes the whole pixel 71.
    for (const auto& c : { Case { { 720, 572 }, 1.0f, 0, 0 },
                           Case { { 1440, 1144 }, 2.0f, 0, 0 },      // drawn at scale 2 from the top left
                           Case { { 1600, 572 }, 1.0f, 440, 0 },     // wider than the aspect: equal side margins
                           Case { { 576, 600 }, 0.8f, 0, 71 } })
    {
        const auto t = Geometry::fitCanvas (canvas, c.window);
        EXPECT_FLOAT_EQ (t.mat00, c.scale) << c.window.toString();
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_FLOAT_EQ (t.mat02, c.x);
        EXPECT_FLOAT_EQ (t.mat12, c.y);
    }
}

TEST (EditorGeometry, PluginWindowOpensAtTheCanvasWithItsLimitsAndAspect)
{
    ProcessorUnderTest fixture;
    KorvanePluginEditor editor (fixture.processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (720, 572));
    EXPECT_EQ (editor.blendComponent.getBounds(), juce::Rectangle<int> (720, 572));

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.8 and 2.5 times the opening size in whole pixels: 572 x 0.8 is 457.6 and
    // gives 457.
    EXPECT_EQ (constrainer->getMinimumWidth(), 576);
    EXPECT_EQ (constrainer->getMinimumHeight(), 457);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1800);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1430);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 720.0 / 572.0);

    // What a host asks for is kept within the limits and at the aspect.
    for (const auto& asked : { juce::Rectangle<int> (100, 100), juce::Rectangle<int> (5000, 3000), juce::Rectangle<int> (1000, 1000) })
    {
        auto bounds = asked;
        // The four flags name the edges being dragged: top, left, bottom, right. This imitates a
        // pull on the lower right corner. checkBounds changes its first argument, hence the copy,
        // and whole pixels shift the ratio a little, hence the tolerance of 0.01.
        constrainer->checkBounds (bounds, editor.getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 576) << asked.toString();
        EXPECT_LE (bounds.getWidth(), 1800) << asked.toString();
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 720.0 / 572.0, 0.01) << asked.toString();
    }

    // A larger window changes only the transform. The view's own bounds stay 720 x 572 and
    // trackLabel keeps its canvas coordinates, ending at 712, 8 units short of the right edge.
    editor.setSize (1440, 1144);
    const auto t = editor.blendComponent.getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 2.0f);
    EXPECT_FLOAT_EQ (t.mat02, 0.0f);
    EXPECT_EQ (editor.blendComponent.getBounds(), juce::Rectangle<int> (720, 572));
    EXPECT_EQ (editor.trackLabel.getBounds(), juce::Rectangle<int> (492, 0, 220, 14));
}

TEST (EditorGeometry, StandaloneWindowFollowsTheViewButton)
{
    ProcessorUnderTest fixture (true);
    // Must come before the editor, which takes its opening size from the view in force when it is
    // built.
    ScopedPreviewView desktop (KV::PreviewView::Desktop);
    KorvanePluginEditor editor (fixture.processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (720, 638));
    EXPECT_EQ (editor.viewButton.getButtonText(), "Desktop");
    EXPECT_EQ (editor.tabs.getBounds(), juce::Rectangle<int> (0, 36, 720, 602));
    EXPECT_EQ (editor.playButton.getBounds(), juce::Rectangle<int> (8, 4, 70, 28));

    // Desktop, iPad, iPhone landscape, iPhone portrait, and back to Desktop.
    const DeviceCase sequence[] = { { KV::PreviewView::iPad, 865, 638 }, { KV::PreviewView::iPhoneLandscape, 750, 447 },
                                    { KV::PreviewView::iPhonePortrait, 402, 844 }, { KV::PreviewView::Desktop, 720, 638 } };
    for (const auto& step : sequence)
    {
        // triggerClick only posts the click, so nothing has changed until the messages are pumped.
        editor.viewButton.triggerClick();
        editortest::pumpMessages();
        SCOPED_TRACE (KV::previewViewName (step.view));
        EXPECT_EQ (KV::previewView(), step.view);
        EXPECT_EQ (editor.viewButton.getButtonText(), KV::previewViewName (step.view));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (step.width, step.height));
        // The limits move with the view and are cut to whole pixels: 865 x 0.75 is 648.75 and
        // gives 648, and 447 x 2.5 is 1117.5 and gives 1117.
        EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), (int) (step.width * 0.75));
        EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), (int) (step.height * 2.5));
    }
}

TEST (EditorGeometry, ScreenFrameShowsTheCanvasAtOnePixelPerUnitWhenOpened)
{
    ProcessorUnderTest fixture (true);
    ScopedPreviewView portrait (KV::PreviewView::iPhonePortrait);
    KorvanePluginEditor editor (fixture.processor);
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (402, 844));
    EXPECT_EQ (editor.blendComponent.getBounds(), juce::Rectangle<int> (402, 778));
    const auto t = editor.blendComponent.getTransform();
    // 844 less the 66 pixels of bar and tabs is 778, the canvas height, so the scale is 1 with no
    // margins. The tolerances allow for float rounding in the placement.
    EXPECT_NEAR (t.mat00, 1.0f, 1.0e-5f);
    EXPECT_NEAR (t.mat02, 0.0f, 1.0e-4f);
    EXPECT_NEAR (t.mat12, 0.0f, 1.0e-4f);
}

// Screens of extreme proportions or sizes (any the environment can name) open a window no longer
// than a display shows, and a "Blend" tab too thin to hold the screen leaves the view as it was.
TEST (EditorGeometry, ExtremeScreensStayWithinWhatADisplayShows)
{
    constexpr int most = std::numeric_limits<int>::max();
    struct Case { int layoutClass; KV::ScreenProfile profile; juce::Rectangle<int> open; };
    // In the first three cases the short side keeps its canvas size and the long side stops at
    // 32767, before 66 is added to the height. The square phone opens at 674 x 674, 674 being the
    // lowest portrait canvas height. The last profile has an inset as large as its sides and falls
    // back to the 720 x 572 canvas.
    for (const auto& c : { Case { KV::kPhoneLayout, { 1, most, 0, 0, 0, 0 }, { 402, 32767 + 66 } },
                           Case { KV::kPhoneLayout, { most, 1, 0, 0, 0, 0 }, { 32767, 381 + 66 } },
                           Case { KV::kTabletLayout, { most, 100, 24, 0, 20, 0 }, { 32767, 572 + 66 } },
                           Case { KV::kPhoneLayout, { most, most, 0, 62, 21, 62 }, { 674, 674 + 66 } },
                           Case { KV::kTabletLayout, { most, most, most, 0, 0, 0 }, { 720, 572 + 66 } } })
    {
        const Geometry geometry { c.layoutClass, c.profile, true };
        SCOPED_TRACE (juce::String (c.profile.width) + " x " + juce::String (c.profile.height));
        EXPECT_EQ (geometry.standaloneOpenSize(), c.open);
        const auto limits = geometry.standaloneSizeLimits();
        EXPECT_EQ (limits.smallest, juce::Rectangle<int> ((int) (c.open.getWidth() * 0.75), (int) (c.open.getHeight() * 0.75)));
        EXPECT_EQ (limits.largest, juce::Rectangle<int> ((int) (c.open.getWidth() * 2.5), (int) (c.open.getHeight() * 2.5)));

        // The area is the open window without its bar and tabs. A very thin screen may have no
        // placement, so both answers pass; a placement that does exist needs a positive scale and
        // finite offsets.
        const auto placement = geometry.screenPlacement (c.open.withTrimmedTop (66));
        if (placement)
        {
            EXPECT_GT (placement->transform.mat00, 0.0f);
            EXPECT_TRUE (std::isfinite (placement->transform.mat02) && std::isfinite (placement->transform.mat12));
        }
    }

    // A screen one point wide shown in an ordinary tab is a line: the view keeps its place.
    const Geometry needle { KV::kPhoneLayout, { 1, most, 0, 0, 0, 0 }, true };
    // Fitted to a height of 778, this screen would be about 0.0000004 pixels wide, which gives no
    // usable scale. The empty optional says so, and an empty area gets the same answer.
    EXPECT_FALSE (needle.screenPlacement ({ 402, 778 }).has_value());
    EXPECT_FALSE (needle.screenPlacement ({}).has_value());
    // A tall portrait screen takes the tallest portrait canvas.
    EXPECT_EQ (needle.panelCanvasFor ({ 1, most }), juce::Rectangle<int> (402, 778));
}
