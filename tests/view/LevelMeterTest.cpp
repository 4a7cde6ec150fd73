/*
 * Checks a level meter in two ways: the plain mapping from a linear level to a filled fraction,
 * and single pixels read back from off-screen snapshots. The pixel tests compare their samples
 * with the colours of the scheme held by the look-and-feel, or with light when there is none.
 * Sample points follow from the snapshot size and the 2-unit border, so sizes and coordinates have
 * to change together.
 */
#include <gtest/gtest.h>

#include "widgets/SharedInterface.h"
#include "view/LevelMeterComponent.h"

#include <limits>

namespace
{
    // Keeps a pointer to the scheme and no copy, so the scheme must outlive the look.
    struct SchemeLook : juce::LookAndFeel_V4, KV::SchemeHolder
    {
        explicit SchemeLook (const KV::ColourScheme& s) { scheme = &s; }
    };

    // A meter 18 x 79 (inner area 14 x 75 from (2, 2)) rendered at one pixel per unit.
    juce::Image render (LevelMeterComponent& meter, float level, int height = 79)
    {
        meter.setSize (18, height);
        meter.level = level;
        return meter.createComponentSnapshot (meter.getLocalBounds(), false, 1.0f);
    }

    // Alpha is not compared, only the three colour channels.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (LevelMeter, FillFollowsADecibelScaleFromMinusSixty)
{
    struct Case { float level, fraction; };
    // The expected fraction is (dB + 60) / 60, held to 0..1. A level of 0.01 is -40 dB and gives
    // 20 / 60, and 0.1 is -20 dB and gives 40 / 60. 0.0005 is about -66 dB, below the floor, so it
    // counts as empty, as do a negative level and NaN.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { -1.0f, 0.0f }, Case { 0.00001f, 0.0f }, Case { 0.0005f, 0.0f },
                           Case { 0.01f, 1.0f / 3.0f }, Case { 0.1f, 2.0f / 3.0f }, Case { 1.0f, 1.0f }, Case { 4.0f, 1.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
        EXPECT_NEAR (LevelMeterComponent::fillFraction (c.level), c.fraction, 1.0e-5f) << c.level;
}

TEST (LevelMeter, PaintsTrackAndAccentFillInTheSchemeOfItsLookAndFeel)
{
    for (const auto* scheme : { &KV::kLight, &KV::kDark, &KV::kHardware })
    {
        SCOPED_TRACE (scheme->name);
        SchemeLook look (*scheme);
        LevelMeterComponent meter;
        meter.setLookAndFeel (&look);

        // -40 dB fills the lowest third (25 of 75 rows): rows 52..76.
        const auto third = render (meter, 0.01f);
        EXPECT_TRUE (near (third.getPixelAt (9, 40), scheme->control));
        EXPECT_TRUE (near (third.getPixelAt (9, 60), scheme->accent));

        const auto silent = render (meter, 0.0f);
        EXPECT_TRUE (near (silent.getPixelAt (9, 70), scheme->control));
        meter.setLookAndFeel (nullptr);
    }
}

TEST (LevelMeter, MeterWithoutASchemeLookAndFeelPaintsLight)
{
    LevelMeterComponent meter;
    const auto full = render (meter, 1.0f);
    EXPECT_TRUE (near (full.getPixelAt (9, 10), KV::kLight.accent));
    EXPECT_TRUE (near (full.getPixelAt (0, 40), KV::kLight.controlOutline, 40));
}

TEST (LevelMeter, LowMeterHasNoRoomForAFill)
{
    SchemeLook look (KV::kDark);
    LevelMeterComponent meter;
    meter.setLookAndFeel (&look);
    // With a height of 4 the border above and below leaves 4 - 2 - 2 = 0 rows inside, so even a
    // level beyond full scale must not show any accent.
    const auto low = render (meter, 4.0f, 4);
    for (int x = 2; x < 16; ++x)
        EXPECT_FALSE (near (low.getPixelAt (x, 2), KV::kDark.accent, 30)) << x;
    meter.setLookAndFeel (nullptr);
}

TEST (LevelMeter, SteelFillIsBrassWithAGlowAboveIt)
{
    SchemeLook look (KV::kMetallic);
    LevelMeterComponent meter;
    meter.setLookAndFeel (&look);
    const juce::Colour base (0xFFC99A58), light (0xFFECD6A6);

    const auto third = render (meter, 0.01f);
    EXPECT_TRUE (near (third.getPixelAt (2, 70), base, 6));     // the edge of the bar, outside the highlight band
    // The inner width is 14 from x = 2, so a quarter across is 2 + 3.5 = 5.5, which falls in pixel
    // column 5.
    EXPECT_TRUE (near (third.getPixelAt (5, 70), light, 12));   // the band, lightest at a quarter of the width
    // Just above the bar the glow is warmer than the well higher up.
    const auto glow = third.getPixelAt (9, 50), well = third.getPixelAt (9, 20);
    // Red minus blue measures warmth without fixing either colour. Row 50 lies two rows above the
    // bar's top row, 52.
    EXPECT_GT (glow.getRed() - glow.getBlue(), well.getRed() - well.getBlue());
    meter.setLookAndFeel (nullptr);
}
