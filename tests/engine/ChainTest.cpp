/*
 * Renders short signals through the blend engine and compares the result with hand-worked samples,
 * a second render or exact silence. Signals pass through rig::renderMode, or through an engine
 * kept across several calls, and are then read sample by sample. The ChainSound tests pin the
 * output chain, the latency and the resolution fade. The EngineStale tests run one history twice,
 * ending once in the mode under test and once in the silent copy, so that a difference can only
 * come from audio the mode kept. Where two renders must be equal they are compared exactly,
 * without a tolerance.
 */
#include <gtest/gtest.h>

#include "EngineRig.h"

#include <functional>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;

    // The neutral chain worked by hand: the 8 Hz DC blocker on the wet signal, the mix with the
    // dry signal, then the soft clip at 0 dBFS. mixAt gives the mix of each sample.
    std::vector<float> neutralChainByHand (const float* wet, const float* dry, int n, double rate,
                                           const std::function<float (int)>& mixAt)
    {
        // At 48 kHz r is exp(-0.001047), about 0.99895, so an offset fades with a time constant of
        // about 955 samples, or 20 ms. The arithmetic stays in float to agree with the engine
        // within 1e-6.
        const float r = std::exp (-8.0f * (6.2831855f / (float) rate));
        float x1 = 0, y1 = 0;
        std::vector<float> out ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float y = wet[i] - x1 + r * y1;
            x1 = wet[i];
            y1 = y;
            const float mix = mixAt (i);
            out[(size_t) i] = std::tanh (mix * y + (1.0f - mix) * dry[i]);
        }
        return out;
    }

    void expectClose (const float* actual, const std::vector<float>& expected, float tolerance, const std::string& what)
    {
        // ASSERT_NEAR leaves this helper at the first bad sample, which keeps a failure to one
        // message; the calling test carries on.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (actual[i], expected[i], tolerance) << what << ", sample " << i;
    }

    // Calls the engine once per chunk with separate wet input, dry reference and output.
    juce::AudioBuffer<float> renderWithDry (const BlendParams& p, const juce::AudioBuffer<float>& wet,
                                            const juce::AudioBuffer<float>& dry)
    {
        BlendProcessor engine;
        // The engine is prepared for at most 64 samples, so no call below may pass more. The
        // buffers made per call refer to existing memory at an offset of start: nothing is copied,
        // and o writes straight into out. The casts are there because such a buffer takes
        // non-const pointers.
        engine.prepare (2, 64, kRate, p);
        juce::AudioBuffer<float> out (2, wet.getNumSamples());
        for (int start = 0; start < wet.getNumSamples(); start += 64)
        {
            const int n = std::min (64, wet.getNumSamples() - start);
            const juce::AudioBuffer<float> a (const_cast<float* const*> (wet.getArrayOfReadPointers()), 2, start, n);
            const juce::AudioBuffer<float> d (const_cast<float* const*> (dry.getArrayOfReadPointers()), 2, start, n);
            juce::AudioBuffer<float> o (out.getArrayOfWritePointers(), 2, start, n);
            engine.processRealtime (BlendMode::None, a, a, d, o, kRate, p);
        }
        return out;
    }

    juce::AudioBuffer<float> toneOnDc (int n)
    {
        // The offset of 0.3 gives the DC blocker something to remove; the sum swings between -0.2
        // and 0.8.
        auto x = signals::sine (2, n, 440.0, kRate, 0.5f);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::add (x.getWritePointer (c), 0.3f, n);
        return x;
    }

    const auto constantMix = [] (float mix) { return [mix] (int) { return mix; }; };
}

TEST (ChainSound, NeutralChainIsSoftClippedDcBlockedWet)
{
    const auto input = toneOnDc (4800);
    const auto out = rig::renderMode (BlendMode::None, rig::neutralChain, input);
    for (int c = 0; c < 2; ++c)
        expectClose (out.getReadPointer (c), neutralChainByHand (input.getReadPointer (c), input.getReadPointer (c), 4800, kRate, constantMix (1.0f)),
                     1.0e-6f, "neutral chain");
}

TEST (ChainSound, RetiredModesCopyInputA)
{
    const auto input = toneOnDc (2048);
    const auto copy = rig::renderMode (BlendMode::None, rig::neutralChain, input);
    BlendProcessor engine;
    for (const int retired : { 3, 5, 6, 7, 8, 9, 12, 13, 19, 32, 33, -1 })
    {
        const auto out = rig::renderMode (static_cast<BlendMode> (retired), rig::neutralChain, input);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (out.getSample (1, i), copy.getSample (1, i)) << "mode " << retired << ", sample " << i;
        EXPECT_EQ (engine.getRealtimeLatencySamples (static_cast<BlendMode> (retired), 12), 0) << retired;
    }
}

TEST (ChainSound, MorphZeroGivesSoftClippedDryInEveryMode)
{
    const auto input = signals::noise (2, 2048, 0.9f);
    const float ceiling = std::pow (10.0f, -6.0f / 20.0f), volume = std::pow (10.0f, -3.0f / 20.0f);
    for (int row = 0; row < kNumBlendModes; ++row)
    {
        // At morph 0 the wet path drops out, so heat and the high cut must leave no trace. Clip
        // and volume still act: the ceiling is 0.5012 and the volume 0.7079, so an input of 0.9
        // gives tanh(1.796) * 0.5012 * 0.7079, about 0.336.
        const auto out = rig::renderMode (row, [] (BlendParams& p) {
            rig::neutralChain (p);
            p.output.morph = 0.0f;
            p.output.clipCeilingDb = -6.0f;
            p.output.outputVolDb = -3.0f;
            p.output.heat = 60.0f;
            p.output.fxHiCut = 1000.0f;
        }, input);
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (out.getSample (0, i), std::tanh (input.getSample (0, i) / ceiling) * ceiling * volume, 1.0e-6f)
                << kBlendModeRegistry[(size_t) row].name << ", sample " << i;
    }
}

TEST (ChainSound, VolumeAtItsFloorMutesEveryMode)
{
    const auto input = signals::hotNoise (2, 2048);
    for (int row = 0; row < kNumBlendModes; ++row)
    {
        // -60 dB worked out as a gain would be 0.001 and leave a faint signal, so the floor has to
        // count as off for the peak to be exactly 0.
        const auto out = rig::renderMode (row, [] (BlendParams& p) { p.output.outputVolDb = -60.0f; }, input);
        EXPECT_EQ (signals::peak (out), 0.0f) << kBlendModeRegistry[(size_t) row].name;
    }
}

TEST (ChainSound, FirstCallSetsTheMixAndALaterJumpRampsOver128Samples)
{
    const int n = 1024, jumpAt = 256;
    const auto input = toneOnDc (n);
    BlendParams start;
    rig::neutralChain (start);
    rig::EngineRig r;
    r.prepare (start);
    // at is the position the call starts from, so the mix must be 1 from sample 0 without a ramp
    // up, and the jump is asked for at 256.
    const auto out = r.render (BlendMode::None, start, input, [] (BlendParams& p, int64_t at) {
        p.output.morph = at < jumpAt ? 100.0f : 0.0f;
    });
    const auto mixAt = [] (int i) {
        // Linear over 128 samples: 1 at sample 256, 0.5 at 320 and 0 from 384 on.
        return i < jumpAt ? 1.0f : std::max (0.0f, 1.0f - (float) (i - jumpAt) / 128.0f);
    };
    expectClose (out.getReadPointer (0), neutralChainByHand (input.getReadPointer (0), input.getReadPointer (0), n, kRate, mixAt),
                 1.0e-6f, "mix ramp");
}

TEST (ChainSound, DynamicsTradesWetForDry)
{
    const int n = 4800;
    const auto wet = signals::sine (2, n, 1000.0, kRate, 0.5f);
    BlendParams p;
    rig::neutralChain (p);

    // Fully up, a silent dry reference keeps the envelope at 0 and removes the wet signal.
    p.output.dynamics = 100.0f;
    EXPECT_EQ (signals::peak (renderWithDry (p, wet, signals::silence (2, n))), 0.0f);

    // Fully down, a full-scale dry reference drives the envelope to 1: only dry is left.
    p.output.dynamics = -100.0f;
    const auto out = renderWithDry (p, wet, signals::constant (2, n, 1.0f));
    // The first half is left out while the envelope climbs. After that the wet share must be gone
    // and the clipped 1.0 remains, tanh(1) or about 0.7616.
    for (int i = n / 2; i < n; ++i)
        ASSERT_NEAR (out.getSample (0, i), std::tanh (1.0f), 1.0e-4f) << i;
}

TEST (ChainSound, CutsAtTheirEndStopsBypassExactly)
{
    const auto input = signals::noise (2, 4096, 0.5f);
    const auto neutral = rig::renderMode (BlendMode::None, rig::neutralChain, input);
    // 21 Hz and 19999 Hz still count as off, while 19998 Hz must already filter. Both claims are
    // tested with exact comparisons, because even a filter far above the signal changes the last
    // digits.
    const auto atThreshold = rig::renderMode (BlendMode::None, [] (BlendParams& p) {
        rig::neutralChain (p);
        p.output.fxLowCut = 21.0f;
        p.output.fxHiCut = 19999.0f;
    }, input);
    const auto justInside = rig::renderMode (BlendMode::None, [] (BlendParams& p) {
        rig::neutralChain (p);
        p.output.fxHiCut = 19998.0f;
    }, input);
    bool identical = true, coloured = false;
    for (int i = 0; i < 4096; ++i)
    {
        identical = identical && atThreshold.getSample (0, i) == neutral.getSample (0, i);
        coloured = coloured || justInside.getSample (0, i) != neutral.getSample (0, i);
    }
    EXPECT_TRUE (identical);
    EXPECT_TRUE (coloured);
}

// Corners at or above half the sample rate used to make the cookbook filters blow up.
TEST (ChainSound, FiltersStayStableWithCornersNearNyquist)
{
    struct Case { double rate; float hiCut; float heat; };
    // Half the rate is 16000 for the first two and 4000 for the third, all below their cuts; the
    // last has its cut of 19000 under a limit of 22050.
    for (const Case c : { Case { 32000, 18000, 0 }, Case { 32000, 19990, 100 }, Case { 8000, 6000, 100 }, Case { 44100, 19000, 0 } })
    {
        const int n = (int) c.rate / 2;
        const auto tone = signals::sine (2, n, 500.0, c.rate, 0.25f);
        const auto withCut = rig::renderMode (BlendMode::None, [c] (BlendParams& p) {
            rig::neutralChain (p);
            p.output.fxHiCut = c.hiCut;
            p.output.heat = c.heat;
        }, tone, c.rate);
        const auto without = rig::renderMode (BlendMode::None, [c] (BlendParams& p) {
            rig::neutralChain (p);
            p.output.heat = c.heat;
        }, tone, c.rate);
        const auto where = std::to_string ((int) c.rate) + " Hz, cut " + std::to_string ((int) c.hiCut);
        ASSERT_TRUE (signals::allFinite (withCut)) << where;
        // The second half is measured, after the filters have settled. At every rate here it lasts
        // 0.25 s, which is 125 whole cycles of 500 Hz.
        const float level = signals::amplitudeAt (withCut.getReadPointer (0, n / 2), n / 2, 500.0, c.rate);
        const float reference = signals::amplitudeAt (without.getReadPointer (0, n / 2), n / 2, 500.0, c.rate);
        EXPECT_NEAR (signals::toDb (level / reference), 0.0f, 0.2f) << where;
    }
}

TEST (ChainSound, ResolutionChangeFadesOutSwitchesAndFadesIn)
{
    const int row = 16, changeAt = 1024, n = 2048;
    ASSERT_EQ (kBlendModeRegistry[row].mode, BlendMode::SpectralGate);
    rig::Settings s;
    // With blocks of 64, call k starts at sample 64 * k, and the fade can be followed call by
    // call.
    s.blockSize = 64;
    rig::EngineRig r (s);
    auto p = rig::paramsForRow (row);
    rig::neutralChain (p);
    r.prepare (p);

    std::vector<int> states, orders;
    const auto tone = signals::sine (2, n, 1000.0, kRate, 0.5f);
    const auto out = r.render (BlendMode::SpectralGate, p, tone, [&] (BlendParams& q, int64_t at) {
        // Read before the call is made, so entry k holds what call k - 1 left behind.
        states.push_back (r.engine.resolutionFadeState);
        orders.push_back (r.engine.sgActiveOrder());
        q.spectralGate.resolution = at < changeAt ? 7 : 10;
    });
    EXPECT_EQ (r.engine.getRealtimeLatencySamples (BlendMode::SpectralGate, 10), 1024);

    // 5 ms at 48 kHz is 240 samples: silent from 240 samples after the change until the switch
    // at the next call, then back at full level 240 samples after that.
    const int call = changeAt / 64;
    // The change is asked for in call 16. 240 samples are 3.75 blocks, so the fade out ends inside
    // call 19 and shows as state 1 in entries 17 to 20. Call 20 switches to order 10, and the fade
    // in takes calls 20 to 23, leaving state 0 in entry 24.
    EXPECT_EQ (states[(size_t) call], 0);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (states[(size_t) (call + k)], 1) << "after call " << k - 1 << " of the fade";
    EXPECT_EQ (orders[(size_t) (call + 4)], 7);
    for (int k = 5; k <= 7; ++k)
        EXPECT_EQ (states[(size_t) (call + k)], 2) << "after call " << k - 1 << " of the fade";
    EXPECT_EQ (orders[(size_t) (call + 5)], 10);
    EXPECT_EQ (states[(size_t) (call + 8)], 0);
    // Only the DC blocker's slow memory is left there, 40 dB below the tone.
    EXPECT_LT (signals::peak (juce::AudioBuffer<float> (const_cast<float* const*> (out.getArrayOfReadPointers()), 2,
                                                        changeAt + 240, 16)), 0.005f);
}

TEST (ChainSound, ResolutionBelowTheSmallestBankRunsAtEightSamples)
{
    BlendProcessor engine;
    for (const auto mode : { BlendMode::VocoderFFT, BlendMode::SpectralGate, BlendMode::PhaseSwap })
    {
        // Resolution is held to 3 to 12 and the latency is 2 to that power: 2 gives 2^3 = 8, 13
        // gives 2^12 = 4096. It can be asked for before prepare.
        EXPECT_EQ (engine.getRealtimeLatencySamples (mode, 2), 8);
        EXPECT_EQ (engine.getRealtimeLatencySamples (mode, 13), 4096);
    }
    EXPECT_EQ (engine.getRealtimeLatencySamples (BlendMode::VocoderDistorted, 10), 0);
    BlendParams p;
    p.spectralGate.resolution = 2;
    engine.prepare (2, 64, kRate, p);
    EXPECT_EQ (engine.sgActiveOrder(), 3);
}

// A family that did not run is cleared once when marked, so switching back starts from silence:
// Lead after a Delay excursion gives, on silence, exactly what a silent copy gives.
TEST (EngineStale, SwitchingAwayClearsATimeFamily)
{
    const auto noise = signals::noise (2, 4096, 0.5f);
    const auto quiet = signals::silence (2, 4096);
    // Both runs send the same noise through Lead and Delay and part at the last call, so a
    // difference could only be audio that Lead kept from its first turn.
    const auto excursion = [&] (BlendMode last) {
        rig::EngineRig r;
        r.prepare (BlendParams {});
        r.render (BlendMode::Lead, BlendParams {}, noise);
        r.render (BlendMode::Delay, BlendParams {}, noise);
        return r.render (last, BlendParams {}, quiet);
    };
    const auto leadAgain = excursion (BlendMode::Lead);
    const auto copy = excursion (BlendMode::None);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (leadAgain.getSample (0, i), copy.getSample (0, i)) << i;
}

// The spectral banks and the math family hold up to a frame (or 50 ms) of audio: left for another
// mode, a bypass or a new preparation at the same rate, they must not replay it when re-entered.
// Re-entered on silence, a mode must give what a silent copy gives after the same history (the
// shared chain carries on across modes).
TEST (EngineStale, SpectralAndMathFamiliesStartFromSilenceWhenReentered)
{
    const auto noise = signals::noise (2, 8192, 0.5f);
    const auto quiet = signals::silence (2, 4096);
    BlendParams p;
    p.math.op = MathOp::Subtract;
    p.math.mathDelay = 50.0f;
    p.phaseSwap.psAmount = 0.0f;
    p.spectralGate.sgThreshold = 0.0f;

    using Leave = std::function<void (rig::EngineRig&)>;
    // Each way out is run before both the re-entered mode and the copy, so what it does to the
    // shared chain is the same on both sides.
    const std::pair<const char*, Leave> ways[] = {
        { "another mode", [&] (rig::EngineRig& r) { r.render (BlendMode::Delay, p, noise); } },
        { "a bypass", [] (rig::EngineRig& r) { r.engine.markAllModesStale(); } },
        { "a new prepare", [&] (rig::EngineRig& r) { r.prepare (p); } },
    };
    for (const auto mode : { BlendMode::VocoderFFT, BlendMode::VocoderDistorted, BlendMode::SpectralGate,
                             BlendMode::PhaseSwap, BlendMode::Math })
    {
        const auto afterNoise = [&] (const Leave& leave, BlendMode last) {
            rig::EngineRig r;
            r.prepare (p);
            r.render (mode, p, noise);
            // An empty function stands for staying in the mode; calling it would throw.
            if (leave)
                leave (r);
            return r.render (last, p, quiet);
        };
        // Without leaving, the mode still has audio to give: the checks below can fail.
        const auto stayed = afterNoise ({}, mode);
        const auto copied = afterNoise ({}, BlendMode::None);
        ASSERT_NE (stayed.getSample (0, 3000), copied.getSample (0, 3000)) << (int) mode;

        for (const auto& [way, leave] : ways)
        {
            const auto reentered = afterNoise (leave, mode);
            const auto copy = afterNoise (leave, BlendMode::None);
            for (int i = 0; i < quiet.getNumSamples(); ++i)
                ASSERT_EQ (reentered.getSample (0, i), copy.getSample (0, i)) << (int) mode << " after " << way << ", sample " << i;
        }
    }
}

// Coefficients are worked out per call and every state carries over, so how a block is cut into
// calls must not change the sound while the settings hold still.
TEST (ChainSound, CallSizeDoesNotChangeASteadyChain)
{
    const auto input = signals::noise (2, 8192, 0.8f);
    // These settings keep the filters, the envelope and the mix at work, so state lost at a call's
    // edge would show as a different sample.
    const auto settings = [] (BlendParams& p) {
        p.output.heat = 40.0f;
        p.output.dynamics = -60.0f;
        p.output.fxLowCut = 120.0f;
        p.output.morph = 70.0f;
    };
    const auto renderCut = [&] (int blockSize, int chunkSize) {
        rig::Settings s;
        s.blockSize = blockSize;
        s.chunkSize = chunkSize;
        return rig::renderMode (BlendMode::None, settings, input, kRate, s);
    };
    const auto reference = renderCut (512, 0);
    // The cuts run from one sample per call to 4096; 100 divides neither 4096 nor 8192, so uneven
    // pieces occur too.
    for (const auto& [block, chunk] : { std::pair { 512, 64 }, std::pair { 1, 0 }, std::pair { 4096, 0 }, std::pair { 4096, 100 } })
    {
        const auto out = renderCut (block, chunk);
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (out.getSample (1, i), reference.getSample (1, i)) << "block " << block << ", chunk " << chunk << ", sample " << i;
    }
}

TEST (ChainSound, SilenceStaysExactlySilentWithEveryStageWorking)
{
    // From a fresh start zeros must give zeros, not just something too quiet to hear, so no stage
    // may add an offset or noise of its own.
    const auto out = rig::renderMode (BlendMode::None, [] (BlendParams& p) {
        p.output.heat = 100.0f;
        p.output.fxLowCut = 300.0f;
        p.output.fxHiCut = 3000.0f;
        p.output.dynamics = 50.0f;
        p.output.morph = 60.0f;
    }, signals::silence (2, 1024));
    EXPECT_EQ (signals::peak (out), 0.0f);
}
