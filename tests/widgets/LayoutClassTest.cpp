/*
 * Checks how a layout name and a screen size are read into a view and a screen profile, and how
 * the current view sets the layout class. previewStateFromEnvironment returns a state, read either
 * from two given strings or from the environment variables, and its tests look only at that
 * result. setPreviewView changes a view shared by the whole process, so the tests here that call
 * it use the PreviewStateTest fixture. Input that cannot be used does not fail but falls back to
 * defaults.
 */
#include <gtest/gtest.h>
#include "RawNames.h"
#include "ScopedEnvironment.h"

#include "widgets/LayoutClass.h"

namespace
{
    using View = KV::PreviewView;

    struct EnvironmentCase
    {
        const char* layout;
        const char* screen;
        View view;
        // For a phone the default insets follow the shape of the screen given: 430 x 932 takes 62
        // above and 34 below, 932 x 430 takes 62 at both sides and 21 below.
        KV::ScreenProfile profile;
    };

    // Width and height come first, then the insets in the order top, left, bottom, right. The iPad
    // and portrait phone profiles are also what a tablet or phone gets without a usable screen
    // value.
    constexpr KV::ScreenProfile iPad { 1194, 834, 24, 0, 20, 0 };
    constexpr KV::ScreenProfile phonePortrait { 402, 874, 62, 0, 34, 0 };
    constexpr KV::ScreenProfile phoneLandscape { 874, 402, 0, 62, 21, 62 };

    // Layout names ignore case and outer spaces but must match whole. An empty inset reads as 0
    // and a negative one becomes 0, but a list without exactly four entries is dropped for the
    // defaults. A size with a missing, zero or negative side is refused along with its insets.
    // Numbers too large stop at 2147483647, so opposite insets must be added without overflow: 62
    // + 2147483647 has to count as more than a height of 8. A sum equal to the side passes: 1000 +
    // 24 fits 1024, 1000 + 25 does not.
    const EnvironmentCase environmentCases[] = {
        { "", "", View::Desktop, {} },
        { "desktop", "", View::Desktop, {} },
        { "tablets", "", View::Desktop, {} },
        { "Tablet", "", View::iPad, iPad },
        { " Phone ", "", View::iPhonePortrait, phonePortrait },
        { "phone", "", View::iPhonePortrait, phonePortrait },
        { "phone", "nonsense", View::iPhonePortrait, phonePortrait },
        { "phone", "932X430", View::iPhoneLandscape, { 932, 430, 0, 62, 21, 62 } },
        { "phone", " 932 x 430 ", View::iPhoneLandscape, { 932, 430, 0, 62, 21, 62 } },
        { "phone", "430x932", View::iPhonePortrait, { 430, 932, 62, 0, 34, 0 } },
        // A square screen keeps the portrait view but takes the landscape insets.
        { "phone", "800x800", View::iPhonePortrait, { 800, 800, 0, 62, 21, 62 } },
        { "phone", "932x430:1,2,3,4", View::iPhoneLandscape, { 932, 430, 1, 2, 3, 4 } },
        { "phone", "932x430:1,,3,4", View::iPhoneLandscape, { 932, 430, 1, 0, 3, 4 } },
        { "phone", "932x430:", View::iPhoneLandscape, { 932, 430, 0, 62, 21, 62 } },
        { "phone", "932x430:1,2,3,4,5", View::iPhoneLandscape, { 932, 430, 0, 62, 21, 62 } },
        { "phone", "932x430:-5,2,3,4", View::iPhoneLandscape, { 932, 430, 0, 2, 3, 4 } },
        { "phone", "-932x430", View::iPhonePortrait, phonePortrait },
        { "phone", "1024", View::iPhonePortrait, phonePortrait },
        { "", "1024x768:10,20,30,40", View::Desktop, { 1024, 768, 10, 20, 30, 40 } },
        { "", "1024x768", View::Desktop, { 1024, 768, 0, 0, 0, 0 } },
        { "tablet", "1024x768:10,20,30", View::iPad, { 1024, 768, 24, 0, 20, 0 } },
        { "tablet", "0x768", View::iPad, iPad },
        { "tablet", "0x768:1,2,3,4", View::iPad, iPad },
        { "tablet", "1024", View::iPad, iPad },
        { "", "99999999999x5", View::Desktop, { 2147483647, 5, 0, 0, 0, 0 } },
        // Insets that together reach beyond the screen are refused: the class default stays.
        { "phone", "403x8:62,0,2147483648,0", View::iPhoneLandscape, { 403, 8, 0, 62, 21, 62 } },
        { "phone", "932x430:2147483647,0,2147483647,0", View::iPhoneLandscape, { 932, 430, 0, 62, 21, 62 } },
        { "tablet", "1024x768:769,0,0,0", View::iPad, { 1024, 768, 24, 0, 20, 0 } },
        { "", "1024x768:0,1000,0,25", View::Desktop, { 1024, 768, 0, 0, 0, 0 } },
        { "", "1024x768:0,1000,0,24", View::Desktop, { 1024, 768, 0, 1000, 0, 24 } },
        { "", "99999999999x99999999999:99999999999,0,0,0", View::Desktop, { 2147483647, 2147483647, 2147483647, 0, 0, 0 } },
        { "phone", "99999999999x99999999999:1,99999999999,0,99999999999", View::iPhonePortrait,
          { 2147483647, 2147483647, 0, 62, 21, 62 } },
    };

    // Every test that moves the process-wide view puts the desktop back.
    struct PreviewStateTest : ::testing::Test
    {
        // The fixture is destroyed after a fatal failure too, so an aborted test does not leave
        // its view to the next one.
        ~PreviewStateTest() override { KV::setPreviewView (View::Desktop); }
    };
}

TEST (LayoutEnvironment, ReadsLayoutAndScreenAsDocumented)
{
    for (const auto& c : environmentCases)
    {
        const auto state = KV::previewStateFromEnvironment (c.layout, c.screen);
        const auto where = juce::String ("\"") + c.layout + "\" / \"" + c.screen + "\"";
        EXPECT_EQ (state.view, c.view) << where;
        EXPECT_EQ (state.profile, c.profile) << where << ": " << state.profile.width << " x " << state.profile.height
                                             << " insets " << state.profile.insetTop << ", " << state.profile.insetLeft
                                             << ", " << state.profile.insetBottom << ", " << state.profile.insetRight;
    }
}

// Values whose bytes are not UTF-8 read as their readable text, each malformed sequence as U+FFFD.
TEST (LayoutEnvironment, ValuesThatAreNotUtf8ReadAsTheirReadableText)
{
    // In UTF-8 the byte after e0 must lie between a0 and bf, so each of these ten groups is
    // malformed.
    std::string overlongRun;
    for (int i = 0; i < 10; ++i)
        overlongRun += "\xe0\x8f\x9a";
    // The malformed bytes stand in front of a name, before an inset, at the end of a value and
    // between a number and the x, so each of these places goes through the conversion.
    const std::pair<std::string, std::string> values[] {
        { "\xc0\x80tablet" + std::string (37, '-'), "" },
        { "tablet", "1024x768:" + overlongRun + "1,2,3,4" },
        { "phone\xed\xa0\x80", "932x430\xc0" },
        { "tablet", "1024\xc0\x80x768:1,2,3\xf8,4" },
    };
    for (const auto& [layout, screen] : values)
    {
        const testenvironment::ScopedEnvironment environment ({ { "BRIMVALE_LAYOUT", layout.c_str() }, { "BRIMVALE_SCREEN", screen.c_str() } });
        const auto state = KV::previewStateFromEnvironment();
        // The expected state comes from the two-argument overload, given the readable text, so
        // both ways of reading the values must agree.
        const auto readable = KV::previewStateFromEnvironment (rawnames::utf8 (layout), rawnames::utf8 (screen));
        EXPECT_EQ (state.view, readable.view) << layout;
        EXPECT_EQ (state.profile, readable.profile) << layout;
    }

    // If the malformed bytes were dropped, the rest would read as "tablet". Because they are
    // replaced, the name no longer matches and the desktop stays.
    const testenvironment::ScopedEnvironment environment ({ { "BRIMVALE_LAYOUT", "\xc0\x80tablet" }, { "BRIMVALE_SCREEN", nullptr } });
    EXPECT_EQ (KV::previewStateFromEnvironment().view, View::Desktop) << "only \"tablet\" itself names the tablet";
}

TEST_F (PreviewStateTest, ViewsSetTheirClassAndDefaultProfile)
{
    // 9 is none of the four views. previewView hands it back unchanged, while the class and
    // profile fall back to those of the desktop.
    const std::tuple<View, int, KV::ScreenProfile> rows[] = {
        { View::Desktop, KV::kDesktopLayout, {} },
        { View::iPad, KV::kTabletLayout, iPad },
        { View::iPhoneLandscape, KV::kPhoneLayout, phoneLandscape },
        { View::iPhonePortrait, KV::kPhoneLayout, phonePortrait },
        { static_cast<View> (9), KV::kDesktopLayout, {} },
    };
    for (const auto& [view, layoutClass, profile] : rows)
    {
        KV::setPreviewView (view);
        EXPECT_EQ (KV::previewView(), view);
        EXPECT_EQ (KV::layoutClass(), layoutClass) << (int) view;
        EXPECT_EQ (KV::screenProfile(), profile) << (int) view;
    }
}

TEST_F (PreviewStateTest, TheViewButtonCyclesThroughTheFourDevices)
{
    // Each step starts from the view the last one returned, and the fourth has to arrive back at
    // the desktop.
    auto view = View::Desktop;
    const char* names[] = { "iPad", "iPhone landscape", "iPhone portrait", "Desktop" };
    for (const auto* name : names)
    {
        view = KV::nextPreviewView (view);
        EXPECT_EQ (KV::previewViewName (view), name);
    }
    EXPECT_EQ (view, View::Desktop);
    // A value outside the four views leads back to the desktop, and it also carries the desktop's
    // name.
    EXPECT_EQ (KV::nextPreviewView (static_cast<View> (9)), View::Desktop);
    EXPECT_EQ (KV::previewViewName (static_cast<View> (9)), "Desktop");
}

TEST (ScreenProfile, SafeAreaLeavesOutTheInsets)
{
    EXPECT_EQ (phonePortrait.safeWidth(), 402);
    // Top and bottom come off the height, 874 - 62 - 34 = 778. On the landscape phone the two side
    // insets of 62 make 124 and leave a width of 750.
    EXPECT_EQ (phonePortrait.safeHeight(), 874 - 62 - 34);
    EXPECT_EQ (iPad.safeHeight(), 790);
    EXPECT_EQ (phoneLandscape.safeWidth(), 874 - 124);
}
