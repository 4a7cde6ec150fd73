/*
 * Runs the drive, crush and lead families through one set of typed tests, covering loud input, bad
 * samples, repeatability, stale state, buffer layouts and refused calls. A case struct names a
 * family and supplies its settings; the fixture owns one family, prepared for two channels at the
 * default rate and block. Tests that compare two renders exactly prepare again before each,
 * because a family carries state from one call to the next.
 */
#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_Crush.h"
#include "engine/modes/BlendProcessor_Drive.h"
#include "engine/modes/BlendProcessor_Lead.h"
#include "EngineRig.h"

#include <cstring>
#include <limits>
#include <vector>

// Checks every one of the three families must pass, each over settings that switch on all of its
// stages at once.
namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    struct DriveCase
    {
        using Family = DriveFamily;
        static std::vector<DriveParams> busySettings()
        {
            std::vector<DriveParams> settings;
            for (int shape = 0; shape <= 5; ++shape)
            {
                DriveParams p;
                p.shape = shape;
                p.drvAmount = 100;
                p.drvCrush = 40;
                p.drvTone = 60;
                p.drvBias = p.drvSymmetry = p.drvBuzz = p.drvBite = 70;
                settings.push_back (p);
            }
            return settings;
        }
    };

    struct CrushCase
    {
        using Family = CrushFamily;
        static std::vector<CrushParams> busySettings()
        {
            // The values go in by position, rate and bits first, so reordering the fields would
            // change the test without an error. The pair sets a high rate with 1 bit against a
            // rate of 3000, which at 48 kHz means holds of about 16 samples.
            CrushParams dark { 20000, 1, 100, -100, 100 };
            CrushParams bright { 3000, 16, 0, 100, 100 };
            return { dark, bright };
        }
    };

    struct LeadCase
    {
        using Family = LeadFamily;
        static std::vector<LeadParams> busySettings()
        {
            LeadParams full { 100, 100, 100, 100, 100, 174.0 };
            LeadParams gentle { 0, -100, 10, 100, 60, 96.0 };
            return { full, gentle };
        }
    };

    // GoogleTest builds a new fixture for each test and type, so no state passes between tests.
    // Within a test the settings share one family unless the test prepares it again.
    template <typename Case>
    struct DriveCrushLeadFamilies : public ::testing::Test
    {
        typename Case::Family family;

        DriveCrushLeadFamilies() { family.prepare (2, kRate, kBlock); }

        // Renders right after a new prepare, in place or into outChannels separate channels.
        template <typename Params>
        juce::AudioBuffer<float> renderFresh (const juce::AudioBuffer<float>& input, const Params& p, int outChannels = -1)
        {
            family.prepare (2, kRate, kBlock);
            return rig::renderFamily (family, input, p, kRate, kBlock, outChannels);
        }
    };

    using Cases = ::testing::Types<DriveCase, CrushCase, LeadCase>;
    // Each typed test below runs once per type listed here. A new entry needs a Family type and a
    // static busySettings() that returns at least one setting, since some tests take its front().
    TYPED_TEST_SUITE (DriveCrushLeadFamilies, Cases);

    bool identical (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        if (x.getNumChannels() != y.getNumChannels() || x.getNumSamples() != y.getNumSamples())
            return false;
        // Comparing bytes is stricter than == for zeros, where +0 and -0 differ, and lets NaNs
        // with the same bits match. The size check above keeps both reads in range.
        for (int c = 0; c < x.getNumChannels(); ++c)
            if (std::memcmp (x.getReadPointer (c), y.getReadPointer (c), sizeof (float) * (size_t) x.getNumSamples()) != 0)
                return false;
        return true;
    }
}

TYPED_TEST (DriveCrushLeadFamilies, StayFiniteAndBoundedOnLoudNoiseAtEveryRate)
{
    const auto loud = signals::noise (2, 24000, 4.0f); // +12 dBFS
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& p : TypeParam::busySettings())
        {
            this->family.prepare (2, rate, kBlock);
            const auto out = rig::renderFamily (this->family, loud, p, rate, kBlock);
            EXPECT_TRUE (signals::allFinite (out)) << rate;
            EXPECT_LT (signals::peak (out), 20.0f) << rate;
            EXPECT_GT (signals::rms (out.getReadPointer (0), 24000), 0.01f) << rate;
        }
    }
}

TYPED_TEST (DriveCrushLeadFamilies, NonFiniteInputCountsAsSilence)
{
    auto input = signals::noise (2, 4096, 0.5f);
    input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 900, std::numeric_limits<float>::infinity());
    for (const auto& p : TypeParam::busySettings())
    {
        const auto out = rig::renderFamily (this->family, input, p);
        EXPECT_TRUE (signals::allFinite (out));
        // A NaN kept in a filter would spoil what comes after it, so the second half must still
        // carry signal. The level is checked on channel 0, the one that got the NaN.
        EXPECT_GT (signals::rms (out.getReadPointer (0) + 2048, 2048), 1.0e-4f) << "the signal after the bad sample goes on";
    }
}

TYPED_TEST (DriveCrushLeadFamilies, RenderRepeatsExactlyAfterANewPrepare)
{
    const auto input = signals::noise (2, 12000, 0.7f, 7);
    for (const auto& p : TypeParam::busySettings())
    {
        const auto first = this->renderFresh (input, p);
        EXPECT_TRUE (identical (first, this->renderFresh (input, p)));
    }
}

TYPED_TEST (DriveCrushLeadFamilies, ReselectedAfterMarkStaleStartsFromSilence)
{
    const auto noise = signals::noise (2, 9600, 0.8f);
    const auto quiet = signals::silence (2, 9600);
    for (const auto& p : TypeParam::busySettings())
    {
        rig::renderFamily (this->family, noise, p);
        // This run is the control: if nothing rang on here, the zero expected after the mark would
        // prove nothing.
        const auto carriedOver = rig::renderFamily (this->family, quiet, p);
        EXPECT_GT (signals::peak (carriedOver), 0.0f) << "without the mark the state rings on";

        rig::renderFamily (this->family, noise, p);
        this->family.markStale();
        this->family.markStale(); // a second mark changes nothing
        EXPECT_EQ (signals::peak (rig::renderFamily (this->family, quiet, p)), 0.0f);
    }
}

TYPED_TEST (DriveCrushLeadFamilies, InPlaceMatchesSeparateBuffers)
{
    const auto input = signals::noise (2, 6000, 0.6f, 3);
    for (const auto& p : TypeParam::busySettings())
    {
        // In place, the family overwrites the samples it reads, so a stage that went back to an
        // input sample after writing it would make the two results differ.
        const auto inPlace = this->renderFresh (input, p);
        EXPECT_TRUE (identical (inPlace, this->renderFresh (input, p, 2)));
    }
}

TYPED_TEST (DriveCrushLeadFamilies, MonoInputFeedsBothOutputs)
{
    const auto mono = signals::noise (1, 6000, 0.6f);
    juce::AudioBuffer<float> dualMono (2, 6000);
    for (int c = 0; c < 2; ++c)
        dualMono.copyFrom (c, 0, mono, 0, 0, 6000);

    for (const auto& p : TypeParam::busySettings())
    {
        const auto fromMono = this->renderFresh (mono, p, 2);
        EXPECT_TRUE (identical (fromMono, this->renderFresh (dualMono, p)));
        EXPECT_GT (signals::rms (fromMono.getReadPointer (1), 6000), 1.0e-3f);
    }
}

TYPED_TEST (DriveCrushLeadFamilies, CallsBeyondThePreparedSizeWriteNothing)
{
    const auto p = TypeParam::busySettings().front();
    // The family is prepared for 2 channels and 256 samples. The four calls use 512 samples, 3
    // output channels, 0 samples and an empty input, and the constant 0.25 in the outputs shows up
    // any write.
    const auto input = signals::noise (3, kBlock * 2, 0.5f);
    const auto stereoMarker = signals::constant (2, kBlock * 2, 0.25f);
    const auto wideMarker = signals::constant (3, kBlock, 0.25f);

    auto tooLong = stereoMarker;
    this->family.run (input, tooLong, kBlock * 2, kRate, p);
    auto tooWide = wideMarker;
    this->family.run (input, tooWide, kBlock, kRate, p);
    auto noSamples = stereoMarker;
    this->family.run (input, noSamples, 0, kRate, p);
    auto noInput = stereoMarker;
    this->family.run (juce::AudioBuffer<float>(), noInput, kBlock, kRate, p);

    EXPECT_TRUE (identical (tooLong, stereoMarker));
    EXPECT_TRUE (identical (tooWide, wideMarker));
    EXPECT_TRUE (identical (noSamples, stereoMarker));
    EXPECT_TRUE (identical (noInput, stereoMarker));
}

TYPED_TEST (DriveCrushLeadFamilies, UnpreparedFamilyWritesNothing)
{
    // A separate object is needed, as the fixture's own family was prepared in its constructor.
    typename TypeParam::Family fresh;
    const auto marker = signals::constant (2, 64, 0.25f);
    auto out = marker;
    fresh.run (signals::noise (2, 64, 0.5f), out, 64, kRate, TypeParam::busySettings().front());
    EXPECT_TRUE (identical (out, marker));
}
