/*
 * Pins down the parameter set the host sees: its order, ids, names, defaults, ranges, choice texts
 * and automation flags. Saved sessions and automation depend on these, so a failure here usually
 * means a change that users' projects would notice. Tests look parameters up by id or by host
 * position on a real processor, which the fixture first resets by applying an empty preset state.
 * Expected values are in real units and are converted to or from the 0 to 1 scale where the
 * parameter calls need it.
 */
#include <gtest/gtest.h>
#include "processor/PluginProcessor.h"

#include <set>

namespace
{
    // Shared set-up and lookups. The empty object applied in SetUp holds no settings, so the
    // default checks rely on missing entries falling back to the parameters' defaults.
    struct ParamsTest : ::testing::Test
    {
        KorvaneAudioProcessor processor;

        // From the default sound rather than the first factory preset a new instance loads.
        void SetUp() override { processor.applyPresetState (juce::var (new juce::DynamicObject())); }

        // Throws on an unknown id, so the test fails with the id in its message and callers can
        // use the reference without a null check.
        juce::RangedAudioParameter& param (const juce::String& id)
        {
            auto* p = processor.apvts.getParameter (id);
            if (p == nullptr)
                throw std::runtime_error (("no parameter " + id).toStdString());
            return *p;
        }

        // Takes a zero-based index. A parameter that carries no id gives an empty string, which
        // then fails the comparison with the expected id.
        juce::String idAt (int hostIndex) const
        {
            auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[hostIndex]);
            return p != nullptr ? p->paramID : juce::String();
        }
    };
}

TEST_F (ParamsTest, HostSeesAllParametersInLayoutOrder)
{
    const auto& params = processor.getParameters();
    // Stops the test on a wrong count, because the fixed positions below index straight into the
    // list.
    ASSERT_EQ (params.size(), 208);

    // A set drops duplicates, so 208 distinct entries from 208 parameters means that no id is used
    // twice.
    std::set<juce::String> ids;
    for (int i = 0; i < params.size(); ++i)
        ids.insert (idAt (i));
    EXPECT_EQ (ids.size(), 208u);

    const juce::StringArray mainIds { "morph", "mode", "direction", "fxLowCut", "heat", "fxHiCut", "dynamics",
                                      "dynRelease", "outputVolDb", "clipCeilingDb", "modsEnabled", "smoothShape" };
    for (int i = 0; i < mainIds.size(); ++i)
        EXPECT_EQ (idAt (i), mainIds[i]);

    // Host numbers are one-based in the checks below: Dial 1's On is parameter 13, the Depths 85..96.
    struct Position { int hostNumber; const char* id; };
    // The first 12 places are the main controls, then come 12 blocks of 6 modulator settings, 13
    // to 84, then 12 depths, 85 to 96. Blocks follow the display order, not the id suffix: the
    // sixth block starts at 13 + 5 * 6 = 43 and belongs to suffix 10.
    for (const auto& p : { Position { 13, "seqEnabled4" }, Position { 14, "modSync4" }, Position { 18, "smoothing4" },
                           Position { 19, "seqEnabled5" }, Position { 43, "seqEnabled10" }, Position { 49, "seqEnabled2" },
                           Position { 73, "seqEnabled" }, Position { 79, "seqEnabled12" }, Position { 84, "smoothing12" },
                           Position { 85, "modDepth4" }, Position { 95, "modDepth" }, Position { 96, "modDepth12" },
                           Position { 97, "drvAmount" }, Position { 104, "leadDrive" }, Position { 132, "acdCutoff" },
                           Position { 147, "resolution" }, Position { 175, "mathBalance" }, Position { 182, "starsRate" },
                           Position { 187, "relayPulse" }, Position { 192, "granSize" }, Position { 197, "scAttack" },
                           Position { 208, "probStereo" } })
        EXPECT_EQ (idAt (p.hostNumber - 1), p.id) << p.hostNumber;
}

TEST_F (ParamsTest, ModulatorIdsFollowTheSuffixRule)
{
    // Table index t maps to suffix t + 1, except that index 0 has no suffix: index 8 gives
    // "modRate9", index 0 plain "seqEnabled".
    EXPECT_STREQ (ParamIDs::seqEnabledFor[0], "seqEnabled");
    EXPECT_STREQ (ParamIDs::modDepthFor[1], "modDepth2");
    EXPECT_STREQ (ParamIDs::modRateFor[8], "modRate9");
    EXPECT_STREQ (ParamIDs::seqBarsFor[11], "seqBars12");
    for (int t = 0; t < ParamIDs::kNumModulators; ++t)
    {
        for (auto* table : { ParamIDs::seqEnabledFor, ParamIDs::modSyncFor, ParamIDs::modRateFor, ParamIDs::seqBarsFor,
                             ParamIDs::seqDivFor, ParamIDs::smoothingFor, ParamIDs::modDepthFor })
            EXPECT_NE (processor.apvts.getParameter (table[t]), nullptr) << table[t];
        // Swing is kept only in presets: no parameter answers to its ids.
        EXPECT_EQ (processor.apvts.getParameter (ParamIDs::modSwingFor[t]), nullptr);
    }
    // The first modulator's id has no number, so the form ending in 1 must not exist beside it.
    EXPECT_EQ (processor.apvts.getParameter ("seqEnabled1"), nullptr);
}

TEST_F (ParamsTest, HostNamesOfModulatorTargets)
{
    // Host names follow the modulated target rather than the id's number, so suffix 4 is shown as
    // Dial 1. The 100 is a length limit, large enough to leave these names whole.
    EXPECT_EQ (param ("seqEnabled4").getName (100), "Dial 1 Mod - On");
    EXPECT_EQ (param ("modRate9").getName (100), "Dynamics Release Mod - Rate");
    EXPECT_EQ (param ("seqBars10").getName (100), "Low Cut Mod - Bars");
    EXPECT_EQ (param ("seqDiv11").getName (100), "High Cut Mod - Divider");
    EXPECT_EQ (param ("modDepth").getName (100), "Mix Mod - Depth");
    EXPECT_EQ (param ("direction").getName (100), "Direction");
    // The table is indexed by suffix minus one, and its short names differ from the host's: entry
    // 8 is "Release", while the host shows "Dynamics Release" for suffix 9.
    EXPECT_STREQ (kModTargetNames[8], "Release");
    EXPECT_STREQ (kModTargetNames[9], "LowCut");
}

TEST_F (ParamsTest, DefaultsThatAreEasyToGetWrong)
{
    struct Case { const char* id; float value; };
    for (const auto& c : { Case { "clipCeilingDb", -0.3f }, Case { "fxHiCut", 8000 }, Case { "dynRelease", 80 },
                           Case { "dlyTone", -25 }, Case { "hlxPitch", 12 }, Case { "lphLow", 16000 }, Case { "lphHigh", 30 },
                           Case { "relayPulse", 5 }, Case { "crsRate", 6000 }, Case { "smoothing7", 100 },
                           Case { "modDepth3", 100 }, Case { "modRate", 0.5f }, Case { "modSync5", 1 },
                           Case { "seqEnabled", 0 }, Case { "modsEnabled", 1 }, Case { "bpfRate3", 0.07f } })
    {
        auto& p = param (c.id);
        // The declared default is stored as a 0 to 1 position, so converting it back through a
        // skewed range can be off by a rounding error; hence the tolerance.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.value, 1.0e-3f) << c.id;
        // Checks the live value too, which also proves that the empty state applied in SetUp left
        // this parameter at its default.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.value, 1.0e-3f) << c.id;
    }
}

TEST_F (ParamsTest, RangesStepsAndSkews)
{
    struct Case { const char* id; float start, end, interval, skew; };
    for (const auto& c : { Case { "dlyFeedback", 0, 110, 1, 1 }, Case { "scrubScale", 0, 200, 1, 1 },
                           Case { "wsDrive", 0, 200, 1, 1 }, Case { "hlxFeedback", 0, 95, 1, 1 },
                           Case { "relayPulse", 0, 116, 1, 1 }, Case { "fxLowCut", 20, 2000, 0, 0.3f },
                           Case { "modRate4", 0.001f, 20, 0.001f, 0.2313048f }, Case { "dlyTime", 20, 1200, 1, 0.4238938f },
                           Case { "bpfRate1", 0, 10, 0.01f, 0.2744345f }, Case { "outputVolDb", -60, 6, 0.1f, 1 } })
    {
        // A skew below 1 gives low values more of the dial's travel. Half travel is 0.5^(1/skew)
        // of the span: for "dlyTime" that is about 0.195 * 1180 + 20 = 250, and for "modRate4"
        // about 1. An interval of 0 means that values are not snapped to steps.
        const auto& range = param (c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        EXPECT_FLOAT_EQ (range.skew, c.skew) << c.id;
        EXPECT_FALSE (range.symmetricSkew) << c.id;
    }
}

TEST_F (ParamsTest, ChoiceTexts)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&param ("mode"));
    ASSERT_NE (mode, nullptr);
    // The size must hold before entries up to 63 are read. Placeholder names count from one, so
    // index 28 is "Unused 29".
    ASSERT_EQ (mode->choices.size(), 64);
    EXPECT_EQ (mode->choices[0], "Soft");
    EXPECT_EQ (mode->choices[27], "Cloud");
    EXPECT_EQ (mode->choices[28], "Unused 29");
    EXPECT_EQ (mode->choices[63], "Unused 64");
    // Real modes take their names from the registry by the same index, so the two lists must stay
    // in the same order.
    for (int i = 0; i < kNumBlendModes; ++i)
        EXPECT_EQ (mode->choices[i], kBlendModeRegistry[(size_t) i].name);

    auto* bars = dynamic_cast<juce::AudioParameterChoice*> (&param ("seqBars"));
    ASSERT_NE (bars, nullptr);
    EXPECT_EQ (bars->choices.joinIntoString (","), "1,2,3,4,5,6,8,12,16");
    // The shown text and the table must agree entry by entry; otherwise a choice labelled 8, at
    // index 6, would stand for another number of bars.
    for (int i = 0; i < bars->choices.size(); ++i)
        EXPECT_EQ (bars->choices[i].getDoubleValue(), barsTable[i]);
}

TEST_F (ParamsTest, AutomatableFlags)
{
    for (const char* id : { "morph", "mode", "modsEnabled", "seqEnabled6", "modDepth12", "drvAmount", "granSpread" })
        EXPECT_TRUE (param (id).isAutomatable()) << id;
    for (const char* id : { "direction", "smoothShape", "modSync", "modRate2", "seqBars3", "seqDiv4", "smoothing5",
                            "biChunk", "lphLow", "fmDepth", "amStereo", "scAttack", "fsLFORate", "probStereo" })
        EXPECT_FALSE (param (id).isAutomatable()) << id;

    // Counting the whole set catches a flag changed on a parameter that the lists above do not
    // name. On and Depth stay automatable for the modulators; their other five settings do not,
    // giving 12 * 5 = 60.
    int automatable = 0;
    for (auto* p : processor.getParameters())
        automatable += p->isAutomatable() ? 1 : 0;
    // 208 less "direction", "smoothShape", five per modulator and the 29 retired dials.
    EXPECT_EQ (automatable, 208 - 2 - 60 - 29);
}

TEST_F (ParamsTest, PlaceholderModesReadAsTheLastMode)
{
    // Index 40 is one of the placeholders after the last named mode, 27, so it must give a mode
    // that exists instead of an index past the registry.
    param ("mode").setValueNotifyingHost (param ("mode").convertTo0to1 (40.0f));
    EXPECT_EQ (processor.currentBlendMode(), BlendMode::Granular);
    // A real index must pass through unchanged, which shows that the fallback does not catch valid
    // modes.
    param ("mode").setValueNotifyingHost (param ("mode").convertTo0to1 (17.0f));
    EXPECT_EQ (processor.currentBlendMode(), BlendMode::PhaseSwap);
}
