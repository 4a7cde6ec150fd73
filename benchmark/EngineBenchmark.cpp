// Cost of every blend mode, shared output chain included, for one stereo instance at 48 kHz.
//
//   brimvale_benchmark                 timed table: defaults and worst case, 512-sample blocks and 64-sample chunks
//   brimvale_benchmark --fixed N       renders N samples per case once, untimed (for valgrind --tool=callgrind)
//   brimvale_benchmark --mode NAME     only the named mode ("None" is the chain alone)
//
// Each case is timed beside a fixed reference kernel in the same run, so the ratio to the
// reference holds on a busy machine even when the absolute figures wander.

#include "EngineRig.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlockSize = 512;

    struct ModeCase
    {
        std::string name;
        BlendMode mode;
        MathOp op;
        std::string category;
    };

    std::vector<ModeCase> allCases()
    {
        std::vector<ModeCase> cases { { "None (chain only)", BlendMode::None, MathOp::Multiply, "" } };
        for (const auto& row : kBlendModeRegistry)
            cases.push_back ({ row.name, row.mode, row.mathOp, row.category });
        return cases;
    }

    // Declared worst case: every dial at the top of its range (largest FFT, 1024 vocoder bands,
    // densest grains), and every stage of the chain working, the Mix modulator included.
    BlendParams worstCase (MathOp op)
    {
        BlendParams p;
        p.math.op = op;
        rig::extremeModeSettings (p, true);
        auto& o = p.output;
        o.morph = 50.0f;
        o.fxLowCut = 200.0f;
        o.fxHiCut = 8000.0f;
        o.heat = 100.0f;
        o.dynamics = 100.0f;
        auto& m = p.mixModulator;
        m.enabled = true;
        for (size_t i = 0; i < m.steps.size(); ++i)
            m.steps[i] = (i % 3 == 0) ? 1.0f : -0.5f;
        m.smoothing = 0.5f;
        m.shape = SmoothingShape::Curved;
        m.phaseIncrement = 2.0 / kRate;
        return p;
    }

    BlendParams defaults (MathOp op)
    {
        BlendParams p;
        p.math.op = op;
        return p;
    }

    // The yardstick: a stereo low-pass biquad and a tanh per sample, code that never changes.
    class ReferenceKernel
    {
    public:
        void run (juce::AudioBuffer<float>& audio)
        {
            for (int c = 0; c < 2; ++c)
            {
                float* x = audio.getWritePointer (c);
                float s1 = state[c][0], s2 = state[c][1];
                for (int i = 0; i < audio.getNumSamples(); ++i)
                {
                    const float y = b0 * x[i] + s1;
                    s1 = b1 * x[i] - a1 * y + s2;
                    s2 = b0 * x[i] - a2 * y;
                    x[i] = std::tanh (2.0f * y);
                }
                state[c][0] = s1;
                state[c][1] = s2;
            }
        }

    private:
        // 2 kHz low-pass at 48 kHz, Q 0.707.
        static constexpr float b0 = 0.014401440f, b1 = 0.028802880f, a1 = -1.6329931f, a2 = 0.69059886f;
        float state[2][2] {};
    };

    double secondsOf (const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    struct Cost
    {
        double modeNs = 0, referenceNs = 0; // per stereo sample, best of the repeats
    };

    // Best cost of the repeats; without the reference when only the instruction count matters.
    Cost measure (const ModeCase& mc, const BlendParams& p, int chunkSize, int samples, int repeats, bool withReference)
    {
        rig::Settings s;
        s.sampleRate = kRate;
        s.blockSize = kBlockSize;
        s.chunkSize = chunkSize;
        rig::EngineRig r (s);
        r.prepare (p);
        const auto input = signals::noise (2, samples, 0.5f, 7);
        auto audio = input;
        ReferenceKernel reference;

        // Settle buffers, latencies and envelopes before timing.
        auto warmUp = signals::noise (2, 8192, 0.5f, 3);
        r.process (mc.mode, p, warmUp);

        Cost best { 1.0e30, 1.0e30 };
        for (int k = 0; k < repeats; ++k)
        {
            audio.makeCopyOf (input, true);
            best.modeNs = std::min (best.modeNs, secondsOf ([&] { r.process (mc.mode, p, audio); }));
            if (! withReference)
                continue;
            audio.makeCopyOf (input, true);
            best.referenceNs = std::min (best.referenceNs, secondsOf ([&] { reference.run (audio); }));
        }
        best.modeNs *= 1.0e9 / samples;
        best.referenceNs *= 1.0e9 / samples;
        return best;
    }

    double realTimeMultiple (double nsPerSample) { return 1.0e9 / kRate / nsPerSample; }

    struct Targets
    {
        double defaults, worst; // required multiples of real time
    };

    // 100x at defaults, 50x for the short-time Fourier and band-bank modes, and half of that in the
    // worst case; the Distorted Vocoder's worst case is its 1024-band setting, held to 8x.
    Targets targetsFor (const ModeCase& mc)
    {
        const bool spectral = mc.mode == BlendMode::VocoderFFT || mc.mode == BlendMode::VocoderDistorted
                              || mc.mode == BlendMode::SpectralGate || mc.mode == BlendMode::PhaseSwap;
        if (! spectral)
            return { 100.0, 50.0 };
        return { 50.0, mc.mode == BlendMode::VocoderDistorted ? 8.0 : 25.0 };
    }

    void printRow (const ModeCase& mc, const char* chunking, const Cost& normal, const Cost& worst)
    {
        const auto target = targetsFor (mc);
        const bool ok = realTimeMultiple (normal.modeNs) >= target.defaults && realTimeMultiple (worst.modeNs) >= target.worst;
        std::printf ("%-20s %-6s | %8.1f %8.0fx %6.2f | %8.1f %8.0fx %6.2f | %5.0fx %5.0fx %s\n", mc.name.c_str(), chunking,
                     normal.modeNs, realTimeMultiple (normal.modeNs), normal.modeNs / normal.referenceNs,
                     worst.modeNs, realTimeMultiple (worst.modeNs), worst.modeNs / worst.referenceNs,
                     target.defaults, target.worst, ok ? "ok" : "SLOW");
    }
}

int main (int argc, char** argv)
{
    int fixedSamples = 0;
    std::string only;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--fixed") == 0 && i + 1 < argc)
            fixedSamples = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--mode") == 0 && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::printf ("usage: %s [--fixed SAMPLES] [--mode NAME]\n", argv[0]);
            return 2;
        }
    }

    const auto cases = allCases();
    if (fixedSamples > 0)
    {
        for (const auto& mc : cases)
            if (only.empty() || mc.name.rfind (only, 0) == 0)
                for (const int chunk : { 0, 64 })
                {
                    measure (mc, defaults (mc.op), chunk, fixedSamples, 1, false);
                    measure (mc, worstCase (mc.op), chunk, fixedSamples, 1, false);
                }
        return 0;
    }

    std::printf ("Stereo, %.0f Hz, %d-sample blocks; ns per stereo sample, multiple of real time, cost / reference kernel\n",
                 kRate, kBlockSize);
    std::printf ("%-20s %-6s | %-25s | %-25s | %-13s\n", "mode", "calls", "defaults: ns  x-rt  x-ref",
                 "worst case: ns  x-rt  x-ref", "targets");
    // Short slices, many times over, alternating with the reference: a burst of load elsewhere then
    // spoils a few slices of both, and the best slice of each is kept.
    const int samples = (int) kRate / 4;
    for (const auto& mc : cases)
    {
        if (! only.empty() && mc.name.rfind (only, 0) != 0)
            continue;
        for (const int chunk : { 0, 64 })
        {
            const auto normal = measure (mc, defaults (mc.op), chunk, samples, 8, true);
            const auto worst = measure (mc, worstCase (mc.op), chunk, samples, 8, true);
            printRow (mc, chunk == 0 ? "512" : "64", normal, worst);
        }
    }
    return 0;
}
