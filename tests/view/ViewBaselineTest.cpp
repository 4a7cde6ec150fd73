// The reviewed look of the view: the views' contact sheet program draws the view in every scheme
// and layout, and each still must match its approved baseline in tests/view/baselines/. A change
// of look is seen here first; once build/view/contact_sheet.png has been reviewed, the new stills
// in build/view/stills/ are approved by copying them over the baselines (see the README).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ScratchFolder.h"

namespace
{
    bool drawTheViews (const juce::File& outDir)
    {
        return testfolders::runToCompletion ({ BRIMVALE_VIEW_SHEET, outDir.getFullPathName() });
    }

    struct Difference
    {
        int pixels = 0;   // differing by more than the tolerance in some channel
        int largest = 0;  // the largest difference of any channel
    };

    Difference compare (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        Difference difference;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const int channel = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
                difference.largest = std::max (difference.largest, channel);
                difference.pixels += channel > tolerance ? 1 : 0;
            }
        return difference;
    }

    juce::StringArray pngNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }
}

TEST (ViewBaselines, EveryStyleAndLayoutLooksAsApproved)
{
    const juce::File baselines (BRIMVALE_VIEW_BASELINES_DIR);
    const testfolders::ScratchFolder fresh;
    ASSERT_TRUE (drawTheViews (fresh.folder));
    const auto stills = fresh.folder.getChildFile ("stills");

    // Four schemes in four layouts, the main page and the settings page, each approved.
    const auto names = pngNames (stills);
    EXPECT_EQ (names.size(), 32);
    EXPECT_EQ (names, pngNames (baselines)) << "a view without a baseline, or a baseline without a view";

    // Rounding may move a channel of a stray pixel a little; a moved, recoloured or missing control
    // changes far more pixels than that.
    constexpr int tolerance = 8;
    for (const auto& name : names)
    {
        const auto drawn = juce::ImageFileFormat::loadFrom (stills.getChildFile (name));
        const auto approved = juce::ImageFileFormat::loadFrom (baselines.getChildFile (name));
        ASSERT_TRUE (drawn.isValid()) << name;
        ASSERT_TRUE (approved.isValid()) << name;
        ASSERT_EQ (drawn.getBounds(), approved.getBounds()) << name;
        const auto difference = compare (drawn, approved, tolerance);
        EXPECT_LE (difference.pixels, drawn.getWidth() * drawn.getHeight() / 10000)
            << name << " looks different from its baseline: " << difference.pixels << " pixels differ, by up to "
            << difference.largest << ". Review build/view/contact_sheet.png; if the new look is right, approve it by copying "
            << "build/view/stills/*.png into tests/view/baselines/.";
    }
}
