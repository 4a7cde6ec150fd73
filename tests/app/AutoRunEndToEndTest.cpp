// The built desktop standalone driven unattended, as another program drives it: started by its
// absolute path on a private X server, with a private PulseAudio null sink as its sound card and a
// fresh home folder, told by BRIMVALE_AUTORUN what to run, watched through its status file and
// started with its go file; and its window closed by the user during a run. The program finds its
// output folders by walking up from itself, so it runs from a scratch tree shaped like the source
// tree (never the developer's own Resources).

#include <gtest/gtest.h>

#include "PrivateSession.h"
#include "RunOutputs.h"
#include "XvfbDisplay.h"

#include <csignal>
#include <filesystem>
#include <iostream>

using e2e::PrivateSession;
using e2e::tail;

namespace
{
    // How long a wait lets the status file stay unchanged: a running run rewrites it at each second
    // of its clock, and the program fails a run whose clock stands still for two minutes itself.
    // So a wait follows a slow run as long as it moves on, and still ends when the program hangs.
    constexpr int kQuietMilliseconds = 150000;

    // Holds a program still (SIGSTOP) while it lives, and lets it go on after.
    struct HeldProcess
    {
        explicit HeldProcess (SpawnedProcess& p) : process (p) { ::kill (process.processId(), SIGSTOP); }
        ~HeldProcess() { ::kill (process.processId(), SIGCONT); }
        SpawnedProcess& process;
    };

    // A tree the program takes for its source tree: CMakeLists.txt, Resources/ and the built
    // program two levels below, as a build puts it.
    struct ScratchInstall
    {
        explicit ScratchInstall (const juce::File& root)
            : tree (root.getChildFile ("tree")),
              resources (tree.getChildFile ("Resources")),
              program (tree.getChildFile ("build/Standalone/Brimvale"))
        {
            resources.createDirectory();
            program.getParentDirectory().createDirectory();
            tree.getChildFile ("CMakeLists.txt").replaceWithText ("project(Scratch)\n");
            // A link where the file system allows one, else a copy; either keeps the build's bytes.
            std::error_code error;
            std::filesystem::create_hard_link (BRIMVALE_STANDALONE, program.getFullPathName().toStdString(), error);
            if (error)
                std::filesystem::copy_file (BRIMVALE_STANDALONE, program.getFullPathName().toStdString(), error);
        }

        const juce::File tree, resources, program;
    };

    // An auto-run of the built program in its own session, with the status and go files.
    struct AutoRun
    {
        PrivateSession& session;
        ScratchInstall install { session.root };
        const juce::File status = session.file ("status.json"), go = session.file ("go");
        std::unique_ptr<SpawnedProcess> app;

        AutoRun (PrivateSession& s, const juce::StringPairArray& variables) : session (s)
        {
            auto environment = session.environment;
            environment.set ("BRIMVALE_AUTORUN_STATUS", status.getFullPathName());
            environment.set ("BRIMVALE_AUTORUN_GO", go.getFullPathName());
            environment.addArray (variables);
            app = std::make_unique<SpawnedProcess> (juce::StringArray { install.program.getFullPathName() }, environment,
                                                    session.file ("app.out"), session.file ("app.log"));
        }

        juce::var readStatus() const { return juce::JSON::parse (status); }

        // Polls the status file until `reached` holds for it, the program has exited, or the file
        // has not changed for `quietMilliseconds`; the last status read.
        template <typename Reached>
        juce::var waitForStatus (Reached reached, int quietMilliseconds) const
        {
            juce::String text;
            auto changed = juce::Time::getMillisecondCounter();
            for (;;)
            {
                const bool exited = ! app->isRunning(); // before the read: a status written before the exit is seen
                const auto latest = status.loadFileAsString();
                if (latest != text)
                {
                    text = latest;
                    changed = juce::Time::getMillisecondCounter();
                }
                const auto last = juce::JSON::parse (text);
                if (reached (last) || exited || juce::Time::getMillisecondCounter() - changed > (juce::uint32) quietMilliseconds)
                    return last;
                juce::Thread::sleep (100);
            }
        }

        juce::var waitForState (const juce::StringArray& states, int quietMilliseconds) const
        {
            return waitForStatus ([&] (const juce::var& last) { return states.contains (last["state"].toString()); }, quietMilliseconds);
        }

        juce::String diagnosis() const
        {
            return "\nstatus: " + status.loadFileAsString() + tail (session.file ("app.log")) + tail (session.file ("pulse.log"));
        }

        // Arms, goes, runs to "done" and quits by itself; the seconds from "running" to "done".
        double runToDone (double plannedSeconds, const juce::String& script = {})
        {
            const auto armed = waitForState ({ "armed", "error" }, 60000);
            EXPECT_EQ (armed["state"].toString(), "armed") << diagnosis();
            EXPECT_EQ ((double) armed["seconds"], plannedSeconds);
            EXPECT_EQ ((int) armed["canvasW"], 720) << "the view shows one pixel per design unit";
            EXPECT_EQ ((int) armed["canvasH"], 572);
            if (script.isNotEmpty())
            {
                EXPECT_EQ (armed["script"].toString(), script);
            }
            if (armed["state"].toString() != "armed")
                return 0.0;

            go.create();
            const auto running = waitForState ({ "running", "done", "error" }, 30000);
            const auto started = juce::Time::getMillisecondCounterHiRes();
            EXPECT_EQ (running["state"].toString(), "running") << diagnosis();
            int played = 0;
            const auto done = waitForStatus ([&] (const juce::var& last)
                                             {
                                                 played = std::max (played, (int) last.getProperty ("played", 0));
                                                 return last["state"].toString() != "running";
                                             },
                                             kQuietMilliseconds);
            const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            EXPECT_EQ (done["state"].toString(), "done") << diagnosis();
            EXPECT_GT (played, plannedSeconds / 2) << "the status says how far the run's clock has come";
            EXPECT_EQ (app->waitForExit (60000), std::optional<int> (0)) << "the program quits by itself after \"done\"" << diagnosis();
            std::cout << "[ measured ] the run took " << seconds << " s of a planned " << plannedSeconds << " s" << std::endl;
            return seconds;
        }

        // Arms, goes, and once the run's clock has reached `seconds` closes the window as the user
        // closes it; the status the program left behind when it exited. The sound server is held
        // meanwhile, so the run's clock stands where it was until the window has taken the close: a
        // starved window falls seconds behind the clock, and the run would go on past that point.
        juce::var closeTheWindowDuringTheRun (int seconds, SpawnedProcess& soundServer)
        {
            const auto armed = waitForState ({ "armed", "error" }, 60000);
            EXPECT_EQ (armed["state"].toString(), "armed") << diagnosis();
            const auto window = session.windowOf (*app, 60000);
            EXPECT_TRUE (window.isNotEmpty()) << "the standalone showed no window" << diagnosis();
            if (armed["state"].toString() != "armed" || window.isEmpty())
                return armed;

            go.create();
            const auto reached = waitForStatus ([&] (const juce::var& last)
                                                {
                                                    const auto state = last["state"].toString();
                                                    return state == "running" ? (int) last["played"] >= seconds : state != "armed";
                                                },
                                                kQuietMilliseconds);
            EXPECT_EQ (reached["state"].toString(), "running") << diagnosis();
            {
                const HeldProcess clockHeld (soundServer);
                EXPECT_TRUE (XvfbDisplay::shared().askToClose ((unsigned long) window.getLargeIntValue()));
                // Its end is written as the window goes, before the program closes the sound card.
                waitForState ({ "done", "error" }, 60000);
            }
            EXPECT_EQ (app->waitForExit (60000), std::optional<int> (0)) << "the program ends cleanly when its window closes" << diagnosis();
            return readStatus();
        }
    };

    juce::StringArray expectedStills()
    {
        juce::StringArray stills;
        for (const char* theme : { "Dark", "Steel" })
            for (const char* subject : { "Main", "Modes", "Settings", "Vocoder", "Granular", "Delay" })
                stills.add (juce::String ("Screenshot_Desktop_") + subject + "_" + theme + ".PNG");
        stills.add ("Screenshot_Desktop_Delay_Light.PNG");
        stills.add ("Screenshot_Desktop_Delay_Cream.PNG");
        stills.sort (true);
        return stills;
    }

    juce::StringPairArray variablesOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        juce::StringPairArray variables;
        for (const auto& [name, value] : pairs)
            variables.set (name, value);
        return variables;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        names.sort (true);
        return names;
    }

    // A private X server, session and PulseAudio null sink for each test.
    struct AutoRunEndToEnd : ::testing::Test
    {
        std::optional<PrivateSession> session;
        std::unique_ptr<SpawnedProcess> pulse;

        void SetUp() override
        {
            if (const auto missing = e2e::missingTools ({ "pulseaudio", "pactl" }); ! missing.isEmpty())
                GTEST_SKIP() << "Cannot run the standalone unattended: missing " << missing.joinIntoString (", ")
                             << " (packages pulseaudio, pulseaudio-utils, libasound2-plugins; scripts/setup.sh installs them).";
            if (! XvfbDisplay::shared().isRunning())
                GTEST_SKIP() << "Cannot run the standalone unattended: no private X server could be started (package xvfb).";
            session.emplace (XvfbDisplay::shared().name());
            pulse = session->startNullSink();
            ASSERT_NE (pulse, nullptr) << "the private PulseAudio server did not come up" << tail (session->file ("pulse.log"));
        }
    };

    // The same, for the runs whose window the user closes (xdotool finds the window).
    struct AutoRunWindowClosedEndToEnd : AutoRunEndToEnd
    {
        void SetUp() override
        {
            if (const auto missing = e2e::missingTools ({ "xdotool" }); ! missing.isEmpty())
                GTEST_SKIP() << "Cannot close the standalone's window: missing " << missing.joinIntoString (", ")
                             << " (package xdotool; scripts/setup.sh installs it).";
            AutoRunEndToEnd::SetUp();
        }
    };
}

TEST_F (AutoRunEndToEnd, ScreenshotsRunUnattendedAndWriteEveryOutputWhole)
{
    AutoRun run (*session, variablesOf ({ { "BRIMVALE_AUTORUN", "screenshots" } }));
    ASSERT_TRUE (run.install.program.existsAsFile());
    run.runToDone (84.0);

    const auto screenshots = run.install.resources.getChildFile ("Screenshots");
    EXPECT_EQ (namesIn (screenshots), expectedStills());
    for (const auto& name : expectedStills())
    {
        const auto header = runoutputs::readPngHeader (screenshots.getChildFile (name));
        ASSERT_TRUE (header.has_value()) << name;
        EXPECT_EQ (header->width, runoutputs::kStillWidth) << name;
        EXPECT_EQ (header->height, runoutputs::kStillHeight) << name;
        EXPECT_EQ (header->colourType, runoutputs::kPngColourTypeRgb) << name;
    }
    const auto still = juce::ImageFileFormat::loadFrom (screenshots.getChildFile ("Screenshot_Desktop_Main_Dark.PNG"));
    ASSERT_TRUE (still.isValid()) << "the still decodes";
    EXPECT_NE (still.getPixelAt (10, 10), still.getPixelAt (1440, 1144)) << "the still shows the view, not a plain fill";

#if defined(__SANITIZE_THREAD__)
    // Under the thread sanitizer a still's rendering holds the message thread back for seconds, so the
    // clip can open after its bars have played and capture no audio; the other builds check the clip.
    GTEST_SKIP() << "the clip is not checked under the thread sanitizer: the run cannot keep its real-time pace";
#endif
    const auto clips = run.install.resources.getChildFile ("Clips");
    const auto frames = clips.getChildFile ("Clip_Desktop_Delay_Dark_1440x1144_30fps.rgba");
    EXPECT_EQ (namesIn (clips), juce::StringArray ({ "Clip_Desktop_Delay_Dark.wav", "Clip_Desktop_Delay_Dark_1440x1144_30fps.rgba" }));
    EXPECT_EQ (frames.getSize(), runoutputs::kFrameCount * runoutputs::kFrameBytes);
    EXPECT_TRUE (runoutputs::everyAlphaOpaque (runoutputs::readFrame (frames, 0)));
    EXPECT_TRUE (runoutputs::everyAlphaOpaque (runoutputs::readFrame (frames, runoutputs::kFrameCount - 1)));
    frames.deleteFile(); // 1.6 GB

    const auto wav = runoutputs::readWav (clips.getChildFile ("Clip_Desktop_Delay_Dark.wav"));
    ASSERT_NE (wav.reader, nullptr) << "the clip's audio is a WAV file";
    EXPECT_EQ (wav.reader->bitsPerSample, 24u);
    EXPECT_EQ (wav.reader->numChannels, 2u);
    const double rate = wav.reader->sampleRate;
    EXPECT_TRUE (rate == 44100.0 || rate == 48000.0) << rate;
    EXPECT_GE (wav.reader->lengthInSamples, (juce::int64) (7.5 * rate)) << "the clip's 8 s, less what the last frame did not wait for";
    EXPECT_LE (wav.reader->lengthInSamples, (juce::int64) (8.0 * rate));
    float peak = 0.0f;
    for (int c = 0; c < wav.samples.getNumChannels(); ++c)
        peak = std::max (peak, wav.samples.getMagnitude (c, 0, wav.samples.getNumSamples()));
    EXPECT_GT (peak, 0.01f) << "the chords came through the effect";
    EXPECT_LE (peak, 1.0f);
}

TEST_F (AutoRunEndToEnd, TheChordsTourPlaysUnattendedToItsEnd)
{
    AutoRun run (*session, variablesOf ({ { "BRIMVALE_AUTORUN", "demo" }, { "BRIMVALE_AUTORUN_SCRIPT", "demo_script_1" } }));
    const double seconds = run.runToDone (60.0, "Chords");
    EXPECT_GE (seconds, 59.0) << "the tour follows the audio clock, 2 s a bar, to its last step";
    EXPECT_FALSE (run.install.resources.getChildFile ("Screenshots").exists()) << "a tour writes no screenshots";
}

// The user closes the window during a run: the program writes the run's end before it exits, so a
// program driving it never waits for a status that cannot come.
TEST_F (AutoRunWindowClosedEndToEnd, ATourEndsAsDoneBeforeTheProgramExits)
{
    AutoRun run (*session, variablesOf ({ { "BRIMVALE_AUTORUN", "demo" }, { "BRIMVALE_AUTORUN_SCRIPT", "demo_script_1" } }));
    const auto end = run.closeTheWindowDuringTheRun (3, *pulse);
    EXPECT_EQ (end["state"].toString(), "done") << run.diagnosis();
    EXPECT_FALSE (end.hasProperty ("message"));
    EXPECT_EQ (end["script"].toString(), "Chords");
}

// Closed while the clip records (its frames run from 8 s to 16 s of the run's clock): the partial
// clip is deleted, and a run that lost an output ends in "error" with the reason.
TEST_F (AutoRunWindowClosedEndToEnd, AClipCutShortEndsTheRunInErrorBeforeTheProgramExits)
{
    AutoRun run (*session, variablesOf ({ { "BRIMVALE_AUTORUN", "screenshots" }, { "BRIMVALE_AUTORUN_STAGE", "clips" } }));
    const auto end = run.closeTheWindowDuringTheRun (10, *pulse);
    const auto clips = run.install.resources.getChildFile ("Clips");
#if defined(__SANITIZE_THREAD__)
    // Under the thread sanitizer the message thread falls seconds behind the clip's frames, so the
    // close can be handled only after the clip has ended whole: then the run lost nothing.
    if (end["state"].toString() == "done")
    {
        EXPECT_EQ (namesIn (clips).size(), 2) << "a run that ends in \"done\" keeps its whole clip";
        return;
    }
#endif
    EXPECT_EQ (end["state"].toString(), "error") << run.diagnosis();
    EXPECT_EQ (end["message"].toString(), "Screenshots: the clip was cut short, so its partial file was deleted: "
                                              + clips.getChildFile ("Clip_Desktop_Delay_Dark_1440x1144_30fps.rgba").getFullPathName());
    EXPECT_EQ (namesIn (clips), juce::StringArray()) << "no partial clip is left behind";
}
