/*
 * Turns two environment strings into a simulated view and screen and keeps the result as the
 * single state the layout queries read. The layout name picks the view, with the screen's
 * orientation deciding between the two phone views; a complete screen size then replaces the
 * default one, and valid insets replace those of the layout class. The strings are parsed when the
 * state is first touched, and setPreviewView() later overwrites view and profile together. The
 * other functions map a view to its class, profile, name or successor without touching the state.
 */
#include "widgets/LayoutClass.h"

#include <limits>

namespace KV
{
    namespace
    {
        // The values are width, height, then the insets top, left, bottom, right. The landscape
        // phone's safe area is thus 874 - 62 - 62 = 750 by 402 - 0 - 21 = 381.
        constexpr ScreenProfile kIPadProfile { 1194, 834, 24, 0, 20, 0 };
        constexpr ScreenProfile kIPhoneLandscapeProfile { 874, 402, 0, 62, 21, 62 };
        constexpr ScreenProfile kIPhonePortraitProfile { 402, 874, 62, 0, 34, 0 };

        // Leading white space skipped, digits read up to the first other character, no digits 0.
        // A sign is not a digit, and values too large for an int stop at its largest value.
        int leadingNumber (const juce::String& text)
        {
            auto p = text.getCharPointer();
            while (p.isWhitespace())
                ++p;

            juce::int64 value = 0;
            // The limit is applied at each digit, so the 64-bit product stays below about 21.5
            // billion and cannot overflow, however long the number is.
            for (; p.isDigit(); ++p)
                value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<int>::max());
            return static_cast<int> (value);
        }

        struct ScreenSize
        {
            int width = 0, height = 0;
        };

        // "W x H" (either case of x) before the first ':'.
        ScreenSize screenSizeOf (const juce::String& screen)
        {
            const auto size = screen.upToFirstOccurrenceOf (":", false, false);
            const auto split = size.indexOfAnyOf ("xX");
            // "874x402:0,62,21,62" gives 874 and 402. A lone "874" gives height 0, which the
            // callers treat as no size at all.
            if (split < 0)
                return { leadingNumber (size), 0 };
            return { leadingNumber (size.substring (0, split)), leadingNumber (size.substring (split + 1)) };
        }

        PreviewView viewForLayout (const juce::String& layout, const juce::String& screen)
        {
            if (layout.equalsIgnoreCase ("tablet"))
                return PreviewView::iPad;
            // Any other layout name, an empty one included, means Desktop.
            if (! layout.equalsIgnoreCase ("phone"))
                return PreviewView::Desktop;

            // Landscape needs a complete size that is wider than high; a missing or partial size
            // gives portrait.
            const auto size = screenSizeOf (screen);
            return size.width > 0 && size.height > 0 && size.width > size.height ? PreviewView::iPhoneLandscape
                                                                               : PreviewView::iPhonePortrait;
        }

        // The insets a simulated screen of this size starts from in the view's class. A phone
        // screen follows the screen's own orientation; a square one counts as landscape.
        ScreenProfile classDefaultFor (PreviewView view, ScreenSize size)
        {
            ScreenProfile profile;
            switch (layoutClassOf (view))
            {
                case kTabletLayout: profile = kIPadProfile; break;
                case kPhoneLayout: profile = size.height > size.width ? kIPhonePortraitProfile : kIPhoneLandscapeProfile; break;
                // A Desktop view keeps zero insets but still takes the given width and height
                // below.
                default: break;
            }
            profile.width = size.width;
            profile.height = size.height;
            return profile;
        }

        // Exactly four comma-separated numbers (empty ones read 0) replace the insets: top, left,
        // bottom, right. Any other count keeps them, and so do insets that together reach beyond
        // the screen, so a safe area is never less than nothing.
        ScreenProfile withInsets (ScreenProfile profile, const juce::String& insetsText)
        {
            juce::StringArray pieces;
            pieces.addTokens (insetsText, ",", {});
            // ",,21,0" counts as four pieces and replaces the insets with 0, 0, 21, 0; "0,62,21"
            // has three and leaves them alone.
            if (pieces.size() != 4)
                return profile;

            const int top = leadingNumber (pieces[0]), left = leadingNumber (pieces[1]);
            const int bottom = leadingNumber (pieces[2]), right = leadingNumber (pieces[3]);
            // Each number can be as large as an int holds, so the sums are made in 64 bits. Insets
            // that use up the screen exactly pass: 300 and 102 on a height of 402 leave a safe
            // height of 0.
            if ((juce::int64) top + bottom > profile.height || (juce::int64) left + right > profile.width)
                return profile;

            profile.insetTop = top;
            profile.insetLeft = left;
            profile.insetBottom = bottom;
            profile.insetRight = right;
            return profile;
        }

        PreviewState& previewState()
        {
            // Built on the first call, whichever function makes it. Even a setPreviewView() that
            // comes first reads the environment and then overwrites the result.
            static PreviewState state = previewStateFromEnvironment();
            return state;
        }
    }

    bool ScreenProfile::operator== (const ScreenProfile& other) const noexcept
    {
        return width == other.width && height == other.height && insetTop == other.insetTop
            && insetLeft == other.insetLeft && insetBottom == other.insetBottom && insetRight == other.insetRight;
    }

    int layoutClassOf (PreviewView view)
    {
        switch (view)
        {
            case PreviewView::iPad: return kTabletLayout;
            case PreviewView::iPhoneLandscape:
            case PreviewView::iPhonePortrait: return kPhoneLayout;
            default: return kDesktopLayout;
        }
    }

    ScreenProfile defaultProfileOf (PreviewView view)
    {
        switch (view)
        {
            case PreviewView::iPad: return kIPadProfile;
            case PreviewView::iPhoneLandscape: return kIPhoneLandscapeProfile;
            case PreviewView::iPhonePortrait: return kIPhonePortraitProfile;
            default: return {};
        }
    }

    PreviewState previewStateFromEnvironment (const juce::String& layout, const juce::String& screen)
    {
        const auto trimmedScreen = screen.trim();
        PreviewState state;
        state.view = viewForLayout (layout.trim(), trimmedScreen);
        // Stands unless the screen text holds a complete size.
        state.profile = defaultProfileOf (state.view);

        const auto size = screenSizeOf (trimmedScreen);
        if (size.width > 0 && size.height > 0)
        {
            // With "phone" and "390x844" the portrait insets 62 and 34 stay, for a safe height of
            // 748. "390x844:47,0,34,0" replaces them and gives 763.
            state.profile = withInsets (classDefaultFor (state.view, size),
                                        trimmedScreen.fromFirstOccurrenceOf (":", false, false));
        }
        return state;
    }

    PreviewState previewStateFromEnvironment()
    {
        return previewStateFromEnvironment (juce::SystemStats::getEnvironmentVariable ("BRIMVALE_LAYOUT", {}),
                                            juce::SystemStats::getEnvironmentVariable ("BRIMVALE_SCREEN", {}));
    }

    int layoutClass() { return layoutClassOf (previewState().view); }
    ScreenProfile screenProfile() { return previewState().profile; }
    PreviewView previewView() { return previewState().view; }

    void setPreviewView (PreviewView view)
    {
        // View and profile have to change together, or the layout class and the insets would
        // describe different devices. Nobody is notified, so the caller must lay out again.
        auto& state = previewState();
        state.view = view;
        state.profile = defaultProfileOf (view);
    }

    PreviewView nextPreviewView (PreviewView view)
    {
        switch (view)
        {
            case PreviewView::Desktop: return PreviewView::iPad;
            case PreviewView::iPad: return PreviewView::iPhoneLandscape;
            case PreviewView::iPhoneLandscape: return PreviewView::iPhonePortrait;
            // The default closes the cycle after the portrait phone and also brings an unknown
            // value back to Desktop.
            default: return PreviewView::Desktop;
        }
    }

    juce::String previewViewName (PreviewView view)
    {
        switch (view)
        {
            case PreviewView::iPad: return "iPad";
            case PreviewView::iPhoneLandscape: return "iPhone landscape";
            case PreviewView::iPhonePortrait: return "iPhone portrait";
            default: return "Desktop";
        }
    }
}
