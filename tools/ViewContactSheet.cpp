// Draws the blend view as the plug-in's window shows it, and its settings page as the desktop
// standalone shows it (on tablets and phones with its tempo and input rows), in every colour scheme
// and every layout (desktop, tablet, phone portrait, phone landscape), and writes:
//   <out>/stills/<view>.png      each view at half size: the reviewed baselines' format
//   <out>/full/<view>.png        each view at full size, for a closer look
//   <out>/contact_sheet.png      every view at full size, labelled, for review: the main page's
//                                four rows of layouts, then the settings page's
// where <view> is <layout>_<scheme> for the main page and <layout>_<scheme>_settings for the page.
//
// Usage: ViewContactSheet <output dir>
//
// The view is built by the program's own editor, so it wears the window's look-and-feel and fonts.
// Nothing in it moves or depends on time: the same program draws the same pixels.

#include "editor/PluginEditor.h"

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
    struct Layout
    {
        const char* name;
        KV::PreviewView view;
    };

    const Layout layouts[] = {
        { "desktop", KV::PreviewView::Desktop },
        { "tablet", KV::PreviewView::iPad },
        { "phone_portrait", KV::PreviewView::iPhonePortrait },
        { "phone_landscape", KV::PreviewView::iPhoneLandscape },
    };

    constexpr float stillScale = 0.5f;

    struct View
    {
        juce::String name;
        juce::Image full, still;
    };

    // Every message the editor queued while it was built is delivered, and its 30 Hz timer has
    // carried the processor's values into the view once (whether or not it ran meanwhile), before
    // the view is drawn.
    void settle (KorvanePluginEditor& editor)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        editor.timerCallback();
    }

    // Each layout in each scheme: the main page, or the settings page shown in its place.
    void drawEveryView (KorvaneAudioProcessor& processor, bool settingsPage, std::vector<View>& views)
    {
        for (const auto& layout : layouts)
        {
            KV::setPreviewView (layout.view);
            for (int theme = 0; theme < KV::kNumThemes; ++theme)
            {
                processor.themeIndex = theme;
                KorvanePluginEditor editor (processor);
                auto& view = editor.blendComponent;
                view.setSettingsViewOpen (settingsPage);
                settle (editor);
                const auto area = view.getLocalBounds();
                views.push_back ({ juce::String (layout.name) + "_" + juce::String (KV::schemeForThemeIndex (theme).name).toLowerCase()
                                       + (settingsPage ? "_settings" : ""),
                                   view.createComponentSnapshot (area, true, 1.0f),
                                   view.createComponentSnapshot (area, true, stillScale) });
            }
        }
        KV::setPreviewView (KV::PreviewView::Desktop);
    }

    // The processors made from here on take this wrapper type.
    void makeProcessorsAs (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    // One row per layout, one column per scheme, each view at full size under its name.
    juce::Image contactSheet (const std::vector<View>& views)
    {
        constexpr int pad = 16, labelHeight = 22;
        const int columns = KV::kNumThemes;
        int columnWidth = 0;
        std::vector<int> rowHeights;
        for (size_t i = 0; i < views.size(); ++i)
        {
            columnWidth = std::max (columnWidth, views[i].full.getWidth());
            if (i % (size_t) columns == 0)
                rowHeights.push_back (0);
            rowHeights.back() = std::max (rowHeights.back(), views[i].full.getHeight());
        }

        int height = pad;
        for (int rowHeight : rowHeights)
            height += labelHeight + rowHeight + pad;
        juce::Image sheet (juce::Image::RGB, pad + columns * (columnWidth + pad), height, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFF2B2B2E));
        g.setFont (juce::Font (15.0f));

        int top = pad;
        for (size_t row = 0; row < rowHeights.size(); ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                const auto& view = views[row * (size_t) columns + (size_t) column];
                const int x = pad + column * (columnWidth + pad);
                g.setColour (juce::Colours::white);
                g.drawText (view.name + "  (" + juce::String (view.full.getWidth()) + " x " + juce::String (view.full.getHeight()) + ")",
                            x, top, columnWidth, labelHeight - 4, juce::Justification::centredLeft, true);
                g.drawImageAt (view.full, x, top + labelHeight);
            }
            top += labelHeight + rowHeights[row] + pad;
        }
        return sheet;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) && out.getStatus().wasOk();
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: ViewContactSheet <output dir>\n";
        return 2;
    }
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The processor reads the user's preset file: give it an empty private folder instead.
    const auto config = juce::File::createTempFile ("brimvale-view-sheet");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    // Nothing here opens a window: with no DISPLAY the framework would reach for ":0", whatever
    // server runs there, so point it at none.
    setenv ("DISPLAY", ":65534", 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        std::vector<View> views;
        {
            makeProcessorsAs (juce::AudioProcessor::wrapperType_VST3);
            KorvaneAudioProcessor plugIn;
            drawEveryView (plugIn, false, views);
        }
        {
            // With its sound card open, so that the info bar has nothing to warn of.
            makeProcessorsAs (juce::AudioProcessor::wrapperType_Standalone);
            KorvaneAudioProcessor standalone;
            standalone.prepareToPlay (48000.0, 512);
            drawEveryView (standalone, true, views);
            standalone.releaseResources();
        }

        const auto stills = outDir.getChildFile ("stills"), full = outDir.getChildFile ("full");
        bool written = stills.createDirectory().wasOk() && full.createDirectory().wasOk();
        for (const auto& view : views)
            written = written && writePng (view.still, stills.getChildFile (view.name + ".png"))
                   && writePng (view.full, full.getChildFile (view.name + ".png"));
        written = written && writePng (contactSheet (views), outDir.getChildFile ("contact_sheet.png"));
        if (! written)
        {
            std::cerr << "ViewContactSheet: cannot write into " << outDir.getFullPathName() << "\n";
            result = 1;
        }
    }
    config.deleteRecursively();
    return result;
}
