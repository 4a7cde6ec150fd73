#pragma once

// Offline test rig for the blend engine and its mode families: drives BlendProcessor the way the
// audio processor does (one buffer as both inputs, the dry reference and the output, blocks cut into
// chunks) so mode tests can render a signal through any mode or family with a few lines.

#include "engine/BlendProcessor.h"
#include "SignalTools.h"

#include <array>
#include <cstdint>
#include <functional>

namespace rig
{
    // Sets the shared chain so it changes nothing but the final soft clip at 0 dBFS: the engine's
    // output is then tanh (trim x DC-blocked mode output).
    inline void neutralChain (BlendParams& p)
    {
        auto& o = p.output;
        o.morph = 100.0f;
        o.fxLowCut = 20.0f;
        o.fxHiCut = 20000.0f;
        o.heat = 0.0f;
        o.dynamics = 0.0f;
        o.clipCeilingDb = 0.0f;
        o.outputVolDb = 0.0f;
    }

    // One block of an engine or family, processed in place.
    using BlockFn = std::function<void (juce::AudioBuffer<float>& block, int numSamples)>;

    // Feeds audio through process in place, in consecutive blocks of at most blockSize samples.
    inline void processInBlocks (juce::AudioBuffer<float>& audio, int blockSize, const BlockFn& process)
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
            process (view, n);
        }
    }

    // The same on a copy of input, which it returns.
    inline juce::AudioBuffer<float> renderInBlocks (const juce::AudioBuffer<float>& input, const BlockFn& process,
                                                    int blockSize = 512)
    {
        juce::AudioBuffer<float> out (input);
        processInBlocks (out, blockSize, process);
        return out;
    }

    // Runs a prepared engine over signal in place, in blocks, as the processor does (one buffer is A, B, dry and out).
    inline void renderInPlace (BlendProcessor& engine, BlendMode mode, juce::AudioBuffer<float>& signal,
                               const BlendParams& params, double sampleRate, int blockSize)
    {
        processInBlocks (signal, blockSize, [&] (juce::AudioBuffer<float>& block, int)
        {
            engine.processRealtime (mode, block, block, block, block, sampleRate, params);
        });
    }

    // Runs input through a prepared engine in one mode, in place and in blocks, and returns the result.
    inline juce::AudioBuffer<float> renderEngine (BlendProcessor& engine, BlendMode mode, const juce::AudioBuffer<float>& input,
                                                  const BlendParams& params, double sampleRate = 48000.0, int blockSize = 256)
    {
        juce::AudioBuffer<float> out (input);
        renderInPlace (engine, mode, out, params, sampleRate, blockSize);
        return out;
    }

    // Runs a prepared mode family over input in blocks and returns its output. With outChannels
    // left at -1 it works in place on a copy of the input, as the engine calls it; otherwise it
    // writes a separate buffer of that many channels.
    template <typename Family, typename Params>
    juce::AudioBuffer<float> renderFamily (Family& family, const juce::AudioBuffer<float>& input, const Params& params,
                                           double sampleRate = 48000.0, int blockSize = 256, int outChannels = -1)
    {
        if (outChannels < 0)
            return renderInBlocks (input, [&] (juce::AudioBuffer<float>& block, int n)
            {
                family.run (block, block, n, sampleRate, params);
            }, blockSize);

        auto out = signals::silence (outChannels, input.getNumSamples());
        juce::AudioBuffer<float> inView, outView;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, input.getNumSamples() - start);
            outView.setDataToReferTo (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
            inView.setDataToReferTo (const_cast<float* const*> (input.getArrayOfReadPointers()), input.getNumChannels(), start, n);
            family.run (inView, outView, n, sampleRate, params);
        }
        return out;
    }

    // Default parameters for a registry row, with the row's math operation, as the processor reads them.
    inline BlendParams paramsForRow (int row)
    {
        BlendParams p;
        p.math.op = kBlendModeRegistry[(size_t) row].mathOp;
        return p;
    }

    inline BlendMode modeForRow (int row) { return kBlendModeRegistry[(size_t) row].mode; }

    // Calls pick (low, high) for every float dial of every selectable mode and stores its result.
    template <typename Pick>
    void setModeDials (BlendParams& p, Pick&& pick)
    {
        const auto set = [&pick] (float& field, float low, float high) { field = pick (low, high); };
        set (p.vocoder.vocAttack, 0.5f, 50); set (p.vocoder.vocRelease, 5, 500);
        set (p.vocoder.hfEmphasis, -12, 12); set (p.vocoder.vocDrive, 0, 1);
        set (p.spectralGate.sgThreshold, 0, 100); set (p.spectralGate.sgTilt, -100, 100); set (p.spectralGate.sgDistortion, 0, 100);
        set (p.phaseSwap.psAmount, 0, 100); set (p.phaseSwap.psTilt, -100, 100); set (p.phaseSwap.psDelay, 1, 500);
        auto& m = p.math;
        set (m.mathBalance, 0, 100); set (m.mathTilt, -100, 100); set (m.mathDrive, 0, 100); set (m.mathRectify, 0, 100);
        set (m.mathDelay, 0, 50); set (m.mathTame, 0, 100); set (m.mathBody, 0, 100);
        auto& d = p.drive;
        set (d.drvAmount, 0, 100); set (d.drvCrush, 0, 100); set (d.drvTone, 0, 100); set (d.drvBias, 0, 100);
        set (d.drvSymmetry, 0, 100); set (d.drvBuzz, 0, 100); set (d.drvBite, 0, 100);
        auto& l = p.lead;
        set (l.leadDrive, 0, 100); set (l.leadTone, -100, 100); set (l.leadComp, 0, 100); set (l.leadVib, 0, 100); set (l.leadSpace, 0, 100);
        auto& c = p.crush;
        set (c.crsRate, 100, 20000); set (c.crsBits, 1, 16); set (c.crsDrive, 0, 100); set (c.crsTone, -100, 100); set (c.crsJitter, 0, 100);
        auto& dl = p.delay;
        set (dl.dlyTime, 20, 1200); set (dl.dlyFeedback, 0, 110); set (dl.dlyDrive, 0, 100); set (dl.dlyTone, -100, 100); set (dl.dlySpace, 0, 100);
        auto& h = p.helix;
        set (h.hlxTime, 20, 1200); set (h.hlxFeedback, 0, 95); set (h.hlxPitch, -24, 24); set (h.hlxDrive, 0, 100); set (h.hlxSpace, 0, 100);
        auto& r = p.resonator;
        set (r.rsnPitch, 24, 96); set (r.rsnDecay, 0, 100); set (r.rsnDrive, 0, 100); set (r.rsnDamp, 0, 100); set (r.rsnSpread, 0, 100);
        set (p.scrub.scrubScale, 0, 200); set (p.scrub.scrubBias, -100, 100); set (p.scrub.scrubSmoothing, 0, 100);
        auto& ac = p.acid;
        set (ac.acdCutoff, 100, 12000); set (ac.acdReso, 0, 100); set (ac.acdDrive, 0, 100); set (ac.acdTrack, 0, 100); set (ac.acdDecay, 10, 1000);
        auto& b = p.bandpass;
        set (b.bpfRate1, 0, 10); set (b.bpfRate2, 0, 10); set (b.bpfRate3, 0, 10); set (b.bpfDrive, 0, 100); set (b.bpfStereo, 0, 100);
        auto& v = p.vowel;
        set (v.vowAEIOU, 0, 100); set (v.vowThroat, -100, 100); set (v.vowDrive, 0, 100); set (v.vowPeak, 0, 100); set (v.vowAir, 0, 100);
        auto& fs = p.fallingStars;
        set (fs.starsRate, 0, 100); set (fs.starsDecay, 100, 2000); set (fs.starsBias, -100, 100); set (fs.starsSpread, 0, 100); set (fs.starsFilter, 0, 100);
        set (p.relay.relayTime, 1, 100); set (p.relay.relayCrossfade, 0, 100); set (p.relay.relayFreeze, 0, 100); set (p.relay.relayStereo, 0, 100);
        auto& g = p.granular;
        set (g.granSize, 20, 500); set (g.granDensity, 0, 100); set (g.granBias, -100, 100); set (g.granPitch, 0, 12); set (g.granSpread, 0, 100);
    }

    // Every dial of every selectable mode at the bottom (or top) of its range, resolution and Hail pattern included.
    inline void extremeModeSettings (BlendParams& p, bool top)
    {
        setModeDials (p, [top] (float low, float high) { return top ? high : low; });
        p.vocoder.resolution = p.spectralGate.resolution = p.phaseSwap.resolution = top ? 12 : 0;
        p.relay.pattern = top ? relayPatternCount() : 0;
        p.relay.random = top;
    }

    // The shared chain at its hottest: full tube, deep dynamics, narrow cuts, +6 dB volume.
    inline void extremeChainSettings (BlendParams& p, bool top)
    {
        auto& o = p.output;
        o.morph = top ? 100.0f : 50.0f;
        o.fxLowCut = top ? 2000.0f : 20.0f;
        o.fxHiCut = top ? 20000.0f : 200.0f;
        o.heat = 100.0f;
        o.dynamics = top ? 100.0f : -100.0f;
        o.dynRelease = top ? 2000.0f : 20.0f;
        o.clipCeilingDb = top ? 0.0f : -12.0f;
        o.outputVolDb = 6.0f;
    }

    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;  // the largest call size the engine is prepared for
        int chunkSize = 64;   // each block is cut into chunks of this size; 0 keeps whole blocks
        int channels = 2;
    };

    using Tweak = std::function<void (BlendParams&)>;
    // Called before every chunk with the index of its first sample; may change that chunk's settings.
    using ChunkHook = std::function<void (BlendParams&, int64_t firstSample)>;

    class EngineRig
    {
    public:
        explicit EngineRig (Settings s = {}) : settings (s) {}

        void prepare (const BlendParams& p)
        {
            engine.prepare (settings.channels, settings.blockSize, settings.sampleRate, p);
        }

        // Processes audio in place, block by block and chunk by chunk; allocates nothing itself.
        void process (BlendMode mode, BlendParams p, juce::AudioBuffer<float>& audio, const ChunkHook& hook = {})
        {
            const int total = audio.getNumSamples();
            const int block = std::max (settings.blockSize, 1);
            const int chunk = settings.chunkSize > 0 ? std::min (settings.chunkSize, block) : block;
            for (int blockStart = 0; blockStart < total; blockStart += block)
            {
                const int blockEnd = std::min (blockStart + block, total);
                for (int start = blockStart; start < blockEnd; start += chunk)
                {
                    if (hook)
                        hook (p, position + start);
                    const int n = std::min (chunk, blockEnd - start);
                    juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
                    engine.processRealtime (mode, view, view, view, view, settings.sampleRate, p);
                }
            }
            position += total;
        }

        // Renders a copy of input; the engine keeps its state for the next call.
        juce::AudioBuffer<float> render (BlendMode mode, const BlendParams& p, const juce::AudioBuffer<float>& input,
                                         const ChunkHook& hook = {})
        {
            juce::AudioBuffer<float> audio (input);
            process (mode, p, audio, hook);
            return audio;
        }

        Settings settings;
        BlendProcessor engine;

    private:
        int64_t position = 0;
    };

    // One-call render through a freshly prepared engine: the mode's settings start at the
    // processor's defaults (with the row's math operation) and are adjusted by tweak.
    inline juce::AudioBuffer<float> renderMode (BlendMode mode, const Tweak& tweak, const juce::AudioBuffer<float>& input,
                                                double sampleRate = 48000.0, Settings s = {}, MathOp op = MathOp::Multiply)
    {
        BlendParams p;
        p.math.op = op;
        if (tweak)
            tweak (p);
        s.sampleRate = sampleRate;
        s.channels = input.getNumChannels();
        EngineRig r (s);
        r.prepare (p);
        return r.render (mode, p, input);
    }

    // The same for a registry row (0..27, menu order).
    inline juce::AudioBuffer<float> renderMode (int row, const Tweak& tweak, const juce::AudioBuffer<float>& input,
                                                double sampleRate = 48000.0, Settings s = {})
    {
        return renderMode (modeForRow (row), tweak, input, sampleRate, s, kBlendModeRegistry[(size_t) row].mathOp);
    }
}
