/*
 * Gives a test a sized view that is not in a window, plus ways to put values in and read them
 * back. parameter() is the way to a parameter, valueOf and setFromHost convert units on top of it,
 * and ModulatorValues bundles seven of those reads or writes for one modulator so that a test can
 * compare them in one go. Step patterns take a separate path, through the processor's step store
 * or the step editor.
 */
#pragma once

// Shared by the modulator section tests: the view on a processor of its own, parameters read and
// set in their own units as a host would, modes chosen by name, and the step store read whole.

#include "EditorFixture.h"

#include <array>
#include <cstring>

namespace modtest
{
    using Steps = std::array<float, 16>;

    struct ModulatorView : ::testing::Test
    {
        // The order of these members matters: the reference and the view are both initialised from
        // the fixture, and the view is destroyed before the processor it works on.
        editortest::ProcessorUnderTest fixture;
        KorvaneAudioProcessor& processor = fixture.processor;
        BlendComponent view { fixture.processor };

        ModulatorView() { view.setSize (720, 572); }

        juce::RangedAudioParameter& parameter (const juce::String& id) const
        {
            // The id has to exist. The check is an EXPECT because ASSERT needs a function that
            // returns void, and it prints the id.
            auto* p = processor.apvts.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        float valueOf (const juce::String& id) const
        {
            auto& p = parameter (id);
            return p.convertFrom0to1 (p.getValue());
        }

        // Const although it changes a parameter: the processor is held by reference, which lets
        // ModulatorValues::setOn work on a const view.
        void setFromHost (const juce::String& id, float value) const
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        static int registryIdOf (const char* modeName)
        {
            for (const auto& row : kBlendModeRegistry)
                if (std::strcmp (row.name, modeName) == 0)
                    return row.id;
            // Records a failure without stopping; the 0 returned then means "no selection" to a
            // JUCE combo box.
            ADD_FAILURE() << "no mode " << modeName;
            return 0;
        }

        void selectMode (const char* modeName)
        {
            // The menu's ids are the registry's ids, not positions. The synchronous notification
            // means the mode has been handled when this returns.
            view.modeCombo.setSelectedId (registryIdOf (modeName), juce::sendNotificationSync);
        }

        Steps storedSteps (int modulator) const
        {
            Steps steps {};
            for (int i = 0; i < 16; ++i)
                steps[(size_t) i] = processor.getStepValue (modulator, i);
            return steps;
        }

        // Reads what the editor displays, to be held against storedSteps, which reads what the
        // processor keeps.
        Steps editorSteps() const
        {
            Steps steps {};
            for (int i = 0; i < 16; ++i)
                steps[(size_t) i] = view.stepSequencer.getStepValue (i);
            return steps;
        }

        void storeSteps (int modulator, const Steps& steps) const
        {
            for (int i = 0; i < 16; ++i)
                processor.setStepValue (modulator, i, steps[(size_t) i]);
        }
    };

    // The seven values a modulator's controls edit, in the parameters' own units.
    struct ModulatorValues
    {
        // The values are given by position and are all floats, so a changed order here must be
        // followed in of() and in the tests' constants; the compiler would not notice a swap.
        float depth, smoothing, on, sync, rate, bars, div;

        static ModulatorValues of (const ModulatorView& test, int m)
        {
            return { test.valueOf (ParamIDs::modDepthFor[m]), test.valueOf (ParamIDs::smoothingFor[m]),
                     test.valueOf (ParamIDs::seqEnabledFor[m]), test.valueOf (ParamIDs::modSyncFor[m]),
                     test.valueOf (ParamIDs::modRateFor[m]), test.valueOf (ParamIDs::seqBarsFor[m]),
                     test.valueOf (ParamIDs::seqDivFor[m]) };
        }

        void setOn (const ModulatorView& test, int m) const
        {
            test.setFromHost (ParamIDs::modDepthFor[m], depth);
            test.setFromHost (ParamIDs::smoothingFor[m], smoothing);
            test.setFromHost (ParamIDs::seqEnabledFor[m], on);
            test.setFromHost (ParamIDs::modSyncFor[m], sync);
            test.setFromHost (ParamIDs::modRateFor[m], rate);
            test.setFromHost (ParamIDs::seqBarsFor[m], bars);
            test.setFromHost (ParamIDs::seqDivFor[m], div);
        }

        // Six values must match exactly; the rate may be off by less than 0.0001, since converting
        // to 0 to 1 and back can move it slightly.
        bool operator== (const ModulatorValues& o) const
        {
            return depth == o.depth && smoothing == o.smoothing && on == o.on && sync == o.sync
                && std::abs (rate - o.rate) < 1.0e-4f && bars == o.bars && div == o.div;
        }
    };

    // Lets GoogleTest print the values when a comparison fails. It has to live in the same
    // namespace as ModulatorValues to be found.
    inline std::ostream& operator<< (std::ostream& os, const ModulatorValues& v)
    {
        return os << "{depth " << v.depth << ", smoothing " << v.smoothing << ", on " << v.on << ", sync " << v.sync
                  << ", rate " << v.rate << ", bars " << v.bars << ", div " << v.div << "}";
    }
}
