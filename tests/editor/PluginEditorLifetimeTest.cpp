#include "EditorFixture.h"
#include "LoadingThreads.h"
#include "SampleFolder.h"
#include "ScriptedAudioFormat.h"
#include "StandaloneProcessor.h"

#include "engine/Resampler.h"

#include "widgets/OverlaySupport.h"

// An editor destroyed while overlays are open or their deletion is still queued: the suite runs
// under AddressSanitizer, which sees any use of a deleted overlay, view or combo.

namespace
{
    struct EditorWithCombo
    {
        editortest::ProcessorUnderTest fixture;
        std::unique_ptr<KorvanePluginEditor> editor = std::make_unique<KorvanePluginEditor> (fixture.processor);
        KV::PanelComboBox combo;

        EditorWithCombo()
        {
            for (int id = 1; id <= 3; ++id)
                combo.addItem ("Item " + juce::String (id), id);
            combo.setSelectedId (1, juce::dontSendNotification);
            combo.setBounds (100, 100, 120, 24);
            editor->blendComponent.addAndMakeVisible (combo);
        }

        BlendComponent& view() { return editor->blendComponent; }

        void openList()
        {
            view().openDropdownPanel (combo, BlendComponent::entriesFromCombo (combo), false);
        }
    };
}

TEST (OverlayLifetime, ChoiceIsAppliedFromALaterMessageAfterTheListIsGone)
{
    EditorWithCombo setup;
    setup.openList();
    ASSERT_NE (setup.view().dropdownPanel, nullptr);
    EXPECT_EQ (setup.view().dropdownPanel->getBounds(), setup.view().getLocalBounds());

    setup.openList(); // a second request while one is open is ignored
    setup.view().dismissDropdownPanel (3);
    EXPECT_EQ (setup.view().dropdownPanel, nullptr);
    EXPECT_EQ (setup.combo.getSelectedId(), 1);
    editortest::pumpMessages();
    EXPECT_EQ (setup.combo.getSelectedId(), 3);

    setup.openList();
    setup.view().dismissDropdownPanel (0); // dismissed: nothing chosen
    editortest::pumpMessages();
    EXPECT_EQ (setup.combo.getSelectedId(), 3);
}

TEST (OverlayLifetime, EditorDestroyedWithADismissedListPending)
{
    EditorWithCombo setup;
    setup.openList();
    setup.view().dismissDropdownPanel (2);
    setup.editor.reset();
    editortest::pumpMessages(); // the message finds the view gone and deletes the list
    EXPECT_EQ (setup.combo.getSelectedId(), 1);
}

TEST (OverlayLifetime, EditorDestroyedWithAListOpen)
{
    EditorWithCombo setup;
    setup.openList();
    setup.editor.reset();
    editortest::pumpMessages();
}

TEST (OverlayLifetime, EditorDestroyedWithADialogOpenOrItsDeletionPending)
{
    EditorWithCombo setup;
    // The dialog's owner (the preset bar) holds it, closes it through a posted message, and
    // goes first when the view is destroyed.
    std::unique_ptr<InlineDialog> closing (setup.view().showInlineDialog ("Save preset", {}));
    std::unique_ptr<InlineDialog> open (setup.view().showInlineDialog ("Rename preset", "A message"));
    bool answered = false;
    closing->onResult = [&] (int, InlineDialog*) { answered = true; };
    closing->addButton ("OK", 1);
    EXPECT_EQ (open->getParentComponent(), &setup.view());
    EXPECT_EQ (open->getBounds(), setup.view().getLocalBounds());

    KV::closeOverlay (closing);
    open.reset();
    setup.editor.reset();
    editortest::pumpMessages();
    EXPECT_FALSE (answered);
}

TEST (OverlayLifetime, EditorDestroyedWithAPostedPresetMessagePending)
{
    EditorWithCombo setup;
    // A queued notice that a preset was applied, as the preset bar's deferred choice leaves.
    setup.fixture.processor.onStateApplied();
    juce::MessageManager::callAsync ([&processor = setup.fixture.processor] { processor.applyPresetState (statetest::parse (R"({"mode": "Delay"})")); });
    setup.editor.reset();
    editortest::pumpMessages();
}

// Closing and reopening the window must not decode and scale the art again: the processor keeps
// the shared skin while it lives, and lets it go with itself.
TEST (WindowResources, TheArtOutlivesTheWindowAsLongAsTheProcessor)
{
    auto fixture = std::make_unique<editortest::ProcessorUnderTest>();
    fixture->processor.themeIndex.store (KV::kNumThemes - 1);
    ASSERT_EQ (&KV::schemeForThemeIndex (KV::kNumThemes - 1), &KV::kMetallic);
    {
        KorvanePluginEditor editor { fixture->processor };
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    {
        juce::SharedResourcePointer<KV::SkeuomorphicSkin> skin;
        EXPECT_EQ (skin.getReferenceCount(), 2) << "the processor holds the skin the window used";
        EXPECT_GT (skin->getCaches().metallic.size(), 0u) << "the dials' scaled art is kept";
    }
    fixture.reset();
    juce::SharedResourcePointer<KV::SkeuomorphicSkin> fresh;
    EXPECT_EQ (fresh->getCaches().metallic.size(), 0u) << "the processor let its skin go";
}

// The window can close while the player reads a file for one of its pages: the answer finds the
// page gone, and the player still takes the sample.
TEST (PlayerLifetime, ClosingTheWindowWhileASampleLoads)
{
    editortest::ProcessorUnderTest fixture (true);
    auto gate = std::make_shared<scriptedaudio::Gate>();
    fixture.processor.formatManager->registerFormat (new scriptedaudio::Format (gate), false);
    samplefolder::TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("slow.scripted");
    file.replaceWithText ("48000 3000 gate");
    {
        KorvanePluginEditor editor (fixture.processor);
        editortest::waitForSamples (editor);
        editor.audioTab1.loadChosenFile (file);
        gate->waitForArrival();
    }
    gate->open();
    standalone::waitForSources (fixture.processor);
    editortest::pumpMessages();
    EXPECT_EQ (fixture.processor.getSourceLength (1), Resampler::convertedLength (3000, 48000.0, 44100.0));
}

// The plug-in loads no files: no loading thread starts in it, whatever its host and its window do,
// so neither closing its window nor its end ever waits for one.
TEST (PlayerLifetime, ThePluginStartsNoLoadingThread)
{
    ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0)) << "a loading thread of an earlier test still runs";
    auto fixture = std::make_unique<editortest::ProcessorUnderTest> (false);
    auto& processor = fixture->processor;
    processor.prepareToPlay (48000.0, 512);
    {
        KorvanePluginEditor editor (processor);
        editortest::pumpMessages();
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        processor.prepareToPlay (96000.0, 512);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        editortest::pumpMessages();
        EXPECT_EQ (SourceLoader::runningThreads(), 0);
    }
    processor.releaseResources();
    fixture.reset();
    EXPECT_EQ (SourceLoader::runningThreads(), 0);
}
