// The desktop standalone's application: the framework's standalone window around the processor,
// opened only when there is a screen to put it on. Without one (a server, a container, an SSH
// session) it says how to start the program instead of failing inside the window code.

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "app/ProcessEnd.h"

#include <iostream>

namespace
{
    bool hasScreen()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    juce::String noScreenMessage()
    {
        const auto program = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
        return juce::String (JucePlugin_Name) + " needs a display to open its window, and none was found"
               " (DISPLAY is not set, or its X server cannot be reached).\n"
               "Start it from a desktop session, or without a screen inside a virtual one:\n"
               "    xvfb-run -a \"" + program + "\"\n";
    }

    class BrimvaleStandaloneApp final : public juce::JUCEApplication
    {
    public:
        BrimvaleStandaloneApp()
        {
            // Device choice and window position, where the framework's own standalone keeps them.
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
            options.folderName = "~/.config";
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            if (! hasScreen())
            {
                std::cerr << noScreenMessage();
                setApplicationReturnValue (1);
                quit();
                return;
            }

            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                appProperties.getUserSettings(), false);
            mainWindow->setVisible (true);
        }

        // The window goes first: its editor writes the auto-run's end, its processor goes (waiting
        // at most a second for a load in hand) and the device settings are kept; then the settings
        // file is written, and only then may a load that did not give way end the process at once.
        void shutdown() override
        {
            mainWindow = nullptr;
            appProperties.saveIfNeeded();
            ProcessEnd::endIfALoadWasLetGo (getApplicationReturnValue());
        }

        void systemRequestedQuit() override
        {
            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            // An open modal dialog (the audio settings) is dismissed first; the quit is retried after it.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
                return;
            }
            quit();
        }

    private:
        juce::ApplicationProperties appProperties;
        std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    };
}

START_JUCE_APPLICATION (BrimvaleStandaloneApp)
