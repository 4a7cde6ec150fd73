#include "FuzzEntries.h"
#include "../RawNames.h"
#include "../ScopedEnvironment.h"
#include "../StandaloneProcessor.h"

#include "editor/AudioTabComponent.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterText.h"
#include "processor/SampleFiles.h"
#include "processor/StoredText.h"
#include "runs/AutoRunController.h"
#include "widgets/LayoutClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
    constexpr int kStateMark = 0x21324356; // the framework's mark of XML in a binary block
    constexpr int kPresetsApplied = 8;     // enough to reach every kind of item, few enough to keep the pace
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // A private folder shaped as the standalone's place on disk: its program two levels below the
    // folder whose "Resources" holds the tour scripts. Made once, removed when the program ends.
    struct TourFolder
    {
        juce::TemporaryFile root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimvale-tours") };
        const juce::File program = root.getFile().getChildFile ("build/bin/Brimvale");
        const juce::File script = root.getFile().getChildFile ("Resources/demo_script_fuzz.json");

        TourFolder()
        {
            program.getParentDirectory().createDirectory();
            script.getParentDirectory().createDirectory();
        }

        ~TourFolder() { root.getFile().deleteRecursively(); }
    };

    // The standalone's window on the processor, prepared as a device would: opened by the first
    // tour and kept for the next (opening it loads the demo loop, which would take most of each
    // input's time).
    KorvanePluginEditor& standaloneWindow (KorvaneAudioProcessor& processor)
    {
        if (processor.getActiveEditor() == nullptr)
        {
            processor.setRateAndBufferSizeDetails (kRate, kBlock);
            processor.prepareToPlay (kRate, kBlock);
        }
        return dynamic_cast<KorvanePluginEditor&> (*processor.createEditorIfNeeded());
    }

    // The clock's beats at which a run of these steps does something new: halfway through each
    // step (its rides moving) and at its end, where the next one starts or the run ends.
    std::vector<double> beatsOfEveryStep (const std::vector<DemoController::Step>& steps)
    {
        std::vector<double> beats;
        double start = 0.0;
        for (const auto& step : steps)
        {
            const double length = ScriptedRun::beatsPerBar * step.bars;
            beats.push_back (start + length / 2.0);
            beats.push_back (start += length);
        }
        return beats;
    }

    constexpr int kStandaloneChrome = 36 + 30;                    // the standalone's bar and tab row
    constexpr int kLargestWindowSide = 32767 + kStandaloneChrome; // a display's longest side, with them

    // A broken promise stops the program, so that the fuzzer and the replaying test both see it.
    void require (bool holds, const juce::String& what)
    {
        if (holds)
            return;
        std::fprintf (stderr, "%s\n", what.toRawUTF8());
        std::abort();
    }

    // Whatever a string holds, its copy routines measure it as it is held.
    void requireMeasuredAsHeld (const juce::String& text, const char* what)
    {
        require (text.getNumBytesAsUTF8() == std::strlen (text.toRawUTF8()), juce::String (what) + " holds bytes its copies measure differently");
    }

    // What a host or a text field hands over is a valid string: bytes that are not UTF-8 are taken
    // as one character each.
    juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);
        if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
            return juce::String::fromUTF8 (chars, (int) size);
        juce::String text;
        for (std::size_t i = 0; i < size; ++i)
            text += juce::String::charToString ((juce::juce_wchar) data[i]);
        return text;
    }

    void requireFiniteReading (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        const auto value = ParameterText::valueForText (parameter.paramID, text);
        require (! value || std::isfinite (*value), parameter.paramID + " reads a non-finite value from \"" + text + "\"");
    }

    // The parameter takes what the text stands for, as when a host sets it from a typed text.
    void typeInto (KorvaneAudioProcessor& processor, juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        requireFiniteReading (parameter, text);
        parameter.setValueNotifyingHost (parameter.getValueForText (text));
        const float value = processor.apvts.getRawParameterValue (parameter.paramID)->load();
        const auto& range = parameter.getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end,
                 parameter.paramID + " holds " + juce::String (value) + " after \"" + text + "\"");
    }

    using Geometry = KorvanePluginEditor::CanvasGeometry;

    void requireShowable (juce::Rectangle<int> size, const juce::String& what)
    {
        require (size.getWidth() >= 1 && size.getHeight() >= 1 && size.getWidth() <= kLargestWindowSide
                     && size.getHeight() <= kLargestWindowSide,
                 what + " is " + size.toString());
    }

    void requireScaling (const juce::AffineTransform& transform, const juce::String& what)
    {
        const bool finite = std::isfinite (transform.mat00) && std::isfinite (transform.mat01) && std::isfinite (transform.mat02)
                            && std::isfinite (transform.mat10) && std::isfinite (transform.mat11) && std::isfinite (transform.mat12);
        require (finite && transform.mat00 > 0.0f && transform.mat11 > 0.0f, what + " has no usable transform");
    }

    // The standalone's window and its "Blend" tab at the sizes the window can take, and the
    // plug-in's window at its limits.
    void requireSoundGeometry (const Geometry& geometry)
    {
        requireShowable (geometry.panelCanvas(), "the canvas");
        require (! geometry.screenCanvas().isEmpty(), "the screen has no area");
        const float scale = geometry.previewOpenScale();
        require (std::isfinite (scale) && scale > 0.0f, "the open scale is " + juce::String (scale));

        const auto open = geometry.standaloneOpenSize();
        const auto limits = geometry.standaloneSizeLimits();
        requireShowable (open, "the open window");
        require (limits.smallest.getWidth() <= open.getWidth() && limits.smallest.getHeight() <= open.getHeight()
                     && open.getWidth() <= limits.largest.getWidth() && open.getHeight() <= limits.largest.getHeight(),
                 "the open window " + open.toString() + " lies outside its limits");
        for (const auto window : { open, limits.smallest, limits.largest, open.withHeight (kStandaloneChrome + 1) })
        {
            const auto frame = window.withTrimmedTop (kStandaloneChrome);
            if (const auto placement = geometry.screenPlacement (frame))
            {
                requireShowable (placement->canvas, "the canvas in " + frame.toString());
                requireScaling (placement->transform, "the canvas in " + frame.toString());
            }
        }

        const auto canvas = geometry.panelCanvas();
        for (const double factor : { 0.8, 1.0, 2.5 })
        {
            const juce::Rectangle<int> window ((int) (canvas.getWidth() * factor), (int) (canvas.getHeight() * factor));
            requireScaling (Geometry::fitCanvas (geometry.panelCanvasFor (window), window), "the plug-in window " + window.toString());
        }
    }

    // The simulated device's geometry, in the plug-in and in the standalone.
    void requireSoundState (const KV::PreviewState& state)
    {
        const auto& profile = state.profile;
        require (profile.safeWidth() <= profile.width && profile.safeHeight() <= profile.height, "an inset is negative");
        for (const bool standalone : { false, true })
            requireSoundGeometry ({ KV::layoutClassOf (state.view), profile, standalone });
    }

    constexpr int kBlocksPlayed = 3;

    // A folder of this process's own, in memory where the system offers one.
    juce::File sampleFolder()
    {
        const auto shm = juce::File ("/dev/shm");
        return (shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getChildFile ("brimvale-fuzz-samples-" + juce::String ((int) getpid()));
    }

    // The standalone's sample page on the folder, its loads made by the processor's player.
    std::unique_ptr<AudioTabComponent> samplePage (KorvaneAudioProcessor& processor, const juce::File& folder)
    {
        auto page = std::make_unique<AudioTabComponent> (*processor.formatManager, folder);
        page->onLoadRequested = [&processor] (const juce::File& file, StandalonePlayer::LoadCallback done)
        {
            processor.loadSourceFile (1, file, std::move (done));
        };
        page->setStandaloneMode (true);
        page->setSize (600, 300);
        return page;
    }

    // The bytes as a file in the folder with the first extension of each format the player reads,
    // handed to `use` one format after another.
    template <typename Use>
    void asFileOfEachFormat (juce::AudioFormatManager& formats, const juce::File& folder, const std::uint8_t* data,
                             std::size_t size, Use&& use)
    {
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            const auto file = folder.getChildFile ("fuzzed" + formats.getKnownFormat (i)->getFileExtensions()[0]);
            file.replaceWithData (data, size);
            use (file);
        }
    }

    constexpr int kFramesAtEachEnd = 256;

    // What the player's header checks passed: every metadata text and the channel layout, then the
    // first and the last frames of every channel (the checks keep those few).
    void readMetadataAndEnds (juce::AudioFormatReader& reader)
    {
        const auto& keys = reader.metadataValues.getAllKeys();
        const auto& values = reader.metadataValues.getAllValues();
        for (int i = 0; i < keys.size(); ++i)
        {
            requireMeasuredAsHeld (keys[i], "a metadata key");
            requireMeasuredAsHeld (values[i], "a metadata value");
        }
        require (reader.getChannelLayout().size() == (int) reader.numChannels, "the channel layout names another number of channels");

        const auto length = reader.lengthInSamples;
        const int frames = (int) std::min ((juce::int64) kFramesAtEachEnd, length);
        juce::AudioBuffer<float> ends ((int) reader.numChannels, frames);
        for (const auto start : { (juce::int64) 0, length - frames })
            reader.read (ends.getArrayOfWritePointers(), ends.getNumChannels(), start, frames);
    }

    void waitWhileLoading (const AudioTabComponent& page)
    {
        while (page.isLoading())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // A few blocks through the effect, then dry; a sample that is not a number is a finding.
    void playSomeBlocks (KorvaneAudioProcessor& processor)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        for (const auto mode : { KorvaneAudioProcessor::Blended, KorvaneAudioProcessor::Audio1 })
        {
            processor.setPlayMode (mode);
            for (int b = 0; b < kBlocksPlayed; ++b)
            {
                block.clear();
                processor.processBlock (block, midi);
                for (int c = 0; c < block.getNumChannels(); ++c)
                    for (int i = 0; i < kBlock; ++i)
                        if (! std::isfinite (block.getSample (c, i)))
                            std::abort();
            }
        }
        processor.setPlayMode (KorvaneAudioProcessor::Stopped);
    }

    // How many items a preset file's list holds; only for text the preset manager read without
    // trouble, which the framework's reader takes safely.
    int listLength (const juce::String& text)
    {
        const auto parsed = juce::JSON::parse (text);
        return (parsed.isArray() ? parsed : parsed.getProperty ("presets", {})).size();
    }

    // A change writes back every item of the list it read, those the reader cannot use included,
    // into a file that reads again without trouble and with the same presets.
    void expectNothingLost (PresetManager& manager, const std::uint8_t* data, std::size_t size)
    {
        const auto presetsBefore = manager.allPresets.size();
        const auto read = storedText::utf8Text (data, size);
        const auto written = PresetManager::getUserPresetsFile().loadFileAsString();
        manager.reload();
        if (read && manager.fileProblem.isEmpty() && manager.allPresets.size() == presetsBefore
            && listLength (*read) == listLength (written))
            return;
        std::fprintf (stderr, "the written preset file lost items or cannot be read again: %s\n", manager.fileProblem.toRawUTF8());
        std::abort();
    }
}

void fuzzing::readHostState (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    // A host saves its project after it restored one, and saves the processor's state with it.
    const auto restoreThenSave = [&processor] (const void* block, std::size_t blockSize)
    {
        processor.setStateInformation (block, (int) blockSize);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
    };
    restoreThenSave (data, size);

    juce::MemoryOutputStream framed;
    framed.writeInt (kStateMark);
    framed.writeInt ((int) size);
    framed.write (data, size);
    framed.writeByte (0);
    restoreThenSave (framed.getData(), framed.getDataSize());
}

void fuzzing::readUserPresetFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto file = PresetManager::getUserPresetsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    auto& manager = processor.presetManager;
    manager.reload();
    const bool readable = manager.fileProblem.isEmpty();
    const int end = std::min ((int) manager.allPresets.size(), manager.numSystem + kPresetsApplied);
    for (int i = manager.numSystem; i < end; ++i)
        manager.applyByIndex (i);
    if ((int) manager.allPresets.size() > manager.numSystem
        && manager.overwriteUser (manager.allPresets[(size_t) manager.numSystem].id, "Fuzzed") && readable)
        expectNothingLost (manager, data, size);
}

void fuzzing::playTourScript (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    static const TourFolder folder;
    folder.script.replaceWithData (data, size);
    auto& window = standaloneWindow (processor);
    processor.presetManager.applyByIndex (0); // the sound of a fresh start

    auto& tour = window.demoController;
    tour.programFile = folder.program;
    // The demo menu lists the scripts found above the program and selects the first.
    const auto scripts = DemoController::availableScripts (folder.program);
    if (! scripts.empty())
        tour.selectedScriptId = scripts.front().id;
    tour.start();

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    const auto steps = tour.plannedSteps();
    for (const double beat : beatsOfEveryStep (steps))
    {
        if (! tour.running)
            break;
        tour.tick (beat);
        block.clear();
        processor.processBlock (block, midi);
    }
    if (tour.running)
        tour.stop ({}, true);
    if (std::any_of (steps.begin(), steps.end(), [] (const auto& step) { return step.sample.isNotEmpty(); }))
        window.loadDefaultSamples();
}

void fuzzing::WindowFirst::operator() (KorvaneAudioProcessor* processor) const
{
    delete processor->getActiveEditor();
    delete processor;
}

fuzzing::Processor fuzzing::makeProcessorFor (Entry entry)
{
    const bool standaloneOnly = entry == playTourScript || entry == loadSampleFile || entry == readSampleHeader
                                || entry == readNamesAndEnvironment;
    return Processor (standaloneOnly ? standalone::makeProcessor().release() : new KorvaneAudioProcessor());
}

void fuzzing::typeParameterText (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto text = textOf (data, size);
    for (auto* hosted : processor.getParameters())
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*hosted);
        typeInto (processor, parameter, text);
        typeInto (processor, parameter, parameter.getCurrentValueAsText());
    }
}

void fuzzing::readLayoutAndScreen (KorvaneAudioProcessor&, const std::uint8_t* data, std::size_t size)
{
    const auto lines = juce::StringArray::fromLines (textOf (data, size));
    const auto variable = [&lines] (int line, const juce::String& name)
    {
        return lines[line].startsWith (name + "=") ? lines[line].fromFirstOccurrenceOf ("=", false, false) : lines[line];
    };
    requireSoundState (KV::previewStateFromEnvironment (variable (0, "BRIMVALE_LAYOUT"), variable (1, "BRIMVALE_SCREEN")));
}

void fuzzing::loadSampleFile (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    if (! processor.isAudioDeviceOpen())
        processor.prepareToPlay (kRate, kBlock);
    const auto folder = sampleFolder();
    folder.createDirectory();

    auto page = samplePage (processor, folder);
    asFileOfEachFormat (*processor.formatManager, folder, data, size, [&processor, &page] (const juce::File& file)
    {
        page->loadChosenFile (file);
        waitWhileLoading (*page);
        // A refused file leaves the sample before it, already played.
        if (page->refusalLabel.getText().isNotEmpty())
            return;
        page->waveform.createComponentSnapshot (page->waveform.getLocalBounds());
        playSomeBlocks (processor);
    });
    folder.deleteRecursively();
}

void fuzzing::readSampleHeader (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto folder = sampleFolder();
    folder.createDirectory();
    asFileOfEachFormat (*processor.formatManager, folder, data, size, [&processor] (const juce::File& file)
    {
        juce::String why;
        if (const auto reader = SampleFiles::open (*processor.formatManager, file, [] { return true; }, why))
            readMetadataAndEnds (*reader);
    });
    folder.deleteRecursively();
}

namespace
{
    constexpr std::size_t kLongestName = 200; // with its prefix and extension, within a file system's 255 bytes

    // A private folder of names: the samples folder, the Resources folder above a program, and a
    // place for configuration folders. Made once, emptied for each input, removed when the program ends.
    struct NamesFolder
    {
        juce::TemporaryFile root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimvale-names") };
        const juce::File samples = root.getFile().getChildFile ("samples");
        const juce::File resources = root.getFile().getChildFile ("Resources");
        const juce::File program = root.getFile().getChildFile ("build/bin/Brimvale");
        const juce::File configHomes = root.getFile().getChildFile ("config");
        const juce::File status = root.getFile().getChildFile ("status.json");

        NamesFolder() { program.getParentDirectory().createDirectory(); }
        ~NamesFolder() { root.getFile().deleteRecursively(); }

        void empty() const
        {
            for (const auto& folder : { samples, resources, configHomes })
            {
                folder.deleteRecursively();
                folder.createDirectory();
            }
            status.deleteFile();
        }
    };

    std::vector<std::string> linesOf (const std::uint8_t* data, std::size_t size)
    {
        std::vector<std::string> lines (1);
        for (std::size_t i = 0; i < size; ++i)
        {
            if (data[i] == '\n')
                lines.emplace_back();
            else
                lines.back() += (char) data[i];
        }
        return lines;
    }

    // The value a line "NAME=value" gives the variable, else the fallback.
    std::string valueOf (const std::vector<std::string>& lines, const std::string& name, const std::string& fallback)
    {
        for (const auto& line : lines)
            if (line.compare (0, name.size() + 1, name + "=") == 0)
                return line.substr (name.size() + 1);
        return fallback;
    }

    // As a file system holds a name: to its first zero byte, no '/', at most kLongestName bytes.
    std::string fileNameOf (std::string line)
    {
        line = line.substr (0, std::min ({ line.find ('\0'), line.size(), kLongestName }));
        std::replace (line.begin(), line.end(), '/', '_');
        return line;
    }

    // The sample page steps onto the first file of its folder, as ">" does, and loads it.
    void stepToTheFirstSample (KorvaneAudioProcessor& processor, const juce::File& folder)
    {
        auto page = samplePage (processor, folder);
        page->nextButton.onClick();
        waitWhileLoading (*page);
        requireMeasuredAsHeld (page->fileNameLabel.getText(), "the sample's name");
        requireMeasuredAsHeld (page->refusalLabel.getText(), "the sample's refusal");
    }

    // The demo menu's list, each tour in it planned as the Demo button plans it.
    void listAndPlanTours (KorvanePluginEditor& window, const juce::File& program)
    {
        auto& tour = window.demoController;
        tour.programFile = program;
        for (const auto& script : DemoController::availableScripts (program))
        {
            requireMeasuredAsHeld (script.id, "a tour's id");
            requireMeasuredAsHeld (script.title, "a tour's title");
            tour.selectedScriptId = script.id;
            juce::String error;
            tour.plan (error);
            requireMeasuredAsHeld (error, "a tour's error");
        }
    }

    // A plug-in processor made as a host makes one, reading its configuration folder.
    void makePluginWith (const std::string& configHome, const NamesFolder& folder)
    {
        const auto placed = configHome.empty() || configHome[0] != '/' ? configHome
                                                                          : folder.configHomes.getFullPathName().toStdString() + configHome;
        const testenvironment::ScopedEnvironment environment ({ { "XDG_CONFIG_HOME", placed.c_str() } });
        const KorvaneAudioProcessor plugin;
        requireMeasuredAsHeld (PresetManager::getUserPresetsFile().getFullPathName(), "the user preset file's path");
    }

    // An auto-run begun on the window as the standalone begins it, then ended with its window.
    void beginAndEndAutoRun (KorvanePluginEditor& window, const std::string& mode, const NamesFolder& folder)
    {
        {
            const testenvironment::ScopedEnvironment environment ({ { "BRIMVALE_AUTORUN", mode.c_str() },
                                                                    { "BRIMVALE_AUTORUN_STATUS", folder.status.getFullPathName().toRawUTF8() },
                                                                    { "BRIMVALE_AUTORUN_QUIT", "0" } });
            AutoRunController autoRun (window);
            autoRun.begin();
        }
        if (folder.status.existsAsFile())
            require (juce::JSON::parse (folder.status.loadFileAsString()).isObject(), "the auto-run status is no JSON object");
    }
}

void fuzzing::readNamesAndEnvironment (KorvaneAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    static const NamesFolder folder;
    folder.empty();
    auto& window = standaloneWindow (processor);
    const auto lines = linesOf (data, size);
    const auto name = fileNameOf (lines.front());
    const std::string bytes (reinterpret_cast<const char*> (data), size);

    if (rawnames::writeFile (folder.samples, name + ".wav", bytes))
        stepToTheFirstSample (processor, folder.samples);
    if (rawnames::writeFile (folder.resources, "demo_script_" + name + ".json", bytes))
        listAndPlanTours (window, folder.program);

    makePluginWith (valueOf (lines, "XDG_CONFIG_HOME", lines.front()), folder);
    {
        const testenvironment::ScopedEnvironment environment ({ { "BRIMVALE_LAYOUT", valueOf (lines, "BRIMVALE_LAYOUT", lines.front()).c_str() },
                                                                { "BRIMVALE_SCREEN", valueOf (lines, "BRIMVALE_SCREEN", lines.front()).c_str() } });
        requireSoundState (KV::previewStateFromEnvironment());
    }
    beginAndEndAutoRun (window, valueOf (lines, "BRIMVALE_AUTORUN", lines.front()), folder);
}
