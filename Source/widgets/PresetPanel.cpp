/*
 * Shows two sets of preset names behind two pill buttons and reports the row the user picks. The
 * owner fills it through the constructor and places it with setAnchor; showSection then swaps the
 * set the list reads, restores the selection and redoes the layout. The list asks this object for
 * its rows, so entries() decides what is counted, painted and chosen. A click on a row or the
 * return key ends in chooseRow, while escape or a click outside panelBounds ends in onDismiss.
 */
#include "widgets/PresetPanel.h"

#include "widgets/OverlaySupport.h"
#include "widgets/SkeuomorphicSkin.h"

namespace
{
    constexpr int kMinimumHeight = 66;
    constexpr int kInset = 8;
    constexpr int kPillGap = 6;
}

PresetPanel::PresetPanel (const KV::ColourScheme& colourScheme, std::vector<Entry> system, std::vector<Entry> user,
                          int selected, bool showUser)
    : scheme (colourScheme),
      systemEntries (std::move (system)),
      userEntries (std::move (user)),
      selectedIndex (selected)
{
    KV::makeOverlayModal (*this);

    systemPill.onClick = [this] { showSection (false); };
    userPill.onClick = [this] { showSection (true); };
    addAndMakeVisible (systemPill);
    addAndMakeVisible (userPill);

    KV::setUpOverlayList (list, kRowHeight);
    addAndMakeVisible (list);

    KV::makeButtonsUnfocusable (*this);
    // Runs last because it colours the pills, fills the list and lays them out. onSectionChanged
    // is still empty here, so the owner hears nothing about the initial section.
    showSection (showUser);
}

PresetPanel::~PresetPanel()
{
    // The list reads its model while it is torn down.
    list.setModel (nullptr);
}

const std::vector<PresetPanel::Entry>& PresetPanel::entries() const
{
    return showingUser ? userEntries : systemEntries;
}

void PresetPanel::updatePillColours()
{
    const auto pillText = scheme.style == KV::Skin::Flat ? scheme.text : scheme.ink;
    for (auto* pill : { &systemPill, &userPill })
    {
        // True for the pill of the shown section: with showingUser false, the system pill gives
        // false == false.
        const bool shown = (pill == &userPill) == showingUser;
        pill->setColour (juce::TextButton::buttonColourId, shown ? scheme.control : scheme.panel);
        if (shown)
            pill->getProperties().set (KV::SkeuomorphicSkin::kButtonPressed, true);
        else
            pill->getProperties().remove (KV::SkeuomorphicSkin::kButtonPressed);
        pill->setColour (juce::TextButton::textColourOffId, pillText);
        pill->setColour (juce::TextButton::textColourOnId, pillText);
        pill->repaint();
    }
}

// Entry.index counts through the combined list, so it has to be searched for: with selectedIndex
// 12 and user entries 10, 11 and 12, row 2 is selected. If the current preset is in the other
// section, no row is selected.
void PresetPanel::showSection (bool user)
{
    showingUser = user;
    updatePillColours();

    // The old row number belongs to the previous section and would point at an unrelated preset.
    list.deselectAllRows();
    list.updateContent();
    const auto& shown = entries();
    for (size_t row = 0; row < shown.size(); ++row)
    {
        if (shown[row].index == selectedIndex)
        {
            // The first true stops the list from scrolling by itself; resized() below does that
            // through scrollToSelectedRow().
            list.selectRow ((int) row, true, true);
            break;
        }
    }

    // The panel height depends on the row count, but the component's own bounds do not change
    // here, so the layout must be asked for.
    resized();
    repaint();
    KV::invokeCallback (onSectionChanged, user);
}

void PresetPanel::clearCallbacks()
{
    onChoose = nullptr;
    onDismiss = nullptr;
    onSectionChanged = nullptr;
}

void PresetPanel::setAnchor (juce::Rectangle<int> anchorArea, int lowestY)
{
    anchor = anchorArea;
    bottomLimit = lowestY;
    resized();
}

void PresetPanel::parentHierarchyChanged()
{
    // Covering the parent from its origin lets the anchor, given in the parent's coordinates, be
    // used here unconverted.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void PresetPanel::resized()
{
    const int rows = (int) entries().size();
    const int wanted = rows <= 1 ? kMinimumHeight : rows * kRowHeight + 44;
    const int y = anchor.getBottom() + 4;
    // The limit shortens the panel, but the minimum wins over it. Ten rows want 264; with y 40 and
    // a limit of 240 the height is 200, and the list scrolls within 156 of that.
    const int height = juce::jmax (juce::jmin (wanted, bottomLimit - y), kMinimumHeight);
    panelBounds = { anchor.getX(), y, anchor.getWidth(), height };

    const int x = panelBounds.getX();
    const int inner = juce::jmax (anchor.getWidth() - 2 * kInset, 0);
    // An anchor 132 wide leaves 116 inside: pills of 55 and 55 with a gap of 6. An odd pixel goes
    // to the user pill, and when space runs out the gap shrinks so that no width turns negative.
    const int systemWidth = juce::jlimit (0, inner, (inner - kPillGap) / 2);
    const int gap = juce::jmin (kPillGap, inner - systemWidth);
    systemPill.setBounds (x + kInset, y + kInset, systemWidth, kRowHeight);
    userPill.setBounds (x + kInset + systemWidth + gap, y + kInset, inner - systemWidth - gap, kRowHeight);
    list.setBounds (x + kInset, y + 36, inner, juce::jmax (height - 44, 0));
    scrollToSelectedRow();
}

void PresetPanel::scrollToSelectedRow()
{
    const int row = list.getSelectedRow();
    if (row < 0)
        return;
    auto* viewport = list.getViewport();
    const int visible = viewport->getMaximumVisibleHeight();
    const int lowestTop = juce::jmax (getNumRows() * kRowHeight - visible, 0);
    // Centres the selected row, clamped to the ends of the list. Row 9 of 20 with 156 visible
    // gives 198 - 67 = 131, within 0 to 284.
    viewport->setViewPosition (0, juce::jlimit (0, lowestTop, row * kRowHeight - (visible - kRowHeight) / 2));
}

void PresetPanel::paint (juce::Graphics& g)
{
    KV::paintOverlayPanel (g, panelBounds, scheme, 6.0f);

    if (entries().empty())
    {
        g.setColour (scheme.text.withAlpha (0.6f));
        g.setFont (KV::uiFont (14.0f));
        g.drawText ("No user presets yet", list.getBounds(), juce::Justification::centred, true);
    }
}

int PresetPanel::getNumRows()
{
    return (int) entries().size();
}

void PresetPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A ListBox may ask for rows past the end of the model.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;
    if (rowIsSelected)
    {
        g.setColour (scheme.control);
        g.fillRect (0, 0, width, height);
    }
    const auto& entry = entries()[(size_t) row];
    // The fill follows the list's selection, which the arrow keys move; accent and bold stay on
    // the preset that was current when the panel was built.
    const bool current = entry.index == selectedIndex;
    g.setColour (current ? scheme.accent : scheme.text);
    g.setFont (KV::uiFont (14.0f, current ? juce::Font::bold : juce::Font::plain));
    g.drawText (entry.name, kInset, 0, width - 2 * kInset, height, juce::Justification::centredLeft, true);
}

void PresetPanel::chooseRow (int row)
{
    if (juce::isPositiveAndBelow (row, getNumRows()))
        KV::invokeCallback (onChoose, entries()[(size_t) row].index);
}

void PresetPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    chooseRow (row);
}

void PresetPanel::returnKeyPressed (int row)
{
    chooseRow (row);
}

void PresetPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! panelBounds.contains (e.getEventRelativeTo (this).getPosition()))
        KV::invokeCallback (onDismiss);
}

bool PresetPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        KV::invokeCallback (onDismiss);
        return true;
    }
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        // Left shows the system section and right the user section. The list has the focus but
        // leaves these keys unhandled, so they bubble up to here.
        showSection (key == juce::KeyPress::rightKey);
        return true;
    }
    return false;
}

void PresetPanel::focusGained (FocusChangeType)
{
    // Passes the focus on so that the up, down and return keys work at once.
    list.grabKeyboardFocus();
}
