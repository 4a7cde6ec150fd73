/*
 * Checks the step editor in two ways: by calling its mouse handlers directly and recording what it
 * reports, and by taking snapshots and counting pixels. In the fixture tests a press, drag or
 * double click goes to the editor, onStepChanged appends to edits, and the test compares that list
 * with the exact steps and values expected. Silent setters prepare the steps without adding to the
 * list. The look tests build their own editor, place it on a backdrop where the scheme matters,
 * and search small areas of the image for the marking colour.
 */
#include "PanelTestTools.h"

#include "widgets/LayoutClass.h"
#include "widgets/StepSequencerComponent.h"

#include <optional>

using paneltest::mouseAt;

namespace
{
    struct Edit
    {
        int step;
        float value;
        // Exact float comparison is intended: a stored value has to be the very float that the
        // literal gives, such as 0.98f, not merely something close.
        bool operator== (const Edit& o) const { return step == o.step && value == o.value; }
    };

    // Has to live in Edit's own namespace, where argument-dependent lookup lets the test framework
    // find it when it prints a failed comparison.
    std::ostream& operator<< (std::ostream& out, const Edit& e) { return out << "(" << e.step << ", " << e.value << ")"; }

    // The view's desktop size: boxes 35 wide at x = 2 + 41 i, 88 high from y = 2, centre line at 46.
    struct StepEditorTest : ::testing::Test
    {
        StepSequencerComponent editor;
        std::vector<Edit> edits;

        StepEditorTest()
        {
            editor.setBounds (0, 0, 654, 106);
            // Only changes reported through the callback reach edits, so an empty list means that
            // the editor told its owner nothing.
            editor.onStepChanged = [this] (int step, float value) { edits.push_back ({ step, value }); };
        }

        void press (int x, int y) { editor.mouseDown (mouseAt (editor, juce::Point<int> (x, y).toFloat())); }
        // from is the place where the button went down; it travels in the event beside the current
        // position and does not press by itself, so a test calls press first.
        void dragTo (int x, int y, juce::Point<int> from)
        {
            editor.mouseDrag (mouseAt (editor, juce::Point<int> (x, y).toFloat(), from.toFloat()));
        }
        void doubleClick (int x, int y) { editor.mouseDoubleClick (mouseAt (editor, juce::Point<int> (x, y).toFloat(), juce::Point<int> (x, y).toFloat(), 2)); }
    };

    // Switches the view setting for one scope. The end of the scope selects Desktop outright
    // instead of an earlier value, so it fits only code that runs with Desktop selected.
    struct ScopedPhone
    {
        ScopedPhone() { KV::setPreviewView (KV::PreviewView::iPhonePortrait); }
        ~ScopedPhone() { KV::setPreviewView (KV::PreviewView::Desktop); }
    };
}

TEST_F (StepEditorTest, APressStoresTheValueUnderThePointerInWholeHundredths)
{
    struct Case { int x, y; std::optional<Edit> stored; };
    // A value is the distance above the centre line divided by half the box height, 44. At y = 3
    // that is (46 - 3) / 44 = 0.977, stored as 0.98. Box 0 covers x = 2 to 36, since 2 + 35 = 37
    // already belongs to the gap, and box 1 starts at 43.
    const Case cases[] = {
        { 2, 2, Edit { 0, 1.0f } },           // left edge of the first box, its top
        { 36, 90, Edit { 0, -1.0f } },        // right end of the first box, its bottom
        { 20, 46, std::nullopt },             // the centre line stores 0, which the step already holds
        { 43, 24, Edit { 1, 0.5f } },
        { 617, 3, Edit { 15, 0.98f } },       // one pixel inside the top of the last box
        { 100, -50, Edit { 2, 1.0f } },       // above a box: clamped to the top
        { 100, 300, Edit { 2, -1.0f } },      // below a box: clamped to the bottom
        { 37, 20, std::nullopt },             // the gap after the first box
        { 42, 20, std::nullopt },             // the gap's last pixel
        { 1, 20, std::nullopt },              // left of the first box
        { 652, 20, std::nullopt },            // right of the last box
        { -30, 20, std::nullopt },
    };
    for (const auto& c : cases)
    {
        // A press that yields the value a step already holds reports nothing, so a value left by
        // the previous case could hide an edit. Starting from 0 makes the outcome depend on this
        // case alone.
        for (int s = 0; s < StepSequencerComponent::kNumSteps; ++s)
            editor.setStepValueSilent (s, 0.0f);
        edits.clear();
        press (c.x, c.y);
        if (c.stored)
        {
            EXPECT_EQ (edits, (std::vector<Edit> { *c.stored })) << c.x << "," << c.y;
            EXPECT_EQ (editor.getStepValue (c.stored->step), c.stored->value) << c.x << "," << c.y;
        }
        else
        {
            EXPECT_TRUE (edits.empty()) << c.x << "," << c.y;
        }
    }
}

TEST_F (StepEditorTest, HeightsBetweenTwoHundredthsRoundAwayFromZero)
{
    // Boxes 80 high: the centre line at 42 and 40 pixels per unit, so an odd number of pixels
    // from the centre lies exactly between two hundredths.
    editor.setBounds (0, 0, 654, 98);
    struct Case { int y; float stored; };
    // At y = 39 the pointer is 3 pixels above the centre: 3 / 40 = 0.075, or 7.5 hundredths, which
    // becomes 0.08. Its mirror at y = 45 must give -0.08, which rounding halves upwards would turn
    // into -0.07.
    for (const auto c : { Case { 41, 0.03f }, Case { 43, -0.03f }, Case { 39, 0.08f }, Case { 45, -0.08f }, Case { 3, 0.98f } })
    {
        edits.clear();
        // 0.5 is none of the expected results, so each press counts as a change and is reported.
        editor.setStepValueSilent (4, 0.5f);
        press (2 + 4 * 41 + 10, c.y);
        EXPECT_EQ (edits, (std::vector<Edit> { { 4, c.stored } })) << c.y;
    }
}

TEST_F (StepEditorTest, DraggingPaintsAcrossTheStepsItPasses)
{
    // The box under the current pointer decides which step is painted, not the box where the drag
    // began. Boxes 1, 2 and 3 start at x = 43, 84 and 125, so x = 50, 90 and 140 fall inside them.
    const juce::Point<int> start (10, 2);
    press (start.x, start.y);
    dragTo (12, 2, start);             // same value again: nothing
    dragTo (40, 24, start);            // the gap: nothing
    dragTo (50, 24, start);            // step 1
    dragTo (60, 24, start);            // step 1 again at the same value: nothing
    dragTo (90, 90, start);            // step 2
    dragTo (140, 46, start);           // step 3 at the centre: it holds 0 already
    EXPECT_EQ (edits, (std::vector<Edit> { { 0, 1.0f }, { 1, 0.5f }, { 2, -1.0f } }));
}

TEST_F (StepEditorTest, DoubleClickResetsOnlyAStepThatIsNotZero)
{
    editor.setStepValueSilent (3, 0.4f);
    doubleClick (2 + 3 * 41 + 5, 30);
    // Step 5 still holds its initial 0, so resetting it changes nothing and adds no edit.
    doubleClick (2 + 5 * 41 + 5, 30);
    doubleClick (38, 30); // a gap
    EXPECT_EQ (edits, (std::vector<Edit> { { 3, 0.0f } }));
    EXPECT_EQ (editor.getStepValue (3), 0.0f);
}

TEST_F (StepEditorTest, TooSmallToHaveBoxesTheMouseEditsNothing)
{
    struct Case { int w, h; bool edits; };
    // Sixteen boxes need 4 pixels of margin and 15 gaps of 6, which is 94: that width leaves
    // nothing for the boxes, and 95 leaves a sixteenth of a pixel for each. In height 18 pixels
    // are taken, so 19 gives boxes one pixel high.
    const Case cases[] = { { 94, 106, false }, { 95, 106, true }, { 654, 18, false }, { 654, 19, true },
                           { 0, 0, false }, { 10, 5, false }, { 654, 0, false } };
    for (const auto& c : cases)
    {
        editor.setBounds (0, 0, c.w, c.h);
        // Being neither 0 nor the top value, 0.5 gives both the press and the double click
        // something to change. An empty list therefore shows that both were turned down.
        editor.setStepValueSilent (0, 0.5f);
        edits.clear();
        press (2, 2);
        doubleClick (2, 2);
        EXPECT_EQ (! edits.empty(), c.edits) << c.w << "x" << c.h;
        for (const auto& e : edits)
            EXPECT_TRUE (std::isfinite (e.value) && std::abs (e.value) <= 1.0f) << c.w << "x" << c.h;
        // Asked directly, without the check for a box that guards the mouse edits: a box of no
        // height has no half height to divide by, yet the answer must be finite.
        EXPECT_TRUE (std::isfinite (editor.getValueAtPosition ({ 2, 2 }))) << c.w << "x" << c.h;
        // Painting a box-less editor must not trip either.
        editor.createComponentSnapshot (editor.getLocalBounds().withSizeKeepingCentre (juce::jmax (c.w, 1), juce::jmax (c.h, 1)));
    }
}

TEST_F (StepEditorTest, SilentValuesAreClampedAndStepsOutsideTheRangeIgnored)
{
    editor.setStepValueSilent (0, 3.0f);
    editor.setStepValueSilent (1, -2.0f);
    // The steps run from 0 to 15, so 16 and -1 are the nearest indices outside. Writing there has
    // no effect and reading there gives 0.
    editor.setStepValueSilent (16, 0.5f);
    editor.setStepValueSilent (-1, 0.5f);
    EXPECT_EQ (editor.getStepValue (0), 1.0f);
    EXPECT_EQ (editor.getStepValue (1), -1.0f);
    EXPECT_EQ (editor.getStepValue (16), 0.0f);
    EXPECT_EQ (editor.getStepValue (-1), 0.0f);
    EXPECT_TRUE (edits.empty());
}

TEST_F (StepEditorTest, ThePlayheadMarksTheStepOfAPhase)
{
    // The step is the phase times 16, rounded down: 0.0625 gives exactly 1 and 0.999 gives 15.98,
    // so 15. The range includes 0 but not 1; anything outside it, and NaN, means no step, shown as
    // -1.
    struct Case { double phase; int step; };
    for (const auto c : { Case { 0.0625, 1 }, Case { 0.999, 15 }, Case { 0.0, 0 }, Case { 1.0, -1 }, Case { -0.1, -1 },
                          Case { std::numeric_limits<double>::quiet_NaN(), -1 } })
    {
        editor.setPlaybackPosition (c.phase);
        EXPECT_EQ (editor.getPlayheadStep(), c.step) << c.phase;
    }
}

TEST_F (StepEditorTest, BoxGeometry)
{
    EXPECT_EQ (editor.getBoxBounds (0), juce::Rectangle<float> (2.0f, 2.0f, 35.0f, 88.0f));
    EXPECT_EQ (editor.getBoxBounds (15), juce::Rectangle<float> (617.0f, 2.0f, 35.0f, 88.0f));
    // Step lookup ignores the height and value lookup ignores the column: y = 0 lies above the
    // boxes and x = 0 lies left of them, yet both queries answer.
    EXPECT_EQ (editor.getStepAtPosition ({ 617, 0 }), 15);
    EXPECT_EQ (editor.getValueAtPosition ({ 0, 46 }), 0.0f);
}

TEST (StepSequencerRounding, WholeHundredthsHalvesAwayFromZero)
{
    // Hundredths such as 2.5 are exact in binary while 0.025 is not, so these are true ties. The
    // limit of 1 applies as well: 150 becomes 1, and -100.5 becomes -1.
    struct Case { double hundredths; float value; };
    for (const auto c : { Case { 2.5, 0.03f }, Case { -2.5, -0.03f }, Case { 12.5, 0.13f }, Case { 2.49, 0.02f },
                          Case { 150.0, 1.0f }, Case { -100.5, -1.0f } })
        EXPECT_EQ (StepSequencerComponent::stepValueFromHundredths (c.hundredths), c.value) << c.hundredths;
}

namespace
{
    // Draws what the view would behind the editor: the faceplate in the skinned styles, the
    // scheme's background otherwise.
    struct Backdrop : juce::Component
    {
        // Holders of this pointer share one skin object, which lives as long as at least one of
        // them does.
        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
        void paint (juce::Graphics& g) override
        {
            const auto& scheme = KV::schemeOf (*this);
            if (KV::SkeuomorphicSkin::drawsFaceplate (scheme))
                skin->drawFaceplate (g, getLocalBounds().toFloat(), scheme);
            else
                g.fillAll (scheme.background);
        }
    };

    int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Adds up the three channel differences and ignores alpha. Differences of 7, 8 and
                // 8 total 23 and count as near; 8, 8 and 8 total 24 and do not. Slightly blended
                // pixels can thus still match.
                const int distance = std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                   + std::abs (p.getBlue() - colour.getBlue());
                count += distance < 24 ? 1 : 0;
            }
        return count;
    }

    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }
}

TEST (StepSequencerLook, AFlatBarAppearsAboveFiveThousandths)
{
    StepSequencerComponent editor;
    editor.setBounds (0, 0, 654, 106);
    const auto empty = editor.createComponentSnapshot (editor.getLocalBounds(), true, 4.0f);
    // At 4 pixels per unit a bar of 0.004 would be 0.004 * 44 * 4 = 0.7 pixels high, enough to
    // tint a row if it were drawn. Finding no difference therefore shows that it was left out, not
    // that it was too thin to see.
    editor.setStepValueSilent (0, 0.004f);
    const auto tiny = editor.createComponentSnapshot (editor.getLocalBounds(), true, 4.0f);
    editor.setStepValueSilent (0, 0.006f);
    const auto small = editor.createComponentSnapshot (editor.getLocalBounds(), true, 4.0f);
    const juce::Rectangle<int> firstBox (0, 0, 4 * 40, 4 * 92);
    EXPECT_EQ (differingPixels (empty, tiny, firstBox), 0);
    EXPECT_GT (differingPixels (empty, small, firstBox), 0);
}

TEST (StepSequencerLook, DrawnInEverySchemeOnDesktopAndPhone)
{
    for (const auto* scheme : paneltest::kAllSchemes)
    {
        for (const bool phone : { false, true })
        {
            // Holds the phone setting for this pass only; it goes out of scope after both label
            // variants, before the next pass or scheme starts.
            std::optional<ScopedPhone> device;
            if (phone)
                device.emplace();
            for (const bool printedPositions : { false, true })
            {
                if (printedPositions && ! KV::SkeuomorphicSkin::faceplatePrintsDetail (*scheme))
                    continue;
                paneltest::SchemeLookAndFeel lookAndFeel (*scheme);
                Backdrop backdrop;
                // The backdrop does not own the look and feel, which is declared first so that it
                // outlives both components and is detached again at the end of the pass.
                backdrop.setLookAndFeel (&lookAndFeel);
                backdrop.setBounds (0, 0, 670, 130);
                StepSequencerComponent editor;
                backdrop.addAndMakeVisible (editor);
                editor.setBounds (8, 8, 654, 106);
                for (int s = 0; s < StepSequencerComponent::kNumSteps; ++s)
                    editor.setStepValueSilent (s, std::sin ((float) s * 0.3927f));
                // The middle of step 5, well away from the borders with its neighbours.
                editor.setPlaybackPosition (5.5 / 16.0);
                if (printedPositions)
                {
                    // The printed numbers are centred under the boxes: the first at 2 + 17.5 =
                    // 19.5, the others 41 apart like the boxes themselves.
                    editor.labelX0 = editor.getBoxBounds (0).getCentreX();
                    editor.labelPitch = 41.0f;
                    editor.labelY = 98.0f;
                }

                const auto name = juce::String ("steps_") + scheme->name + (phone ? "_phone" : "_desktop")
                                + (printedPositions ? "_printed" : "");
                const auto image = paneltest::snapshot (backdrop, name);

                // The playing step (5) is marked and its neighbour (6) is not: by an accent outline
                // on flat boxes, by an accent number below the box on a faceplate, and by a lit
                // number at the printed position when that is known.
                const auto inImage = [] (juce::Rectangle<float> area) { return (area.translated (8.0f, 8.0f) * 2.0f).toNearestInt(); };
                // A strip across the box's left edge. For step 5 it starts at x = 206 in the
                // editor, 214 in the backdrop and 428 in the image, which has two pixels per unit.
                // Step 6's strip starts at 247, clear of box 5, which ends at 242.
                const auto edgeOf = [&] (int step) { auto b = editor.getBoxBounds (step); return inImage ({ b.getX() - 1.0f, 20.0f, 2.0f, 20.0f }); };
                // The boxes end at y = 90, so this area from 91 to 104 holds the number without
                // any of the box.
                const auto numberOf = [&] (int step) { auto b = editor.getBoxBounds (step); return inImage ({ b.getX(), 91.0f, b.getWidth(), 13.0f }); };
                if (! KV::SkeuomorphicSkin::drawsFaceplate (*scheme))
                {
                    EXPECT_GT (pixelsNear (image, edgeOf (5), scheme->accent), 0) << name;
                    EXPECT_EQ (pixelsNear (image, edgeOf (6), scheme->accent), 0) << name;
                }
                else if (printedPositions)
                {
                    const auto lit = juce::Colour (0xFFFFE6A0).darker (0.2f);
                    const auto at = inImage ({ editor.labelX0 + 5.0f * 41.0f - 8.0f, 91.0f, 16.0f, 14.0f });
                    const auto neighbour = inImage ({ editor.labelX0 + 6.0f * 41.0f - 8.0f, 91.0f, 16.0f, 14.0f });
                    EXPECT_GT (pixelsNear (image, at, lit), 0) << name;
                    EXPECT_EQ (pixelsNear (image, neighbour, lit), 0) << name;
                }
                else
                {
                    EXPECT_GT (pixelsNear (image, numberOf (5), scheme->accent), 0) << name;
                    EXPECT_EQ (pixelsNear (image, numberOf (6), scheme->accent), 0) << name;
                }
                backdrop.setLookAndFeel (nullptr);
            }
        }
    }
}
