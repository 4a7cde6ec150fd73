#pragma once

#include <juce_core/juce_core.h>

// The simulated device and the layout class it implies. One process-wide state, read from
// BRIMVALE_LAYOUT and BRIMVALE_SCREEN on first use and changed afterwards only by setPreviewView
// (the standalone's View button). Message thread only.
namespace KV
{
    enum class PreviewView : int
    {
        Desktop = 0,
        iPad = 1,
        iPhoneLandscape = 2,
        iPhonePortrait = 3
    };

    // The simulated screen in points, with its safe-area insets; all zeros when none is simulated.
    struct ScreenProfile
    {
        int width = 0, height = 0;
        int insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;

        int safeWidth() const noexcept { return width - insetLeft - insetRight; }
        int safeHeight() const noexcept { return height - insetTop - insetBottom; }

        bool operator== (const ScreenProfile& other) const noexcept;
        bool operator!= (const ScreenProfile& other) const noexcept { return ! operator== (other); }
    };

    struct PreviewState
    {
        PreviewView view = PreviewView::Desktop;
        ScreenProfile profile;
    };

    // 0 desktop, 1 tablet, 2 phone.
    constexpr int kDesktopLayout = 0, kTabletLayout = 1, kPhoneLayout = 2;

    int layoutClass();
    ScreenProfile screenProfile();
    PreviewView previewView();

    // Stores the view with its default profile (zeros for Desktop and unknown views); the
    // environment's screen is not applied again.
    void setPreviewView (PreviewView view);

    // Desktop, iPad, iPhone landscape, iPhone portrait, Desktop ...
    PreviewView nextPreviewView (PreviewView view);
    juce::String previewViewName (PreviewView view);

    // The layout class and default profile of a view.
    int layoutClassOf (PreviewView view);
    ScreenProfile defaultProfileOf (PreviewView view);

    // The state the two environment variables describe (an absent variable reads as empty).
    PreviewState previewStateFromEnvironment (const juce::String& layout, const juce::String& screen);
    // The state BRIMVALE_LAYOUT and BRIMVALE_SCREEN describe as the environment holds them now.
    PreviewState previewStateFromEnvironment();
}
