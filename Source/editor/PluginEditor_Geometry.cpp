// How the window and the view are sized: the design canvas of each layout class, the simulated
// device's screen, and the transforms that scale a canvas into the plug-in window or the
// standalone's "Blend" tab. The view always lays itself out at its canvas size.

#include "editor/PluginEditor.h"

namespace
{
    const juce::Rectangle<int> desktopCanvas { 720, 572 };
    const juce::Rectangle<int> phoneLandscapeCanvas { 750, 381 };
    constexpr int phonePortraitWidth = 402, phonePortraitMinHeight = 674, phonePortraitMaxHeight = 778;
    constexpr int standaloneChromeHeight = 36 + 30; // the bar and the tab row
    // The X protocol carries window positions in 16 signed bits: no display shows a longer side.
    constexpr double largestWindowSide = 32767.0;

    // Half of the room a scaled length leaves, to centre it (integer halves).
    int centringOffset (int room, int length, float scale)
    {
        return (room - juce::roundToInt ((float) length * scale)) / 2;
    }
}

KorvanePluginEditor::CanvasGeometry KorvanePluginEditor::CanvasGeometry::current (bool standalone)
{
    return { KV::layoutClass(), KV::screenProfile(), standalone };
}

juce::Rectangle<int> KorvanePluginEditor::CanvasGeometry::panelCanvas() const
{
    if (layoutClass != KV::kPhoneLayout)
        return desktopCanvas;
    return profile.width > profile.height ? phoneLandscapeCanvas : juce::Rectangle<int> (phonePortraitWidth, phonePortraitMaxHeight);
}

juce::Rectangle<int> KorvanePluginEditor::CanvasGeometry::panelCanvasFor (juce::Rectangle<int> area) const
{
    if (layoutClass != KV::kPhoneLayout || area.getWidth() <= 0 || area.getHeight() <= 0)
        return panelCanvas();
    if (area.getHeight() < area.getWidth())
        return phoneLandscapeCanvas;
    // Limited before it is rounded: a screen of extreme proportions asks for more than an int holds.
    const double height = (double) area.getHeight() * phonePortraitWidth / (double) area.getWidth();
    return { phonePortraitWidth, juce::roundToInt (juce::jlimit ((double) phonePortraitMinHeight, (double) phonePortraitMaxHeight, height)) };
}

juce::Rectangle<int> KorvanePluginEditor::CanvasGeometry::screenCanvas() const
{
    if (layoutClass != KV::kDesktopLayout && profile.safeWidth() >= 1 && profile.safeHeight() >= 1)
        return { profile.safeWidth(), profile.safeHeight() };
    return panelCanvas();
}

float KorvanePluginEditor::CanvasGeometry::previewOpenScale() const
{
    if (! standalone)
        return 1.0f;
    const auto screen = screenCanvas();
    const auto canvas = panelCanvasFor (screen);
    if (screen.getWidth() <= 0 || canvas.getWidth() <= 0 || canvas.getHeight() <= 0)
        return 1.0f;
    const float k = std::min ((float) screen.getWidth() / (float) canvas.getWidth(), (float) screen.getHeight() / (float) canvas.getHeight());
    return k > 0.0f ? 1.0f / k : 1.0f;
}

juce::Rectangle<int> KorvanePluginEditor::CanvasGeometry::standaloneOpenSize() const
{
    const double scale = previewOpenScale();
    const auto screen = screenCanvas();
    const auto side = [scale] (int length) { return juce::roundToInt (std::min ((double) length * scale, largestWindowSide)); };
    return { side (screen.getWidth()), side (screen.getHeight()) + standaloneChromeHeight };
}

KorvanePluginEditor::CanvasGeometry::SizeLimits KorvanePluginEditor::CanvasGeometry::standaloneSizeLimits() const
{
    const auto size = standaloneOpenSize();
    const auto scaled = [size] (double factor)
    {
        return juce::Rectangle<int> ((int) (size.getWidth() * factor), (int) (size.getHeight() * factor));
    };
    return { scaled (0.75), scaled (2.5) };
}

std::optional<KorvanePluginEditor::CanvasGeometry::Placement>
KorvanePluginEditor::CanvasGeometry::screenPlacement (juce::Rectangle<int> frame) const
{
    if (frame.isEmpty())
        return {};
    const auto screenSize = screenCanvas();
    const float fit = std::min ((float) frame.getWidth() / (float) screenSize.getWidth(),
                                (float) frame.getHeight() / (float) screenSize.getHeight());
    const juce::Rectangle<int> screen { juce::roundToInt ((float) screenSize.getWidth() * fit),
                                        juce::roundToInt ((float) screenSize.getHeight() * fit) };
    // A screen of extreme proportions fits the frame only as a line: nothing to show the canvas in.
    if (screen.isEmpty())
        return {};
    const auto canvas = panelCanvasFor (screen);
    return Placement { canvas, fitCanvas (canvas, screen.withPosition (frame.getX() + (frame.getWidth() - screen.getWidth()) / 2,
                                                                       frame.getY() + (frame.getHeight() - screen.getHeight()) / 2)) };
}

juce::AffineTransform KorvanePluginEditor::CanvasGeometry::fitCanvas (juce::Rectangle<int> canvas, juce::Rectangle<int> area)
{
    const float k = std::min ((float) area.getHeight() / (float) canvas.getHeight(), (float) area.getWidth() / (float) canvas.getWidth());
    return juce::AffineTransform::scale (k).translated ((float) (area.getX() + centringOffset (area.getWidth(), canvas.getWidth(), k)),
                                                        (float) (area.getY() + centringOffset (area.getHeight(), canvas.getHeight(), k)));
}

KorvanePluginEditor::CanvasGeometry KorvanePluginEditor::geometry() const
{
    return CanvasGeometry::current (isStandalone());
}

juce::Rectangle<int> KorvanePluginEditor::nativeCanvas() const
{
    return geometry().panelCanvasFor (getLocalBounds());
}

//==============================================================================
KorvanePluginEditor::ScreenFrame::ScreenFrame (KorvanePluginEditor& owner, BlendComponent& viewToFrame)
    : editor (owner), view (&viewToFrame)
{
    setOpaque (true);
}

void KorvanePluginEditor::ScreenFrame::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void KorvanePluginEditor::ScreenFrame::resized()
{
    if (const auto placement = editor.geometry().screenPlacement (getLocalBounds()))
    {
        view->setBounds (placement->canvas);
        view->setTransform (placement->transform);
    }
}
