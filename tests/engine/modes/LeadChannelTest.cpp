#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_Lead.h"
#include "EngineRig.h"

#include <cmath>

namespace
{
    constexpr double kRate = 48000.0;

    // Comp, Vib and Space at 0: the signal goes through the EQ and drive only, delayed by 6 ms.
    LeadParams dry()
    {
        return { 0, 0, 0, 0, 0, 120.0 };
    }

    juce::AudioBuffer<float> render (const LeadParams& p, const juce::AudioBuffer<float>& input)
    {
        LeadFamily lead;
        lead.prepare (input.getNumChannels(), kRate, 512);
        return rig::renderFamily (lead, input, p, kRate, 512);
    }

    int firstDifference (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
    {
        for (int i = 0; i < x.getNumSamples(); ++i)
            if (x.getSample (0, i) != y.getSample (0, i))
                return i;
        return -1;
    }

    float windowRms (const juce::AudioBuffer<float>& b, double fromSeconds, double toSeconds)
    {
        const int from = (int) (fromSeconds * kRate), to = (int) (toSeconds * kRate);
        return signals::rms (b.getReadPointer (0) + from, to - from);
    }
}

TEST (LeadChannel, EchoLandsFortyFiveOverTempoSecondsAfterTheSound)
{
    // Renders at two tempos are identical until the earlier echo arrives; the reference tempo's
    // echo is held at the 1.2 s limit.
    const auto click = signals::impulse (1, 61000, 0.5f, 100);
    auto withTempo = [&] (double tempo)
    {
        auto p = dry();
        p.leadSpace = 100;
        p.tempo = tempo;
        return render (p, click);
    };
    const auto reference = withTempo (30.0);
    const int onset = firstDifference (reference, signals::silence (1, 61000));
    ASSERT_GT (onset, 100);

    struct Case { double tempo; int delaySamples; };
    for (const Case c : { Case { 120.0, 18000 }, Case { 90.0, 24000 }, Case { 140.0, 15428 }, Case { 0.0, 18000 }, Case { -5.0, 18000 } })
        EXPECT_EQ (firstDifference (withTempo (c.tempo), reference) - onset, c.delaySamples) << c.tempo;

    EXPECT_EQ (firstDifference (withTempo (20.0), reference), -1) << "slower tempos stay at the 1.2 s limit";
}

TEST (LeadChannel, TempoChangesUnderOneAndAHalfSamplesOfDelayAreIgnored)
{
    const auto tone = signals::sine (1, 48000, 440.0, kRate, 0.3f);
    auto continueAt = [&] (double secondTempo)
    {
        LeadFamily lead;
        lead.prepare (1, kRate, 512);
        auto p = dry();
        p.leadSpace = 100;
        rig::renderFamily (lead, tone, p, kRate, 512);
        p.tempo = secondTempo;
        return rig::renderFamily (lead, tone, p, kRate, 512);
    };
    const auto steady = continueAt (120.0);
    EXPECT_EQ (firstDifference (continueAt (120.005), steady), -1); // 0.75 samples shorter
    EXPECT_NE (firstDifference (continueAt (120.02), steady), -1);  // 3 samples shorter
}

TEST (LeadChannel, GateFadesQuietInputAndOpensForLouderInput)
{
    // Comp 100 with Drive 0: threshold -52 dB, closing 6 dB below it.
    auto p = dry();
    p.leadComp = 100;
    const auto quiet = render (p, signals::sine (1, 48000, 440.0, kRate, 0.0005f));
    const auto louder = render (p, signals::sine (1, 48000, 440.0, kRate, 0.005f));

    EXPECT_LT (windowRms (quiet, 0.9, 1.0), 0.01f * windowRms (quiet, 0.02, 0.12));
    EXPECT_GT (windowRms (louder, 0.9, 1.0), 0.5f * windowRms (louder, 0.02, 0.12));
}

TEST (LeadChannel, MakeUpLiftsAndLimiterHoldsTheLevel)
{
    const auto input = signals::sine (1, 24000, 440.0, kRate, 0.01f);
    auto p = dry();
    const float plain = windowRms (render (p, input), 0.3, 0.5);
    p.leadComp = 50;
    const float madeUp = windowRms (render (p, input), 0.3, 0.5);
    EXPECT_GT (madeUp, 3.0f * plain);

    // Comp 100 lifts by 45 dB: an input of 0.004 arrives at the drive just under the limit of
    // 0.7, and a hundred times louder is held there, so the drive distorts both alike.
    p.leadComp = 100;
    auto fifthHarmonicDb = [&] (float amplitude)
    {
        const auto out = render (p, signals::sine (1, 24000, 200.0, kRate, amplitude));
        const float* x = out.getReadPointer (0) + 12000;
        return signals::toDb (signals::amplitudeAt (x, 12000, 1000.0, kRate) / signals::amplitudeAt (x, 12000, 200.0, kRate));
    };
    EXPECT_NEAR (fifthHarmonicDb (0.4f), fifthHarmonicDb (0.004f), 1.5f);
}

TEST (LeadChannel, ToneTiltsHighsAgainstLows)
{
    auto input = signals::sine (1, 24000, 150.0, kRate, 0.002f);
    input.addFrom (0, 0, signals::sine (1, 24000, 6000.0, kRate, 0.002f), 0, 0, 24000);
    auto levelsDb = [&] (float tone)
    {
        auto p = dry();
        p.leadTone = tone;
        const auto out = render (p, input);
        const float* x = out.getReadPointer (0) + 12000;
        return std::make_pair (signals::toDb (signals::amplitudeAt (x, 12000, 150.0, kRate)),
                               signals::toDb (signals::amplitudeAt (x, 12000, 6000.0, kRate)));
    };
    const auto bright = levelsDb (100), dark = levelsDb (-100);
    EXPECT_NEAR (bright.second - dark.second, 6.0f, 1.0f);
    EXPECT_NEAR (bright.first - dark.first, -5.0f, 1.5f);
}

TEST (LeadChannel, EngineStartsLeadAfreshWhenSelectedAgain)
{
    BlendProcessor engine;
    BlendParams params;
    rig::neutralChain (params);
    engine.prepare (2, 256, kRate, params);
    const auto noise = signals::noise (2, 12000, 0.5f);
    const auto quiet = signals::silence (2, 24000);

    rig::renderEngine (engine, BlendMode::Lead, noise, params);
    const auto carriedOver = rig::renderEngine (engine, BlendMode::Lead, quiet, params);

    rig::renderEngine (engine, BlendMode::Lead, noise, params);
    rig::renderEngine (engine, BlendMode::None, signals::silence (2, 256), params);
    const auto fresh = rig::renderEngine (engine, BlendMode::Lead, quiet, params);

    // The echo and reverb of the noise ring on unless the mode was left in between; only the
    // output chain's own 8 Hz DC blocker still settles early on.
    EXPECT_GT (windowRms (carriedOver, 0.2, 0.5), 1.0e-3f);
    EXPECT_LT (windowRms (fresh, 0.2, 0.5), 1.0e-5f);
}
