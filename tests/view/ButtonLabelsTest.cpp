// Every key and button of the view, and of the settings page shown in its place, sets its whole label
// inside the room its look-and-feel gives it, in each style and layout: nothing squeezed, cut short
// or drawn as an ellipsis. Labels are measured as the layouts measure text, and checked on the
// design canvas: the window scales the canvas as one picture, so what fits there fits at every scale.

#include "EditorFixture.h"
#include "view/BlendLookAndFeels.h"

namespace
{
    using editortest::ProcessorUnderTest;

    const std::pair<const char*, KV::PreviewView> layouts[] = {
        { "desktop", KV::PreviewView::Desktop },
        { "tablet", KV::PreviewView::iPad },
        { "phone portrait", KV::PreviewView::iPhonePortrait },
        { "phone landscape", KV::PreviewView::iPhoneLandscape },
    };

    // Shown, as far as the view can tell: it and every parent up to the view are visible.
    bool shownIn (const juce::Component& component, const juce::Component& view)
    {
        for (auto* c = &component; c != &view; c = c->getParentComponent())
            if (c == nullptr || ! c->isVisible())
                return false;
        return true;
    }

    std::vector<juce::Button*> shownButtons (juce::Component& view)
    {
        std::vector<juce::Button*> buttons;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && shownIn (*button, view))
                    buttons.push_back (button);
                walk (*child);
            }
        };
        walk (view);
        return buttons;
    }

    juce::String describe (const juce::Button& button)
    {
        return "\"" + button.getButtonText() + "\" at " + button.getBounds().toString();
    }

    void expectLabelFits (juce::TextButton& button)
    {
        auto& lookAndFeel = button.getLookAndFeel();
        if (dynamic_cast<IconButtonLookAndFeel*> (&lookAndFeel) != nullptr)
            return; // an arrow or gear drawn to the button's size, no label
        auto* keys = dynamic_cast<KorvanePluginEditor::PluginLookAndFeel*> (&lookAndFeel);
        ASSERT_NE (keys, nullptr) << describe (button) << ": a look-and-feel this test does not know";
        if (KV::SkeuomorphicSkin::usesButtonArt (button, *keys->scheme))
            return; // its art carries the label

        const auto area = keys->labelArea (button);
        const auto font = keys->getTextButtonFont (button, button.getHeight());
        EXPECT_LE (KV::textWidth (font, button.getButtonText()), area.getWidth()) << describe (button);
        EXPECT_LE (font.getHeight(), (float) area.getHeight()) << describe (button);
    }

    // The framework sets a link's text in the link's bounds less a pixel at each side, in the font
    // the settings page gives its links.
    void expectLabelFits (juce::HyperlinkButton& link)
    {
        EXPECT_LE (KV::textWidth (KV::uiFont (14.0f), link.getButtonText()), link.getWidth() - 2) << describe (link);
    }

    // Buttons whose text follows a state: each text they can show must fit.
    std::vector<std::pair<juce::TextButton*, juce::StringArray>> changingTexts (BlendComponent& view)
    {
        return { { &view.modOnButton, { "On", "Off" } },
                 { &view.modsEnabledButton, { "On", "Off" } },
                 { &view.syncButton, { "Sync", "Free" } },
                 { &view.presetBar->saveButton, { "Save", "Edit" } },
                 { &view.settingsView->inputButton, SettingsViewComponent::inputChoiceNames() },
                 { &view.settingsView->smoothingButton, SettingsViewComponent::smoothShapeChoiceNames() } };
    }

    void expectEveryShownLabelFits (BlendComponent& view)
    {
        const auto changing = changingTexts (view);
        const auto buttons = shownButtons (view);
        EXPECT_GE (buttons.size(), 6u) << "the walk finds the buttons";
        for (auto* button : buttons)
        {
            if (auto* link = dynamic_cast<juce::HyperlinkButton*> (button))
            {
                expectLabelFits (*link);
                continue;
            }
            auto* key = dynamic_cast<juce::TextButton*> (button);
            ASSERT_NE (key, nullptr) << describe (*button) << ": a kind of button this test does not know";
            const auto found = std::find_if (changing.begin(), changing.end(), [key] (const auto& c) { return c.first == key; });
            const auto texts = found != changing.end() ? found->second : juce::StringArray (key->getButtonText());
            const auto shown = key->getButtonText();
            for (const auto& text : texts)
            {
                key->setButtonText (text);
                expectLabelFits (*key);
            }
            key->setButtonText (shown);
        }
    }

    void setSynced (BlendComponent& view, bool synced)
    {
        view.syncButton.setToggleState (synced, juce::sendNotificationSync);
        ASSERT_EQ (view.rateStepper.isVisible(), ! synced);
    }
}

TEST (ButtonLabels, EveryLabelFitsItsKeyInEveryStyleAndLayout)
{
    for (const auto& [layoutName, preview] : layouts)
    {
        const editortest::ScopedPreviewView device (preview);
        // The standalone: its settings page has the tempo and input rows on tablets and phones.
        ProcessorUnderTest fixture (true);
        KorvanePluginEditor editor (fixture.processor);
        auto& view = editor.blendComponent;
        ASSERT_NE (view.settingsView, nullptr);

        // A phone in portrait takes canvases from 778 down to 674 high.
        const bool portrait = preview == KV::PreviewView::iPhonePortrait;
        for (const int height : portrait ? std::vector<int> { 778, 674 } : std::vector<int> { view.getHeight() })
        {
            view.setSize (view.getWidth(), height);
            for (int theme = 0; theme < KV::kNumThemes; ++theme)
            {
                SCOPED_TRACE (juce::String (layoutName) + ", " + KV::schemeForThemeIndex (theme).name + ", "
                              + view.getLocalBounds().toString());
                view.onThemeChanged (theme);
                for (const bool synced : { true, false })
                {
                    setSynced (view, synced);
                    expectEveryShownLabelFits (view);
                }
                view.setSettingsViewOpen (true);
                ASSERT_EQ (view.settingsView->tempoStepper.isVisible(), preview != KV::PreviewView::Desktop);
                expectEveryShownLabelFits (view);
                view.setSettingsViewOpen (false);
            }
        }
    }
}
