/*
 * Runs a preset combo, its step arrows and a Save or Edit button against the processor's preset
 * manager. A combo id is the preset's list position plus one, and 0 means nothing is selected. The
 * arrows and the preset panel change the combo's selection, and its change callback applies the
 * preset. currentPresetId remembers the preset by id, so that refreshCombo() can find it again
 * after the list was rebuilt. Saving and deleting go through one dialog at a time, and both
 * refresh the combo from the manager's list afterwards.
 */
#include "widgets/PresetBarComponent.h"

#include "widgets/InlineDialog.h"
#include "widgets/OverlaySupport.h"
#include "widgets/SkeuomorphicSkin.h"
#include "processor/PluginProcessor.h"

namespace
{
    constexpr int kArrowWidth = 24, kComboGap = 2, kSaveGap = 6, kSaveWidth = 46;
    // The fixed parts take 24 + 2 + 2 + 24 + 6 + 46 = 104, so at 164 exactly the least combo width
    // of 60 is left.
    constexpr int kSmallestWideBar = 164; // below this inner width the combo keeps its least width
    constexpr int kLeastComboWidth = 60;
    constexpr int kLongLineTicks = 150, kLineTicks = 60;

    // Both cancelling codes have to be 0, the code the dialog reports for Escape and for a click
    // outside the panel.
    enum SaveCode { cancelCode = 0, saveAsCode = 1, overwriteCode = 2, deleteCode = 3 };
    enum ConfirmCode { keepCode = 0, confirmDeleteCode = 1 };
}

PresetBarComponent::PresetBarComponent (KorvaneAudioProcessor& processorToUse, juce::LookAndFeel& comboLookAndFeel,
                                        juce::LookAndFeel& arrowLookAndFeel)
    : processor (processorToUse)
{
    presetCombo.setTextWhenNothingSelected ("Preset");
    presetCombo.setTextWhenNoChoicesAvailable ("Preset");
    presetCombo.onShowPopup = [this] { openPanel(); };
    presetCombo.onChange = [this] { applySelectedPreset(); };
    presetCombo.setLookAndFeel (&comboLookAndFeel);
    addAndMakeVisible (presetCombo);

    prevButton.onClick = [this] { cyclePreset (-1); };
    nextButton.onClick = [this] { cyclePreset (+1); };
    prevButton.setLookAndFeel (&arrowLookAndFeel);
    nextButton.setLookAndFeel (&arrowLookAndFeel);
    prevButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "preset_previous_png");
    nextButton.getProperties().set (KV::SkeuomorphicSkin::kButtonArt, "preset_next_png");
    auto& saveArt = saveButton.getProperties();
    saveArt.set (KV::SkeuomorphicSkin::kButtonArt, "save_png");
    saveArt.set (KV::SkeuomorphicSkin::kButtonArtText, "Save");
    saveArt.set (KV::SkeuomorphicSkin::kButtonArtAlt, "edit_png");
    saveArt.set (KV::SkeuomorphicSkin::kButtonArtAltText, "Edit");
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    saveButton.onClick = [this] { promptSave(); };
    addAndMakeVisible (saveButton);

    // The items have to exist before an id can be selected below.
    refreshCombo();

    // A new instance applied the first preset while it was built; after a restored host state the
    // sound is the host's, and no preset is named.
    const auto& presets = processor.presetManager.allPresets;
    if (! processor.stateRestored && ! presets.empty())
    {
        // Silent, because the preset is already applied; a notification would apply it a second
        // time.
        presetCombo.setSelectedId (1, juce::dontSendNotification);
        currentPresetId = presets.front().id;
        updateSaveButtonLabel();
    }
}

PresetBarComponent::~PresetBarComponent()
{
    // The look-and-feels belong to the caller, and JUCE expects no component to be using one when
    // it is deleted.
    presetCombo.setLookAndFeel (nullptr);
    prevButton.setLookAndFeel (nullptr);
    nextButton.setLookAndFeel (nullptr);
}

const KV::ColourScheme& PresetBarComponent::activeScheme() const
{
    return KV::schemeForThemeIndex (processor.themeIndex.load());
}

juce::String PresetBarComponent::quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}

void PresetBarComponent::showInfoMessage (const juce::String& text, int ticks)
{
    if (onInfoMessage)
        onInfoMessage (text, ticks);
}

void PresetBarComponent::reportFileProblem()
{
    const auto& problem = processor.presetManager.fileProblem;
    if (problem.isNotEmpty() && onNotice)
        onNotice (problem);
}

//==============================================================================
void PresetBarComponent::refreshCombo()
{
    const auto& presets = processor.presetManager.allPresets;
    // Clearing also drops the selection, which is found again by id below: a preset that moved
    // from place 3 to 5 is then shown with id 5. No step here notifies, since that would run
    // applySelectedPreset() and load the preset over the current sound.
    presetCombo.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presets.size(); ++i)
        presetCombo.addItem (presets[i].name, (int) i + 1);

    int found = 0;
    if (currentPresetId.isNotEmpty())
        for (size_t i = 0; i < presets.size() && found == 0; ++i)
            if (presets[i].id == currentPresetId)
                found = (int) i + 1;
    if (found > 0)
        presetCombo.setSelectedId (found, juce::dontSendNotification);
    else
        currentPresetId.clear();
    updateSaveButtonLabel();
}

PresetBarComponent::EditTarget PresetBarComponent::currentUserPreset() const
{
    const auto& presets = processor.presetManager.allPresets;
    const int id = presetCombo.getSelectedId();
    // No selection, an id beyond the list and a system preset all give an empty target, which the
    // callers read as "nothing to edit".
    if (id < 1 || id > (int) presets.size() || presets[(size_t) id - 1].isSystem)
        return {};
    const auto& preset = presets[(size_t) id - 1];
    return { preset.id, preset.name };
}

void PresetBarComponent::updateSaveButtonLabel()
{
    saveButton.setButtonText (currentUserPreset().id.isNotEmpty() ? "Edit" : "Save");
}

void PresetBarComponent::applySelectedPreset()
{
    auto& manager = processor.presetManager;
    const int id = presetCombo.getSelectedId();
    if (id < 1 || id > (int) manager.allPresets.size())
        return;

    const int index = id - 1;
    // System presets fill the first numSystem places and user presets follow: with 10 of them,
    // index 9 is a system preset and index 10 a user one.
    processor.lastSectionUser = index >= manager.numSystem;
    // Taken before applying: the state-applied notice may lead to a reload of the list.
    const auto preset = manager.allPresets[(size_t) index];
    if (! manager.applyByIndex (index))
        return;
    currentPresetId = preset.id;
    updateSaveButtonLabel();
    showInfoMessage ("Loaded preset: " + quoted (preset.name), kLongLineTicks);
}

void PresetBarComponent::cyclePreset (int step)
{
    const int count = (int) processor.presetManager.allPresets.size();
    if (count == 0)
        return;
    const int selected = presetCombo.getSelectedId();
    // The remainder of a negative number is negative in C++, hence the added count. With 5
    // presets, stepping back from the first gives -1 % 5 = -1, then 4, the last. With nothing
    // selected, forward starts at the first and back at the last.
    const int index = selected >= 1 ? ((selected - 1 + step) % count + count) % count
                                    : (step > 0 ? 0 : count - 1);
    // The synchronous notification runs applySelectedPreset() before this returns. With a single
    // preset the id does not change, so nothing is applied again.
    presetCombo.setSelectedId (index + 1, juce::sendNotificationSync);
}

//==============================================================================
void PresetBarComponent::openPanel()
{
    auto* parent = getParentComponent();
    // The panel becomes a child of the bar's parent, so that it can reach beyond the bar's own
    // bounds; without a parent it has no place to go.
    if (presetPanel != nullptr || parent == nullptr)
        return;

    // Presets another instance wrote since the last look appear.
    auto& manager = processor.presetManager;
    // The reload has to come before the entries are built, because they carry positions in the new
    // list, and the combo must use the same positions when a choice comes back.
    manager.reload();
    refreshCombo();
    reportFileProblem();

    // Each entry keeps its index in the whole list, not in its section, so a choice from either
    // section leads straight to a combo id.
    std::vector<PresetPanel::Entry> systemEntries, userEntries;
    for (size_t i = 0; i < manager.allPresets.size(); ++i)
        ((int) i < manager.numSystem ? systemEntries : userEntries).push_back ({ manager.allPresets[i].name, (int) i });

    // With nothing selected the index passed is 0 - 1 = -1.
    presetPanel = std::make_unique<PresetPanel> (activeScheme(), std::move (systemEntries), std::move (userEntries),
                                                 presetCombo.getSelectedId() - 1, processor.lastSectionUser);
    presetPanel->onChoose = [this] (int index) { dismissPanel (index); };
    presetPanel->onDismiss = [this] { dismissPanel (-1); };
    presetPanel->onSectionChanged = [this] (bool user) { processor.lastSectionUser = user; };
    parent->addAndMakeVisible (*presetPanel);

    // The list spans from the left end of "<" to the right end of ">".
    const auto arrows = prevButton.getBounds().isEmpty() ? nextButton.getBounds()
                      : nextButton.getBounds().isEmpty() ? prevButton.getBounds()
                      : prevButton.getBounds().getUnion (nextButton.getBounds());
    // The button bounds are relative to the bar; adding the bar's position turns them into the
    // parent's coordinates, in which the panel lives.
    presetPanel->setAnchor (arrows + getPosition(), panelBottomLimit);
    presetPanel->list.grabKeyboardFocus();
}

void PresetBarComponent::dismissPanel (int index)
{
    // The choice is applied from the later message, once the panel's callback has returned and the
    // panel is hidden. An index of -1 means dismissed without a choice.
    KV::closeOverlay (presetPanel, [bar = juce::Component::SafePointer<PresetBarComponent> (this), index]
    {
        // Choosing the preset the combo already shows changes nothing, so applies nothing.
        if (bar != nullptr && index >= 0)
            bar->presetCombo.setSelectedId (index + 1, juce::sendNotificationSync);
    });
}

//==============================================================================
bool PresetBarComponent::openDialogWith (const juce::String& title, const juce::String& message)
{
    // Refuses while another dialog is held, so a caller that wants a second one has to close the
    // first. After false, callers must not touch openDialog.
    if (! makeDialog || openDialog != nullptr)
        return false;
    // Takes ownership of the dialog makeDialog returns.
    openDialog.reset (makeDialog (title, message));
    return openDialog != nullptr;
}

void PresetBarComponent::closeDialog()
{
    KV::closeOverlay (openDialog);
}

void PresetBarComponent::promptSave()
{
    // Taken once and captured by value, so Overwrite and Delete still mean this preset if the
    // selection or the list changes while the dialog is open.
    const auto target = currentUserPreset();
    if (! openDialogWith ("Save Preset", "Name for the preset:"))
        return;

    const bool editing = target.id.isNotEmpty();
    openDialog->addTextEditor ("name", target.name, "Preset name:");
    // Added first because Return answers with the first button: Return saves a new preset and does
    // not overwrite one.
    openDialog->addButton ("Save As", saveAsCode);
    if (editing)
    {
        openDialog->addButton ("Overwrite", overwriteCode);
        openDialog->addButton ("Delete", deleteCode);
    }
    openDialog->addButton ("Cancel", cancelCode);
    openDialog->onResult = [this, target] (int code, InlineDialog*) { handleSaveResult (code, target); };
}

void PresetBarComponent::handleSaveResult (int code, const EditTarget& target)
{
    if (code == saveAsCode || code == overwriteCode)
    {
        // store() closes the dialog itself, and only after something was stored, so the user can
        // try again with the typed name.
        store (code, target);
        return;
    }
    // Has to come before confirmDelete(), which opens a dialog of its own. Closing clears
    // onResult, but target stays valid: it lives in the copy of the callback that
    // KV::invokeCallback is running.
    closeDialog();
    if (code == deleteCode)
        confirmDelete (target);
}

void PresetBarComponent::store (int code, const EditTarget& target)
{
    // Trimmed, so a name of nothing but spaces counts as empty.
    const auto name = openDialog->getTextEditorContents ("name").trim();
    if (name.isEmpty())
    {
        // The dialog stays open and says what it lacks.
        openDialog->setMessageBold (true);
        openDialog->setMessage ("A preset needs a name: type one below.");
        return;
    }

    auto& manager = processor.presetManager;
    const bool overwritten = code == overwriteCode && manager.overwriteUser (target.id, name);
    // An overwrite that stored nothing though the file gave no trouble found its preset gone, deleted
    // by another instance meanwhile: the sound the user chose to keep is saved as a new preset.
    const bool deletedElsewhere = code == overwriteCode && ! overwritten && manager.fileProblem.isEmpty();
    // A successful overwrite keeps its id, and Save As or a preset deleted elsewhere gets a new
    // one. An overwrite that failed with a file problem leaves the id empty, which ends below with
    // the dialog still open.
    const auto newId = overwritten ? target.id
                     : code == saveAsCode || deletedElsewhere ? manager.saveAsUser (name)
                     : juce::String();
    // Set before the refresh, so that refreshCombo() selects the preset just stored.
    if (newId.isNotEmpty())
        currentPresetId = newId;
    // The manager's lists now match the disk, whatever happened: the combo follows them.
    refreshCombo();
    reportFileProblem();
    if (newId.isEmpty())
        return; // nothing was stored: the dialog stays open with the name the user typed

    processor.lastSectionUser = true;
    if (PresetManager::sharedContainerUnavailable() && onNotice)
        onNotice ("Preset saved, but shared storage is unavailable: presets stay per app");
    if (deletedElsewhere)
        showInfoMessage ("Saved as a new preset: " + quoted (name) + " (it was deleted elsewhere)", kLongLineTicks);
    else
        showInfoMessage ((overwritten ? "Updated preset: " : "Saved preset: ") + quoted (name), kLineTicks);
    closeDialog();
}

void PresetBarComponent::confirmDelete (const EditTarget& target)
{
    if (! openDialogWith ("Are you sure?", quoted (target.name) + " will be permanently deleted."))
        return;
    openDialog->setMessageBold (true);
    openDialog->addButton ("Delete", confirmDeleteCode);
    openDialog->setButtonTextColour (confirmDeleteCode, juce::Colours::red);
    openDialog->addButton ("Cancel", keepCode);
    openDialog->onResult = [this, target] (int code, InlineDialog*)
    {
        // Closes on every answer, before the outcome is looked at; target remains usable through
        // the running copy of the callback.
        closeDialog();
        if (code != confirmDeleteCode)
            return;
        const bool deleted = processor.presetManager.deleteUser (target.id);
        // If the deleted preset was the selected one, its id is no longer found: the combo shows
        // no selection and the button returns to "Save".
        refreshCombo();
        reportFileProblem();
        if (deleted)
            showInfoMessage ("Deleted preset: " + quoted (target.name), kLineTicks);
    };
}

//==============================================================================
void PresetBarComponent::setImageButtonGrowth (int arrows, int save, int comboHeight)
{
    // Negative values count as 0, and a height of 0 means no cap. The values are only stored here
    // and take effect at the next resized().
    arrowGrowth = juce::jmax (arrows, 0);
    saveGrowth = juce::jmax (save, 0);
    comboHeightCap = juce::jmax (comboHeight, 0);
}

void PresetBarComponent::resized()
{
    const int h = juce::jmax (getHeight(), 0);
    // The larger growth is kept free at both ends, so the outer buttons can widen without leaving
    // the bar.
    const int growth = juce::jmax (arrowGrowth, saveGrowth);
    const int inner = getWidth() - 2 * growth;
    int remaining = juce::jmax (inner, 0);

    const int fixedParts = kArrowWidth + kComboGap + kComboGap + kArrowWidth + kSaveGap + kSaveWidth;
    // At an inner width of 130 the combo still asks for 60, and Save, last in line, gets the
    // remaining 12 of its 46.
    const int comboWidth = inner < kSmallestWideBar ? kLeastComboWidth : juce::jmin (maxComboWidth, remaining - fixedParts);
    // A cap taller than the bar is ignored, and the combo then fills the full height.
    const int comboHeight = comboHeightCap > 0 && comboHeightCap <= h ? comboHeightCap : h;
    const int comboY = (h - comboHeight) / 2;

    // Left to right, each part takes what it wants of what is left.
    int x = growth;
    // Each call moves x and shrinks remaining, so the calls below must follow the order on screen,
    // gaps included. Once nothing is left, a part gets width 0.
    const auto take = [&] (int wanted)
    {
        const int width = juce::jlimit (0, remaining, wanted);
        const int start = x;
        remaining -= width;
        x += width;
        return juce::Range<int> (start, start + width);
    };
    const auto widened = [h] (juce::Range<int> span, int by)
    {
        // A span from 4 to 28 grown by 4 becomes 0 to 32 at full bar height. That reaches across
        // the gap of 2 and 2 pixels into the combo.
        return juce::Rectangle<int> (span.getStart() - by, 0, juce::jmax (span.getLength() + 2 * by, 0), h);
    };

    const auto prev = take (kArrowWidth);
    take (kComboGap);
    const auto combo = take (comboWidth);
    take (kComboGap);
    const auto next = take (kArrowWidth);
    take (kSaveGap);
    const auto save = take (kSaveWidth);

    prevButton.setBounds (widened (prev, arrowGrowth));
    nextButton.setBounds (widened (next, arrowGrowth));
    presetCombo.setBounds (combo.getStart(), comboY, combo.getLength(), comboHeight);
    // A grown Save button uses the bar's full height; otherwise it lines up with the combo.
    if (saveGrowth > 0)
        saveButton.setBounds (widened (save, saveGrowth));
    else
        saveButton.setBounds (save.getStart(), comboY, save.getLength(), comboHeight);
}
