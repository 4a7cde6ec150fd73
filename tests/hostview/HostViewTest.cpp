/*
 * Loads the plug-in once through the hosting helpers and checks it purely from the host's side:
 * description, parameters, bus layouts, audio, latency, bypass and tail. The expected rows are
 * built first, then walked by index against the hosted parameters, so their order counts as much
 * as their content. The tests share one plug-in instance, and a parameter set in one test keeps
 * its value in the next. Tests that play audio prepare the instance first and release it at the
 * end. The program's own main keeps the framework alive around the whole run.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"

#include <cmath>
#include <limits>
#include <vector>

// What a VST3 host sees of the built plug-in. The expected parameter list below is copied by hand
// from the product's parameter tables, on purpose not derived from the plug-in's own code.

namespace
{
    // Picks the group of checks a row gets in ParametersMatchTheTableInOrder: two words, a list of
    // texts, or a numeric range with skew and step.
    enum class Kind { Float, Choice, Bool };
    // Short names for the automatable column, to keep the long tables below readable.
    constexpr bool yes = true, no = false;

    // One row of the table. The fields are filled by position in the row helpers and in the
    // modulator loops, so a new field belongs at the end or needs a change in each of those lists.
    struct Expected
    {
        // The id is the textual one; the host sees its hash, which hostedIdFor computes.
        juce::String id, name;
        Kind kind;
        // A step of 0 means a continuous range. The skew is the exponent that turns the proportion
        // of the range into dial travel: with 0.3 on 20 to 2000, halfway along the travel is 20 +
        // 1980 * 0.5^(1/0.3), about 216. The default is in the parameter's units for a float row,
        // an index for a choice row, and 0 or 1 for a bool row.
        double start = 0, end = 1, step = 0, skew = 1, defaultValue = 0;
        bool automatable = true;
        // Left empty by a bool row that reads "Off" and "On"; a bool row with other words gives
        // them here, the word for 0 first.
        juce::StringArray choices {};
    };

    Expected floatRow (const char* id, const char* name, double start, double end, double step, double skew,
                       double defaultValue, bool automatable)
    {
        return { id, name, Kind::Float, start, end, step, skew, defaultValue, automatable };
    }

    // The range fields stay unused for a choice row, as its positions follow from the number of
    // texts alone. The default index is kept as a double to share the field with the other kinds.
    Expected choiceRow (const char* id, const char* name, juce::StringArray choices, int defaultIndex, bool automatable)
    {
        return { id, name, Kind::Choice, 0, 0, 0, 1, (double) defaultIndex, automatable, choices };
    }

    Expected boolRow (const char* id, const char* name, bool defaultValue, bool automatable)
    {
        return { id, name, Kind::Bool, 0, 1, 1, 1, defaultValue ? 1.0 : 0.0, automatable };
    }

    // Builds the texts of the mode parameter in index order. The 28 named modes take indices 0 to
    // 27 and the loop adds 36 more, 64 in all, which is why the tests below reach mode k at
    // position k / 63.
    juce::StringArray modeTexts()
    {
        juce::StringArray texts { "Soft", "Growl", "Fold", "Fuzz", "Roar", "Lead", "Crush", "Delay", "Helix", "Resonator",
                                  "Scrub", "Lowpass", "Bandpass", "Vowel", "Vocoder", "Distorted Vocoder", "Spectral Gate",
                                  "Phase Swap", "Max", "Subtract", "Absolute Difference", "Divide", "Squared",
                                  "Sign Multiply", "XOR", "Rain", "Hail", "Cloud" };
        // The placeholders read as the mode every reader plays for them.
        for (int n = 29; n <= 64; ++n)
            texts.add ("Cloud");
        // Inserting a name in the middle would shift the later modes, and with them the positions
        // 7 / 63 and 17 / 63 used by the audio tests.
        return texts;
    }

    // Assembles the rows in the order the host must list them: 12 main rows, six rows for each of
    // 12 modulators, the 12 modulator depths, then 112 dials, 208 together.
    std::vector<Expected> expectedParameters()
    {
        std::vector<Expected> rows {
            floatRow ("morph", "Main - Mix", 0, 100, 1, 1, 100, yes),
            choiceRow ("mode", "Main - Mode", modeTexts(), 0, yes),
            choiceRow ("direction", "Direction", { "1 > 2", "2 > 1", "1 > 1" }, 0, no),
            floatRow ("fxLowCut", "Main - Low Cut", 20, 2000, 0, 0.3, 20, yes),
            floatRow ("heat", "Main - Tube", 0, 100, 1, 1, 0, yes),
            floatRow ("fxHiCut", "Main - High Cut", 200, 20000, 0, 0.3, 8000, yes),
            floatRow ("dynamics", "Main - Dynamics", -100, 100, 1, 1, 0, yes),
            floatRow ("dynRelease", "Main - Release", 20, 2000, 1, 0.3, 80, yes),
            floatRow ("outputVolDb", "Main - Volume", -60, 6, 0.1, 1, 0, yes),
            floatRow ("clipCeilingDb", "Main - Clip", -12, 0, 0.1, 1, -0.3, yes),
            boolRow ("modsEnabled", "Main - Modulators", true, yes),
            choiceRow ("smoothShape", "Main - Smoothing Shape", { "Linear", "Curved", "Rhythmic" }, 0, no),
        };

        // The order in which the modulators appear, as indices into the prefixes and the id
        // numbers. It names each of 0 to 11 once. The first, 3, gives "Dial 1 Mod - On" with the
        // id "seqEnabled4"; the last, 11, gives "Volume Mod - On" with "seqEnabled12".
        const int listed[] = { 3, 4, 5, 6, 7, 9, 1, 10, 2, 8, 0, 11 };
        const char* prefixes[] = { "Mix", "Tube", "Dynamics", "Dial 1", "Dial 2", "Dial 3", "Dial 4", "Dial 5",
                                   "Dynamics Release", "Low Cut", "High Cut", "Volume" };
        // Ids count from one, but the first carries no number: index 0 gives "modRate" and index 1
        // gives "modRate2".
        const auto id = [] (const char* stem, int t) { return juce::String (stem) + (t == 0 ? "" : juce::String (t + 1)); };
        const auto name = [&] (int t, const char* word) { return juce::String (prefixes[t]) + " Mod - " + word; };
        for (int t : listed)
        {
            rows.push_back ({ id ("seqEnabled", t), name (t, "On"), Kind::Bool, 0, 1, 1, 1, 0, yes });
            // A two-way switch with its own words, so position 0 must read "Free" and position 1,
            // the default, "Sync".
            rows.push_back ({ id ("modSync", t), name (t, "Sync"), Kind::Bool, 0, 1, 1, 1, 1, no, { "Free", "Sync" } });
            // The skew puts 1 Hz at the middle of the dial: 0.001 + 19.999 * 0.5^(1/0.2313048) is
            // about 1.
            rows.push_back ({ id ("modRate", t), name (t, "Rate"), Kind::Float, 0.001, 20, 0.001, 0.2313048, 0.5, no });
            // The default 0 is an index, so a new modulator starts on the text "1", not on a value
            // of zero bars.
            rows.push_back ({ id ("seqBars", t), name (t, "Bars"), Kind::Choice, 0, 0, 0, 1, 0, no,
                              { "1", "2", "3", "4", "5", "6", "8", "12", "16" } });
            rows.push_back ({ id ("seqDiv", t), name (t, "Divider"), Kind::Choice, 0, 0, 0, 1, 0, no,
                              { "1", "2", "3", "4", "5", "6", "7", "8" } });
            rows.push_back ({ id ("smoothing", t), name (t, "Smoothing"), Kind::Float, 0, 100, 1, 1, 100, no });
        }
        // The depths need a loop of their own because they stand together after all the other
        // modulator rows, at positions 85 to 96, in the same modulator order.
        for (int t : listed)
            rows.push_back ({ id ("modDepth", t), name (t, "Depth"), Kind::Float, 0, 100, 1, 1, 100, yes });

        // The odd-looking skews place a round value at the middle of the travel. For "Delay -
        // Time", 20 + 1180 * 0.5^(1/0.4238938) is about 250 ms; for "Crush - Rate" the same sum
        // gives about 2000. Rows for modes that are not in the mode list, such as the "Loophole"
        // and "AM" ones, are still expected at their places, marked not automatable.
        const std::vector<Expected> dials {
            floatRow ("drvAmount", "Drive - Amount", 0, 100, 1, 1, 50, yes),
            floatRow ("drvCrush", "Drive - Crush", 0, 100, 1, 1, 0, yes),
            floatRow ("drvTone", "Drive - Tone", 0, 100, 1, 1, 100, yes),
            floatRow ("drvBias", "Soft - Bias", 0, 100, 1, 1, 0, yes),
            floatRow ("drvBite", "Growl - Bite", 0, 100, 1, 1, 50, yes),
            floatRow ("drvSymmetry", "Fold - Symmetry", 0, 100, 1, 1, 0, yes),
            floatRow ("drvBuzz", "Roar - Buzz", 0, 100, 1, 1, 100, yes),
            floatRow ("leadDrive", "Lead - Drive", 0, 100, 1, 1, 50, yes),
            floatRow ("leadTone", "Lead - Tone", -100, 100, 1, 1, 0, yes),
            floatRow ("leadComp", "Lead - Comp", 0, 100, 1, 1, 40, yes),
            floatRow ("leadVib", "Lead - Vib", 0, 100, 1, 1, 38, yes),
            floatRow ("leadSpace", "Lead - Space", 0, 100, 1, 1, 40, yes),
            floatRow ("crsRate", "Crush - Rate", 100, 20000, 1, 0.2950987, 6000, yes),
            floatRow ("crsBits", "Crush - Bits", 1, 16, 1, 1, 8, yes),
            floatRow ("crsDrive", "Crush - Drive", 0, 100, 1, 1, 30, yes),
            floatRow ("crsTone", "Crush - Tone", -100, 100, 1, 1, 0, yes),
            floatRow ("crsJitter", "Crush - Jitter", 0, 100, 1, 1, 0, yes),
            floatRow ("dlyTime", "Delay - Time", 20, 1200, 1, 0.4238938, 375, yes),
            floatRow ("dlyFeedback", "Delay - Feedback", 0, 110, 1, 1, 40, yes),
            floatRow ("dlyDrive", "Delay - Drive", 0, 100, 1, 1, 35, yes),
            floatRow ("dlyTone", "Delay - Tone", -100, 100, 1, 1, -25, yes),
            floatRow ("dlySpace", "Delay - Space", 0, 100, 1, 1, 20, yes),
            floatRow ("hlxTime", "Helix - Time", 20, 1200, 1, 0.4238938, 300, yes),
            floatRow ("hlxFeedback", "Helix - Feedback", 0, 95, 1, 1, 55, yes),
            floatRow ("hlxPitch", "Helix - Pitch", -24, 24, 1, 1, 12, yes),
            floatRow ("hlxDrive", "Helix - Drive", 0, 100, 1, 1, 30, yes),
            floatRow ("hlxSpace", "Helix - Space", 0, 100, 1, 1, 35, yes),
            floatRow ("rsnPitch", "Resonator - Pitch", 24, 96, 1, 1, 45, yes),
            floatRow ("rsnDecay", "Resonator - Decay", 0, 100, 1, 1, 55, yes),
            floatRow ("rsnDrive", "Resonator - Drive", 0, 100, 1, 1, 25, yes),
            floatRow ("rsnDamp", "Resonator - Damp", 0, 100, 1, 1, 45, yes),
            floatRow ("rsnSpread", "Resonator - Spread", 0, 100, 1, 1, 30, yes),
            floatRow ("scrubScale", "Scrub - Scale", 0, 200, 1, 1, 50, yes),
            floatRow ("scrubBias", "Scrub - Bias", -100, 100, 1, 1, 0, yes),
            floatRow ("scrubSmoothing", "Scrub - Smoothing", 0, 100, 1, 1, 0, yes),
            floatRow ("acdCutoff", "Lowpass - Cutoff", 100, 12000, 1, 0.2910881, 400, yes),
            floatRow ("acdReso", "Lowpass - Reso", 0, 100, 1, 1, 70, yes),
            floatRow ("acdDrive", "Lowpass - Drive", 0, 100, 1, 1, 40, yes),
            floatRow ("acdTrack", "Lowpass - Track", 0, 100, 1, 1, 55, yes),
            floatRow ("acdDecay", "Lowpass - Decay", 10, 1000, 1, 0.4199159, 220, yes),
            floatRow ("bpfRate1", "Bandpass - Rate 1", 0, 10, 0.01, 0.2744345, 0.15, yes),
            floatRow ("bpfRate2", "Bandpass - Rate 2", 0, 10, 0.01, 0.2744345, 0.4, yes),
            floatRow ("bpfRate3", "Bandpass - Rate 3", 0, 10, 0.01, 0.2744345, 0.07, yes),
            floatRow ("bpfDrive", "Bandpass - Drive", 0, 100, 1, 1, 45, yes),
            floatRow ("bpfStereo", "Bandpass - Stereo", 0, 100, 1, 1, 50, yes),
            floatRow ("vowAEIOU", "Vowel - AEIOU", 0, 100, 1, 1, 25, yes),
            floatRow ("vowThroat", "Vowel - Throat", -100, 100, 1, 1, 0, yes),
            floatRow ("vowDrive", "Vowel - Drive", 0, 100, 1, 1, 45, yes),
            floatRow ("vowPeak", "Vowel - Peak", 0, 100, 1, 1, 45, yes),
            floatRow ("vowAir", "Vowel - Air", 0, 100, 1, 1, 25, yes),
            floatRow ("resolution", "Spectral - Resolution", 0, 12, 1, 1, 7, yes),
            floatRow ("vocAttack", "Spectral - Attack", 0.5, 50, 0, 0.5, 5, yes),
            floatRow ("vocRelease", "Spectral - Release", 5, 500, 0, 0.5, 50, yes),
            floatRow ("hfEmphasis", "Spectral - HF Emphasis", -12, 12, 0.5, 1, 0, yes),
            floatRow ("vocDrive", "Distorted Vocoder - Drive", 0, 100, 1, 1, 50, yes),
            floatRow ("sgThreshold", "Spectral Gate - Threshold", 0, 100, 1, 1, 25, yes),
            floatRow ("sgTilt", "Spectral Gate - Tilt", -100, 100, 1, 1, 0, yes),
            floatRow ("sgDistortion", "Spectral Gate - Drive", 0, 100, 1, 1, 0, yes),
            floatRow ("psAmount", "Phase Swap - Amount", 0, 100, 1, 1, 100, yes),
            floatRow ("psTilt", "Phase Swap - Tilt", -100, 100, 1, 1, 0, yes),
            floatRow ("psDelay", "Phase Swap - Delay", 1, 500, 0, 0.35, 80, yes),
            floatRow ("biChunk", "Bin Interleave - Chunk", 0, 3, 1, 1, 0, no),
            floatRow ("biTilt", "Bin Interleave - Tilt", -100, 100, 1, 1, 0, no),
            floatRow ("biDelay", "Bin Interleave - Delay", 1, 500, 0, 0.35, 80, no),
            floatRow ("lphLow", "Loophole - Low", 30, 16000, 1, 0.2185764, 16000, no),
            floatRow ("lphHigh", "Loophole - High", 30, 16000, 1, 0.2185764, 30, no),
            floatRow ("lphReso", "Loophole - Reso", 0, 100, 1, 1, 0, no),
            floatRow ("lphDrive", "Loophole - Drive", 0, 100, 1, 1, 0, no),
            floatRow ("fmDepth", "FM - Depth", 0, 100, 1, 1, 50, no),
            floatRow ("fmFeedback", "FM - Feedback", 0, 100, 1, 1, 0, no),
            floatRow ("wsWindow", "FM - Window", 1, 50, 0.1, 1, 10, no),
            floatRow ("wsDrive", "FM - Drive", 0, 200, 1, 1, 100, no),
            floatRow ("wsSmoothing", "FM - Smoothing", 0, 100, 1, 1, 0, no),
            floatRow ("amLFORate", "AM - Carrier", 0.1, 4000, 0, 0.2313415, 220, no),
            floatRow ("amDepth", "AM - Depth", 0, 100, 1, 1, 100, no),
            floatRow ("amDCOffset", "AM - Bleed", 0, 100, 1, 1, 50, no),
            floatRow ("amTrack", "AM - Track", -100, 100, 1, 1, 0, no),
            floatRow ("amStereo", "AM - Stereo", 0, 100, 1, 1, 0, no),
            floatRow ("mathBalance", "Math - Balance", 0, 100, 1, 1, 50, yes),
            floatRow ("mathTilt", "Math - Tilt", -100, 100, 1, 1, 0, yes),
            floatRow ("mathDrive", "Math - Drive", 0, 100, 1, 1, 0, yes),
            floatRow ("mathRectify", "Math - Rectify", 0, 100, 1, 1, 0, yes),
            floatRow ("mathDelay", "Math - Delay", 0, 50, 0, 0.35, 0, yes),
            floatRow ("mathTame", "Math - Tame", 0, 100, 1, 1, 50, yes),
            floatRow ("mathBody", "Squared - Body", 0, 100, 1, 1, 0, yes),
            floatRow ("starsRate", "Rain - Rate", 0, 100, 1, 1, 50, yes),
            floatRow ("starsDecay", "Rain - Decay", 100, 2000, 1, 0.4, 200, yes),
            floatRow ("starsBias", "Rain - Bias", -100, 100, 1, 1, 0, yes),
            floatRow ("starsSpread", "Rain - Spread", 0, 100, 1, 1, 0, yes),
            floatRow ("starsFilter", "Rain - Filter", 0, 100, 1, 1, 0, yes),
            floatRow ("relayPulse", "Hail - Pulse", 0, 116, 1, 1, 5, yes),
            floatRow ("relayTime", "Hail - Time", 1, 100, 1, 1, 30, yes),
            floatRow ("relayCrossfade", "Hail - Crossfade", 0, 100, 1, 1, 100, yes),
            floatRow ("relayFreeze", "Hail - Freeze", 0, 100, 1, 1, 0, yes),
            floatRow ("relayStereo", "Hail - Stereo", 0, 100, 1, 1, 0, yes),
            floatRow ("granSize", "Cloud - Size", 20, 500, 1, 0.5, 100, yes),
            floatRow ("granDensity", "Cloud - Density", 0, 100, 1, 1, 50, yes),
            floatRow ("granBias", "Cloud - Bias", -100, 100, 1, 1, 0, yes),
            floatRow ("granPitch", "Cloud - Pitch", 0, 12, 0.1, 1, 0, yes),
            floatRow ("granSpread", "Cloud - Spread", 0, 100, 1, 1, 20, yes),
            floatRow ("scAttack", "Sidechain - Attack", 0.5, 50, 0, 0.5, 0.5, no),
            floatRow ("scRelease", "Sidechain - Release", 5, 500, 0, 0.5, 5, no),
            floatRow ("scThreshold", "Sidechain - Threshold", 0, 100, 1, 1, 0, no),
            floatRow ("scDepth", "Sidechain - Depth", 0, 100, 1, 1, 100, no),
            floatRow ("fsCrossover", "Frequency Splice - Crossover", 100, 10000, 0, 0.3, 1000, no),
            floatRow ("fsWidth", "Frequency Splice - Width", 0, 100, 1, 1, 0, no),
            floatRow ("fsTilt", "Frequency Splice - Tilt", -100, 100, 1, 1, 0, no),
            floatRow ("fsLFORate", "Frequency Splice - LFO Rate", 0, 20, 0.1, 1, 0, no),
            floatRow ("probBias", "Probabilistic - Bias", -100, 100, 1, 1, 0, no),
            floatRow ("probHold", "Probabilistic - Hold", 0, 100, 0.1, 1, 5, no),
            floatRow ("probCrossfade", "Probabilistic - Crossfade", 0, 50, 0.1, 1, 0, no),
            floatRow ("probStereo", "Probabilistic - Stereo", 0, 100, 1, 1, 100, no),
        };
        // Appended last to keep the modulator rows between the main rows and the dials.
        rows.insert (rows.end(), dials.begin(), dials.end());
        return rows;
    }

    // What a user types for a value: the plain number in the parameter's units, except for the two
    // dials that show sizes, which take the size, 2 to the value.
    juce::String typed (const Expected& row, double value)
    {
        // The resolution's default 7 is typed as 128, and its range 0 to 12 as 1 to 4096; the
        // chunk's range 0 to 3 is typed as 1 to 8. Typing the bare 7 would ask for a size of 7
        // instead.
        const bool showsSizes = row.id == "resolution" || row.id == "biChunk";
        return juce::String (showsSizes ? std::pow (2.0, value) : value);
    }

    // The normalised position of a value, by the skew of the expected range.
    float normalised (const Expected& row, double value)
    {
        // The value must lie within the row's range, since a negative proportion raised to a
        // fractional power is not a number. For "Delay - Time", 250 ms gives (230 /
        // 1180)^0.4238938, about 0.5.
        return (float) std::pow ((value - row.start) / (row.end - row.start), row.skew);
    }

    // The plug-in's hosted VST3 id: the hash of its textual id, positive.
    juce::String hostedIdFor (const juce::String& id)
    {
        // The hash is a signed int, so it is taken as unsigned and its top bit cleared: a hash of
        // -1 becomes 2147483647. The result is the decimal text that getParameterID is compared
        // with, and a changed textual id shows up there as a mismatch.
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }

    // Holds the one loaded instance that the tests below share. What a test leaves behind, such as
    // a chosen mode, is still there for the next one, so a test sets the parameters its result
    // depends on, or asks for defaults rather than current values.
    class LoadedPlugin : public ::testing::Test
    {
    protected:
        // Loaded once for the suite; every test fails when loading failed.
        static void SetUpTestSuite()
        {
            // The description and the error text are kept next to the instance, as the load result
            // itself ends with this function.
            auto loaded = hosted::load (48000.0, 512);
            description = loaded.description;
            plugin = std::move (loaded.plugin);
            loadError = loaded.error;
        }

        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // plug-in without a null check.
        void SetUp() override { ASSERT_NE (plugin, nullptr) << loadError; }

        // Deletes the plug-in while main's framework object still exists. Left to the end of the
        // program, the static pointer would be destroyed only after the framework had shut down.
        static void TearDownTestSuite() { plugin.reset(); }

        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void; a
        // refusal marks the calling test as failed.
        static void prepareStereo() { ASSERT_TRUE (hosted::prepareStereo (*plugin, 48000.0, 512)); }

        // Finds a parameter by the name a user sees, so the tests that use it do not depend on
        // positions in the list.
        static juce::AudioProcessorParameter& hostedNamed (const juce::String& name)
        {
            return hosted::parameterNamed (*plugin, name);
        }

        // Static because SetUpTestSuite runs before any test object exists, and inline so that the
        // class needs no definitions outside it.
        static inline juce::String loadError;
        static inline juce::PluginDescription description;
        static inline std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

// Checks the description obtained at loading and then the live instance, as a host may show either
// one.
TEST_F (LoadedPlugin, DescribesItselfAsTheProduct)
{
    EXPECT_EQ (description.name, "Brimvale");
    EXPECT_EQ (description.manufacturerName, "Quillfin Audio");
    EXPECT_EQ (description.version, "1.0.2");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    // Looks for the word within the category, because a VST3 category can join several, with a bar
    // between them.
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Brimvale");
    EXPECT_FALSE (plugin->acceptsMidi());
}

// Walks the table and the hosted list side by side. The identity checks are the same for all rows;
// the switch then tests texts and values by kind. Values cross the host interface as positions
// from 0 to 1, so the table's units are reached by typing texts and comparing the positions that
// come back.
TEST_F (LoadedPlugin, ParametersMatchTheTableInOrder)
{
    const auto expected = expectedParameters();
    // 12 + 72 + 12 + 112 rows. Both sizes are asserted, not just expected, because the indexing
    // below relies on them.
    ASSERT_EQ (expected.size(), 208u);
    const auto& params = plugin->getParameters();
    // The VST3 client adds its own bypass parameter after the plug-in's own.
    ASSERT_EQ (params.size(), 209);
    // Index 208 is the place right after the table's last row.
    EXPECT_EQ (params[208]->getName (100), "Bypass");

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        // The parameter's id is available only through the hosted parameter type, hence the cast.
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (params[(int) i]);
        ASSERT_NE (hosted, nullptr);
        // Adds the row's position, counted from one, and its textual id to any failure in this
        // round; the hosted id alone is a bare number.
        SCOPED_TRACE ("parameter " + juce::String ((int) i + 1) + " " + row.id);

        EXPECT_EQ (hosted->getParameterID(), hostedIdFor (row.id));
        EXPECT_EQ (hosted->getName (100), row.name);
        EXPECT_EQ (hosted->isAutomatable(), row.automatable);
        // Asks for the text of a given position without moving the parameter. The limit of 100
        // characters is longer than the texts expected here.
        const auto text = [hosted] (float value) { return hosted->getText (value, 100); };

        switch (row.kind)
        {
            case Kind::Bool:
            {
                // Only the modulators' sync switches bring their own words; the other bool rows
                // fall back to these.
                const auto words = row.choices.isEmpty() ? juce::StringArray { "Off", "On" } : row.choices;
                EXPECT_EQ (hosted->getNumSteps(), 2);
                EXPECT_EQ (text (0.0f), words[0]);
                EXPECT_EQ (text (1.0f), words[1]);
                // Compared exactly, as 0 and 1 have exact float values.
                EXPECT_EQ (hosted->getDefaultValue(), (float) row.defaultValue);
                break;
            }

            case Kind::Choice:
            {
                // The n texts lie evenly from 0 to 1, so text k sits at k / (n - 1): with the
                // three directions, 0, 0.5 and 1. The shortest list in the table has three
                // entries, so the divisor is never 0.
                const int n = row.choices.size();
                EXPECT_EQ (hosted->getNumSteps(), n);
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ (text ((float) k / (float) (n - 1)), row.choices[k]);
                // Turns the default position back into an index. Rounding is needed because most
                // fractions k / (n - 1) are not exact in a float.
                EXPECT_EQ (juce::roundToInt (hosted->getDefaultValue() * (float) (n - 1)), (int) row.defaultValue);
                break;
            }

            case Kind::Float:
            {
                // Turns a typed text into a position, again without changing the parameter's
                // value.
                const auto valueFor = [hosted] (const juce::String& typedText) { return hosted->getValueForText (typedText); };
                // The ends must be hit exactly: a start that landed slightly above 0 would mean
                // that the plug-in's range begins lower than the table's.
                EXPECT_EQ (valueFor (typed (row, row.start)), 0.0f);
                EXPECT_EQ (valueFor (typed (row, row.end)), 1.0f);
                // A small tolerance, since the default passes through text and the skew on its way
                // to a position.
                EXPECT_NEAR (valueFor (typed (row, row.defaultValue)), hosted->getDefaultValue(), 1.0e-6);
                // Just inside either end is no longer the end, so the range is no shorter than the table's.
                const double span = row.end - row.start;
                // For a stepped range the nearest distinct value is a whole step away; anything
                // under half a step would snap back to the end. A continuous range uses a
                // thousandth of its span: "Main - Low Cut" is tried at 21.98.
                const double inside = row.step > 0 ? row.step : 1.0e-3 * span;
                EXPECT_GT (valueFor (typed (row, row.start + inside)), 0.0f);
                EXPECT_LT (valueFor (typed (row, row.end - inside)), 1.0f);

                // The skew: halfway along the travel.
                double middle = row.start + span * std::pow (0.5, 1.0 / row.skew);
                // The plug-in snaps what is typed, so the expected value must be a step too. "Main
                // - Release" has its middle at 216.44, which snaps to 216, and that sits at (196 /
                // 1980)^0.3, about 0.4997. Expecting 0.5 there would miss by more than the
                // tolerance.
                if (row.step > 0)
                    middle = row.start + row.step * std::floor ((middle - row.start) / row.step + 0.5);
                // A wrong skew is far outside this tolerance: with a skew of 1, the 216 ms above
                // would sit near 0.099.
                EXPECT_NEAR (valueFor (typed (row, middle)), normalised (row, middle), 1.0e-4);

                // The step: values snap to the nearest step.
                if (row.step > 0)
                {
                    // Less than half a step falls back to the start, so "Main - Release" takes
                    // 20.4 as 20 and gives exactly 0.
                    EXPECT_EQ (valueFor (typed (row, row.start + 0.4 * row.step)), 0.0f);
                    // More than half a step goes up to the first step: 20.6 is taken as 21, at (1
                    // / 1980)^0.3, about 0.103.
                    EXPECT_NEAR (valueFor (typed (row, row.start + 0.6 * row.step)), normalised (row, row.start + row.step), 1.0e-6);
                }

                // The parameter's own texts read back as the values they show.
                EXPECT_EQ (valueFor (text (0.0f)), 0.0f) << text (0.0f);
                // This covers ends that show a word instead of a number, such as "Random" for
                // "Hail - Pulse".
                EXPECT_EQ (valueFor (text (1.0f)), 1.0f) << text (1.0f);
                // The default's text must carry enough digits to lead back to the default; a text
                // rounded too far would move the value when a user confirms it unchanged.
                EXPECT_NEAR (valueFor (text (hosted->getDefaultValue())), hosted->getDefaultValue(), 1.0e-6);
                break;
            }
        }
    }
}

// Pins down exact texts where the table test only asks that texts read back. The first list goes
// from position to text, the second from typed text through a position to the text then shown.
TEST_F (LoadedPlugin, ShowsTheDialTextsAndReadsTypedUnits)
{
    // A position below 0 stands for the parameter's default.
    struct Shown { const char* name; float position; const char* text; };
    // The list covers units, signs, words in place of numbers, note names and patterns. Mode 40 is
    // one of the entries after the 28 named ones, so it reads "Cloud". The resonator's default 45
    // reads as the note A2, and the resolution's default 7 as its size, 128.
    for (const auto& c : { Shown { "Main - High Cut", -1, "8000 Hz" }, Shown { "Main - Low Cut", 0, "20 Hz" },
                           Shown { "Main - Dynamics", -1, "Off" }, Shown { "Main - Dynamics", 1, "+100%" },
                           Shown { "Main - Clip", -1, "-0.3 dBFS" }, Shown { "Main - Volume", 1, "6.0 dB" },
                           Shown { "Main - Mix", -1, "100%" }, Shown { "Main - Release", -1, "80 ms" },
                           Shown { "Delay - Time", -1, "375 ms" }, Shown { "Spectral - Resolution", -1, "128" },
                           Shown { "Spectral - Attack", -1, "5.0 ms" }, Shown { "Resonator - Pitch", -1, "A2" },
                           Shown { "Helix - Pitch", -1, "+12 st per repeat" }, Shown { "Hail - Pulse", -1, "1 1 2 1 2" },
                           Shown { "Hail - Pulse", 1, "Random" }, Shown { "Hail - Crossfade", -1, "100 %" },
                           Shown { "Bandpass - Rate 1", 0, "parked" }, Shown { "Math - Delay", 0, "Off" },
                           Shown { "Main - Mode", 40.0f / 63.0f, "Cloud" }, Shown { "Dial 1 Mod - Sync", -1, "Sync" },
                           Shown { "Dial 1 Mod - Rate", -1, "0.50 Hz" }, Shown { "Crush - Bits", -1, "8" } })
    {
        auto& p = hostedNamed (c.name);
        // Takes the default from the parameter and not its current value, which an earlier test
        // may have changed.
        EXPECT_EQ (p.getText (c.position < 0 ? p.getDefaultValue() : c.position, 100), c.text) << c.name;
    }

    struct Typed { const char* name; const char* typedText; const char* shown; };
    // Pairs of inputs reach the same value with and without a unit or with another one: "8 kHz"
    // and "8000", "250" and "0.25 s". The words "random" and "hail" are typed in lower case and
    // must still be found.
    for (const auto& c : { Typed { "Main - High Cut", "8 kHz", "8000 Hz" }, Typed { "Main - High Cut", "8000", "8000 Hz" },
                           Typed { "Delay - Time", "250", "250 ms" }, Typed { "Delay - Time", "0.25 s", "250 ms" },
                           Typed { "Main - Volume", "-3.5 dB", "-3.5 dB" }, Typed { "Hail - Pulse", "random", "Random" },
                           Typed { "Resonator - Pitch", "C4", "C4" }, Typed { "Main - Mode", "hail", "Hail" } })
    {
        auto& p = hostedNamed (c.name);
        // Goes through the position and back, so both the reading and the showing of the text must
        // agree.
        EXPECT_EQ (p.getText (p.getValueForText (c.typedText), 100), c.shown) << c.name << " " << c.typedText;
    }
}

// Asks about five pairs of channel sets, of which stereo to stereo alone must be accepted.
TEST_F (LoadedPlugin, AcceptsStereoOutputWithStereoInputOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool accepted; };
    // The refused cases change the input, the output or both, so a check that looked at one side
    // only would be caught.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::stereo(), false },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        // One bus in each direction; the question is put to the plug-in without changing the
        // layout it is using.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

// Plays a steady tone and inspects the result, then hands over a block without samples.
TEST_F (LoadedPlugin, ProcessesABlockAndAnEmptyOne)
{
    prepareStereo();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    // Eight blocks give the output 4096 samples to settle; the checks below see only the last
    // block, as the buffer is refilled each time.
    for (int block = 0; block < 8; ++block)
    {
        // The phase runs on from block to block through block * 512 + i, so the 440 Hz tone has no
        // jumps at the block borders. The buffer is refilled because processBlock writes its
        // output over the input.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (block * 512 + i) / 48000.0));
        plugin->processBlock (buffer, midi);
    }

    float peak = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
        {
            // Must come before the maximum: std::max (peak, x) keeps the peak when x is not a
            // number, so such a sample would otherwise pass unnoticed.
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            peak = std::max (peak, std::abs (buffer.getSample (c, i)));
        }
    // The two bounds say that the effect passes sound and stays below full scale, without tying
    // the test to one preset's exact level.
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (peak, 1.0f);

    // A block of length 0 has no output to compare; the test is that the call returns.
    juce::AudioBuffer<float> empty (2, 0);
    plugin->processBlock (empty, midi);
    plugin->releaseResources();
}

// First gives the plug-in a latency of 128 samples and checks that the bypassed signal is late by
// exactly that much, then switches to the delay and checks the reported tail. The order matters:
// the latency must be known before the bypass is compared.
TEST_F (LoadedPlugin, HostBypassKeepsTheTrackInTimeAndTheTailFollowsTheMode)
{
    prepareStereo();
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise in each run, and noise makes a shift by even one sample
    // visible, which a constant or a slow tone could hide.
    juce::Random random (5);
    constexpr int blockSize = 512, blocks = 4;
    juce::AudioBuffer<float> input (2, blockSize * blocks), output (2, blockSize * blocks);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    // Plays one block of the noise through the plug-in. It works on a copy, so the input stays
    // intact for the comparison. The result goes to the start of the output whatever the block
    // number, so the output holds the latest block only.
    const auto run = [&] (int block)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        for (int c = 0; c < 2; ++c)
            b.copyFrom (c, 0, input, c, block * blockSize, blockSize);
        plugin->processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, 0, b, c, 0, blockSize);
    };

    // The first preset's Dial 1 modulator would reach up the resolution, and the latency with it.
    hostedNamed ("Main - Modulators").setValueNotifyingHost (0.0f);
    // Mode 17 of 0 to 63, counted from "Soft" at 0.
    hostedNamed ("Main - Mode").setValueNotifyingHost (17.0f / 63.0f); // Phase Swap
    // Value 7 on the range 0 to 12, which stands for a size of 2^7 = 128 samples.
    hostedNamed ("Spectral - Resolution").setValueNotifyingHost (7.0f / 12.0f);
    // The plug-in gets two blocks with the new settings before the latency is looked at.
    run (0);
    run (1);
    // The new latency may arrive only through the message loop, so messages are dispatched until
    // it shows.
    hosted::dispatchUntil ([&] { return plugin->getLatencySamples() == 128; });
    // Ends the test if the wait was in vain, since the comparison below is built on 128.
    ASSERT_EQ (plugin->getLatencySamples(), 128);

    auto& bypass = hostedNamed ("Bypass");
    bypass.setValueNotifyingHost (1.0f);
    // This block takes in the switch to bypass and is not compared; the next one overwrites it in
    // the output.
    run (2);
    run (3);
    // The delayed track reaches back into the block before: sample 0 must equal input sample 1536
    // - 128 = 1408, and sample 128 is the first from block 3 itself. Exact equality shows that the
    // bypass only delays and does not touch the level.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, 3 * blockSize + i - 128)) << c << " " << i;
    // Switched off again so that the delay below is heard and its tail reported; the instance is
    // also shared with later tests.
    bypass.setValueNotifyingHost (0.0f);

    // Mode 7, counted from 0.
    hostedNamed ("Main - Mode").setValueNotifyingHost (7.0f / 63.0f); // Delay
    auto& feedback = hostedNamed ("Delay - Feedback");
    feedback.setValueNotifyingHost (1.0f); // 110 %: the echoes sustain themselves
    // A block is played after each change before the tail is read.
    run (0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    // The feedback range is linear from 0 to 110, so this is 40 %, where the echoes die away.
    feedback.setValueNotifyingHost (40.0f / 110.0f);
    run (1);
    // The delay time is still its default of 375 ms, so the tail must outlast the first echo; the
    // upper bound rules out an endless one.
    EXPECT_GT (plugin->getTailLengthSeconds(), 0.375);
    EXPECT_LT (plugin->getTailLengthSeconds(), 60.0);
    plugin->releaseResources();
}

// A host may deactivate the input bus. The wrapper then hands the plug-in output channels of its
// own, not cleared, which still hold the last block the plug-in wrote: the plug-in must write the
// effect of silence over them.
TEST_F (LoadedPlugin, WithItsInputDeactivatedPlaysTheEffectOfSilence)
{
    // Begins with the input active, to leave something loud in the wrapper's channels.
    prepareStereo();
    juce::MidiBuffer midi;
    hostedNamed ("Main - Mode").setValueNotifyingHost (7.0f / 63.0f); // Delay
    juce::AudioBuffer<float> loud (2, 512);
    // Refills the block with a constant each round, as the previous output has replaced it.
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (loud.getWritePointer (c), 0.5f, 512);
        plugin->processBlock (loud, midi);
    }
    // Checks the premise: had the last block been quiet, silence later on would prove nothing.
    ASSERT_GT (loud.getMagnitude (0, 512), 0.01f) << "the wrapper's channels hold a loud block";
    // The bus layout is changed only between a release and the next preparation.
    plugin->releaseResources();

    // The disabled set keeps the input bus in the list with no channels, so the number of buses
    // stays as it was.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.inputBuses.add (juce::AudioChannelSet::disabled());
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (noInput));
    // Prepared directly, since the layout in use here is not the stereo one.
    plugin->prepareToPlay (48000.0, 512);
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> stale (2, 512);
        for (int c = 0; c < 2; ++c)
        {
            // Marks the buffer so that a sample left unwritten stands out as 0.9, and any use of
            // the old content as input can spread the not-a-number value.
            juce::FloatVectorOperations::fill (stale.getWritePointer (c), 0.9f, 512);
            stale.setSample (c, 7, std::numeric_limits<float>::quiet_NaN());
        }
        plugin->processBlock (stale, midi);
        // Silence must be exactly 0. A sample that is not a number also fails, as it equals
        // nothing.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (stale.getSample (c, i), 0.0f) << "block " << block << ", channel " << c << ", sample " << i;
    }
    plugin->releaseResources();
    // The shared instance must also be able to return to stereo after running without input; a
    // refusal fails the test here.
    prepareStereo();
    plugin->releaseResources();
}

int main (int argc, char** argv)
{
    // Stands before the tests and outlives them: loading the plug-in and waiting for its latency
    // both rely on the framework's message handling. The suite deletes the plug-in before this
    // object goes.
    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    // Non-zero when a test fails, which is how the caller of the program learns of it.
    return RUN_ALL_TESTS();
}
