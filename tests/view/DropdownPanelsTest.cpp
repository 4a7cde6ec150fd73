// The in-window lists that replace the popups of the view's menus: one open at a time, against its
// combo and above the info bar; closed at once; the choice applied from a later message, and only
// while the view still exists.

#include "EditorFixture.h"
#include "widgets/OverlayProbes.h"
#include "processor/ParameterLayout.h"

namespace
{
    using R = juce::Rectangle<int>;

    struct Dropdowns : ::testing::Test
    {
        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<BlendComponent> view = std::make_unique<BlendComponent> (fixture.processor);

        Dropdowns() { view->setSize (720, 572); }

        DropdownPanel& panel()
        {
            EXPECT_NE (view->dropdownPanel, nullptr);
            return *view->dropdownPanel;
        }

        // The panel's list lies against its combo (below or above it) and above the info bar.
        void expectAgainst (const juce::ComboBox& combo)
        {
            const auto comboArea = view->getLocalArea (&combo, combo.getLocalBounds());
            const auto list = panel().getPanelBounds();
            EXPECT_EQ (panel().getBounds(), view->getLocalBounds());
            EXPECT_EQ (list.getX(), comboArea.getX());
            EXPECT_EQ (list.getWidth(), comboArea.getWidth());
            EXPECT_TRUE (list.getY() > comboArea.getBottom() || list.getBottom() < comboArea.getY())
                << list.toString() << " against " << comboArea.toString();
            EXPECT_LE (list.getBottom(), view->infoArea.getY());
        }
    };
}

// Every menu of the view opens its list in the window, not the framework's popup.
TEST_F (Dropdowns, EveryMenuOpensAnInWindowList)
{
    view->settingsView->setVisible (true);
    for (juce::ComboBox* combo : { (juce::ComboBox*) &view->modeCombo, (juce::ComboBox*) &view->modSelectCombo,
                                   (juce::ComboBox*) &view->barsCombo, (juce::ComboBox*) &view->divCombo,
                                   (juce::ComboBox*) &view->settingsView->themeCombo })
    {
        combo->showPopup();
        ASSERT_NE (view->dropdownPanel, nullptr);
        EXPECT_EQ (view->dropdownCombo.getComponent(), combo);
        EXPECT_TRUE (panel().isVisible());
        EXPECT_EQ (panel().getParentComponent(), view.get());
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no framework popup";
        expectAgainst (*combo);

        // A second request while one is open changes nothing.
        auto* open = view->dropdownPanel.get();
        view->modeCombo.showPopup();
        EXPECT_EQ (view->dropdownPanel.get(), open);

        view->dismissDropdownPanel (0);
        EXPECT_EQ (view->dropdownPanel, nullptr);
        editortest::pumpMessages();
    }
}

// The theme menu lives on the settings page: its list opens against the menu's own place.
TEST_F (Dropdowns, TheThemeListOpensAgainstTheThemeMenuOnThePage)
{
    view->setSettingsViewOpen (true);
    auto& theme = view->settingsView->themeCombo;
    ASSERT_NE (view->getLocalArea (&theme, theme.getLocalBounds()).getPosition(), theme.getPosition());
    theme.showPopup();
    expectAgainst (theme);
}

TEST_F (Dropdowns, AChoiceClosesTheListAtOnceAndReachesTheComboOnTheNextMessage)
{
    view->barsCombo.setSelectedId (1, juce::sendNotificationSync);
    int changes = 0;
    view->barsCombo.onChange = [&changes] { ++changes; };
    view->barsCombo.showPopup();
    juce::Component::SafePointer<DropdownPanel> list (&panel());

    panel().returnKeyPressed (2); // the third row: "3" bars
    EXPECT_EQ (view->dropdownPanel, nullptr);
    EXPECT_FALSE (list->isVisible());
    EXPECT_EQ (list->getParentComponent(), nullptr);
    EXPECT_EQ (view->barsCombo.getSelectedId(), 1);

    editortest::pumpMessages();
    EXPECT_EQ (view->barsCombo.getSelectedId(), 3);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (list.getComponent(), nullptr) << "deleted with its message";
}

TEST_F (Dropdowns, EscapeOrAPressOutsideTheListLeavesTheComboAsItWas)
{
    view->divCombo.setSelectedId (2, juce::sendNotificationSync);
    int changes = 0;
    view->divCombo.onChange = [&changes] { ++changes; };

    view->divCombo.showPopup();
    EXPECT_TRUE (OverlayProbes::press (panel(), juce::KeyPress::escapeKey));
    EXPECT_EQ (view->dropdownPanel, nullptr);

    view->divCombo.showPopup();
    OverlayProbes::pressAt (panel(), { 5, 5 });
    EXPECT_EQ (view->dropdownPanel, nullptr);

    editortest::pumpMessages();
    EXPECT_EQ (view->divCombo.getSelectedId(), 2);
    EXPECT_EQ (changes, 0);
}

TEST_F (Dropdowns, ChoosingTheCurrentEntryChangesNothing)
{
    view->divCombo.setSelectedId (4, juce::sendNotificationSync);
    int changes = 0;
    view->divCombo.onChange = [&changes] { ++changes; };
    view->divCombo.showPopup();
    panel().returnKeyPressed (3);
    editortest::pumpMessages();
    EXPECT_EQ (view->divCombo.getSelectedId(), 4);
    EXPECT_EQ (changes, 0);
}

// Laid out again (a new size, a new style), the open list follows its combo and the info bar.
TEST_F (Dropdowns, AnOpenListFollowsItsComboWhenTheViewIsLaidOutAgain)
{
    view->modSelectCombo.showPopup();
    const auto before = panel().getPanelBounds();

    view->setSize (800, 500);
    expectAgainst (view->modSelectCombo);
    EXPECT_NE (panel().getPanelBounds(), before);

    fixture.processor.themeIndex = 3;
    view->applyColourScheme();
    expectAgainst (view->modSelectCombo);
}

// A choice whose message arrives after the view is gone touches nothing, and the list is freed.
TEST_F (Dropdowns, AViewDestroyedBeforeTheChoiceArrivesIsLeftAlone)
{
    view->modeCombo.showPopup();
    juce::Component::SafePointer<DropdownPanel> list (&panel());
    const float mode = fixture.processor.apvts.getRawParameterValue (ParamIDs::mode)->load();
    const auto rows = BlendComponent::modeMenuRows();
    int other = 0;
    while (rows[(size_t) other].id == 0 || rows[(size_t) other].id == view->modeCombo.getSelectedId())
        ++other;
    panel().returnKeyPressed (other);
    view.reset();
    editortest::pumpMessages();
    EXPECT_EQ (list.getComponent(), nullptr);
    EXPECT_EQ (fixture.processor.apvts.getRawParameterValue (ParamIDs::mode)->load(), mode);
}

// The target list marks every target a modulator moves at that moment.
TEST_F (Dropdowns, TheTargetListDotsTheTargetsBeingMoved)
{
    for (auto& active : fixture.processor.liveModActive)
        active = false;
    fixture.processor.liveModActive[1] = true; // Tube
    view->modSelectCombo.showPopup();
    const auto entries = view->modSelectEntries();
    ASSERT_EQ ((int) entries.size(), panel().getNumRows());
    for (const auto& entry : entries)
        EXPECT_EQ (entry.dot, entry.id == 2) << entry.text;
    view->dismissDropdownPanel (0);
    editortest::pumpMessages();

    fixture.processor.liveModActive[1] = false;
    for (const auto& entry : view->modSelectEntries())
        EXPECT_FALSE (entry.dot) << entry.text;
}
