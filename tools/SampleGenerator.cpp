// Synthesizes the sample player's two demo loops, "Full_Drums_120" (a drum groove) and
// "Chord Sequence C Minor_120" (chords with a bass line and a soft arpeggio): four bars at
// 120 BPM, 48 kHz, 24-bit stereo WAV. Every voice is drawn from fixed seeds and everything is
// mixed into the loop as a cycle, so the loops join without a click and every run writes the
// same bytes.
//
// Usage: brimvale_sample_generator <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    constexpr int kRate = 48000;
    constexpr double kBpm = 120.0;
    constexpr int kBars = 4;
    constexpr int kStepsPerBar = 16;
    // Works out at 48000 * 60 / 120 / 4 = 6000 samples. The cast drops any fraction, so a tempo
    // that doesn't divide evenly would make the loop slightly shorter than its true length.
    constexpr int kStepSamples = (int) (kRate * 60.0 / kBpm / 4.0); // one sixteenth note
    // 4 bars * 16 steps * 6000 samples = 384000 samples, or 8 seconds. Mixing wraps at this
    // length, so it is the period of everything in the loop.
    constexpr int kLoopSamples = kBars * kStepsPerBar * kStepSamples;
    constexpr double kPi = 3.141592653589793;
    constexpr double kTwoPi = 2.0 * kPi;
    // Both loops peak at -2 dBFS.
    constexpr float kPeak = 0.794f;

    using Voice = std::vector<float>;

    // Small, fast and identical on every machine.
    class Random
    {
    public:
        // The seed must not be zero: the shifts and XORs in next() turn zero into zero, and the
        // sequence would never leave it.
        explicit Random (std::uint32_t seed) : state (seed) {}

        // Uniform in -1..1.
        float bipolar() noexcept { return (float) (next() / 2147483648.0 - 1.0); }

    private:
        // A 32-bit xorshift step. It relies on unsigned arithmetic dropping the high bits. From a
        // non-zero state it never yields 0, so bipolar() divides by 2^31 and subtracts 1 to centre
        // the result on zero.
        std::uint32_t next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }

        std::uint32_t state;
    };

    double midiToHz (int note) noexcept
    {
        // Equal temperament around A = 440 Hz at note 69: note 57 is 12 semitones lower, so 440 *
        // 2^-1 = 220 Hz.
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }

    int seconds (double s) noexcept
    {
        // Converts a duration to the nearest whole number of samples, so 0.55 s becomes 26400.
        // Rounding rather than truncating keeps a product that lands just under a whole number
        // from losing a sample.
        return (int) std::lround (s * kRate);
    }

    double timeOf (int i) noexcept
    {
        return (double) i / kRate;
    }

    // Audio-EQ-cookbook biquad in transposed direct form II.
    class Biquad
    {
    public:
        static Biquad lowPass (double hz, double q) { return make (hz, q, 0); }
        static Biquad highPass (double hz, double q) { return make (hz, q, 1); }
        static Biquad bandPass (double hz, double q) { return make (hz, q, 2); }

        float process (float x) noexcept
        {
            // The order matters: y needs the old z1, and the new z1 needs the old z2, so z2 is
            // updated last. State is kept in double and only the result is narrowed to float.
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return (float) y;
        }

    private:
        static Biquad make (double hz, double q, int kind)
        {
            // hz has to stay below half the sample rate and q above zero. Kind 0 is low-pass, 1 is
            // high-pass and anything else is band-pass, which has unity gain at its centre.
            const double w = kTwoPi * hz / kRate, cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            Biquad f;
            if (kind == 0)
                f.setB ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0, a0);
            else if (kind == 1)
                f.setB ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, a0);
            else
                f.setB (alpha, 0.0, -alpha, a0);
            // The feedback terms are the same for all three kinds; only the b terms differ.
            // Everything is divided by a0 here and in setB, so process() needs no division per
            // sample.
            f.a1 = -2.0 * cw / a0;
            f.a2 = (1.0 - alpha) / a0;
            return f;
        }

        void setB (double nb0, double nb1, double nb2, double a0)
        {
            b0 = nb0 / a0;
            b1 = nb1 / a0;
            b2 = nb2 / a0;
        }

        // The default coefficients pass the input through unchanged, and the zeroed z1 and z2 mean
        // a new filter starts from silence. Each voice builds its own filters so that no ringing
        // carries over from the previous hit.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
    };

    // Zero-delay-feedback state-variable low-pass whose cutoff may move every sample.
    class SweepLowPass
    {
    public:
        // k is the damping, the inverse of Q, so a higher Q gives a stronger peak at the cutoff.
        // The argument must not be zero.
        explicit SweepLowPass (double resonanceQ) : k (1.0 / resonanceQ) {}

        float process (float x, double cutoffHz) noexcept
        {
            // The tangent maps the cutoff in Hz to the integrator gain. The cap at 0.45 * 48000 =
            // 21600 Hz keeps the angle below a quarter turn, where the tangent would blow up.
            const double g = std::tan (kPi * std::min (cutoffHz, 0.45 * kRate) / kRate);
            const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            // v1 is the band-pass value and v2 the low-pass value, solved together from the two
            // integrator states so there is no one-sample delay in the loop. ic1 and ic2 may only
            // be updated after both are known.
            const double v3 = x - ic2;
            const double v1 = a1 * ic1 + a2 * v3;
            const double v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            return (float) v2;
        }

    private:
        double k, ic1 = 0.0, ic2 = 0.0;
    };

    // A band-limited sawtooth (polynomial correction at each wrap).
    class Saw
    {
    public:
        // startPhase is in cycles and should lie in 0..1, since the first sample is computed
        // before any wrapping is applied.
        explicit Saw (double startPhase) : phase (startPhase) {}

        float next (double hz) noexcept
        {
            const double dt = hz / kRate;
            double t = phase;
            double blep = 0.0;
            // Only the samples within one step of the wrap are corrected. At 480 Hz, dt is 0.01;
            // at phase 0 the raw value is -1 and blep is -1, so the output is 0, halfway through
            // the jump instead of at its bottom.
            if (t < dt)
            {
                t /= dt;
                blep = t + t - t * t - 1.0;
            }
            else if (t > 1.0 - dt)
            {
                t = (t - 1.0) / dt;
                blep = t * t + t + t + 1.0;
            }
            const double value = 2.0 * phase - 1.0 - blep;
            phase += dt;
            // Taking away the floor keeps the phase in 0..1 and preserves the overshoot past the
            // wrap, so the pitch does not drift.
            phase -= std::floor (phase);
            return (float) value;
        }

    private:
        double phase;
    };

    // Attack, exponential decay to a sustain level, and a release after `holdSeconds`.
    float envelope (double t, double attack, double decay, double sustain, double holdSeconds, double release) noexcept
    {
        // The two segments meet at 1.0: at the end of the attack the exponential is 1 and sustain
        // + (1 - sustain) = 1. Decay is a time constant, not the time taken to reach the sustain
        // level.
        const auto level = [&] (double at)
        {
            if (at < attack)
                return at / attack;
            return sustain + (1.0 - sustain) * std::exp (-(at - attack) / decay);
        };
        if (t < holdSeconds)
            return (float) level (t);
        // The release starts from whatever level was reached at holdSeconds, so there is no jump
        // even if the note is let go during its attack or decay.
        return (float) (level (holdSeconds) * std::exp (-(t - holdSeconds) / release));
    }

    //==============================================================================
    struct Stereo
    {
        // Both sides start as a full silent loop. padNote() replaces them with shorter buffers,
        // and such a result must be mixed side by side as voices, because the other add() and the
        // wrapping assume loop length.
        std::vector<float> left = std::vector<float> (kLoopSamples, 0.0f);
        std::vector<float> right = std::vector<float> (kLoopSamples, 0.0f);

        // Adds a voice from a start sample on, wrapping round the loop, with an equal-power pan (-1..1).
        void add (const Voice& voice, long start, float gain, float pan)
        {
            // Maps pan to an angle from 0 to a quarter turn. Centre gives cos and sin of 45
            // degrees, about 0.707 on each side, so the summed power is the same at any position.
            const double angle = (pan + 1.0) * kPi / 4.0;
            const float gl = gain * (float) std::cos (angle), gr = gain * (float) std::sin (angle);
            for (size_t i = 0; i < voice.size(); ++i)
            {
                // The second addition and modulo handle negative starts, which occur when a hit on
                // the first step drifts early: -72 gives 383928, near the end of the loop. Voices
                // running past the end continue at the beginning.
                const auto at = (size_t) (((start + (long) i) % kLoopSamples + kLoopSamples) % kLoopSamples);
                left[at] += voice[i] * gl;
                right[at] += voice[i] * gr;
            }
        }

        void add (const Stereo& other, float gain)
        {
            // Adds sample by sample with no wrapping, so the other buffer must be at least as long
            // as this one.
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] += other.left[i] * gain;
                right[i] += other.right[i] * gain;
            }
        }

        void scaleToPeak (float peak)
        {
            // One gain is used for both sides, taken from the louder one, so the stereo balance is
            // kept. A silent loop gets gain 0, which avoids dividing by zero.
            float largest = 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
                largest = std::max ({ largest, std::abs (left[i]), std::abs (right[i]) });
            const float gain = largest > 0.0f ? peak / largest : 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] *= gain;
                right[i] *= gain;
            }
        }
    };

    // A small room: four damped combs and two all-passes per side, tuned apart for width. The
    // send is run round the loop twice and the second pass kept, so the tail wraps seamlessly.
    Stereo room (const Stereo& send, double feedback, double damping)
    {
        struct Comb
        {
            std::vector<float> line;
            size_t at = 0;
            float filtered = 0.0f;
        };
        struct AllPass
        {
            std::vector<float> line;
            size_t at = 0;
        };

        // Processes one channel with its own delay lines. spread lengthens all of them, so the two
        // sides build up different echo patterns from similar input.
        const auto side = [&] (const std::vector<float>& in, int spread)
        {
            std::array<Comb, 4> combs;
            const std::array<int, 4> combLengths { 1215, 1293, 1390, 1476 };
            for (size_t c = 0; c < combs.size(); ++c)
                combs[c].line.assign ((size_t) (combLengths[c] + spread), 0.0f);
            std::array<AllPass, 2> allPasses;
            const std::array<int, 2> allPassLengths { 605, 480 };
            for (size_t a = 0; a < allPasses.size(); ++a)
                allPasses[a].line.assign ((size_t) (allPassLengths[a] + spread), 0.0f);

            std::vector<float> out (in.size(), 0.0f);
            // The delay lines are deliberately not cleared between passes. The first pass leaves
            // the tail of the loop's end in them, and the second overwrites out with that tail
            // already sounding. The loop is over 250 trips round the longest comb, so with
            // feedback well below 1 the start from silence has died away.
            for (int pass = 0; pass < 2; ++pass)
            {
                for (size_t i = 0; i < in.size(); ++i)
                {
                    float sum = 0.0f;
                    for (auto& comb : combs)
                    {
                        // The oldest sample is read before its slot is overwritten, which makes
                        // the delay exactly the line's length. The one-pole filter has unity gain
                        // at low frequencies, so feedback sets the decay there and damping
                        // shortens the highs.
                        const float delayed = comb.line[comb.at];
                        comb.filtered = delayed * (float) (1.0 - damping) + comb.filtered * (float) damping;
                        comb.line[comb.at] = in[i] + comb.filtered * (float) feedback;
                        comb.at = (comb.at + 1) % comb.line.size();
                        sum += delayed;
                    }
                    // The all-passes run in series on the summed combs, smearing the echoes into a
                    // denser tail. The line must be written before sum is replaced, since it
                    // stores the incoming value.
                    for (auto& allPass : allPasses)
                    {
                        const float delayed = allPass.line[allPass.at];
                        allPass.line[allPass.at] = sum + delayed * 0.5f;
                        allPass.at = (allPass.at + 1) % allPass.line.size();
                        sum = delayed - sum;
                    }
                    out[i] = sum * 0.25f;
                }
            }
            return out;
        };

        // Holds only the reverberated signal; callers add it to their own dry mix.
        Stereo wet;
        wet.left = side (send.left, 0);
        wet.right = side (send.right, 23);
        return wet;
    }

    //==============================================================================
    // Drum voices.

    Voice kick (Random& random)
    {
        Voice v ((size_t) seconds (0.55));
        auto click = Biquad::highPass (1800.0, 0.7);
        // The phase is accumulated because the pitch changes each sample; multiplying time by the
        // current frequency would bend the sweep. It starts at 46 + 110 + 260 = 416 Hz and settles
        // towards 46 Hz.
        double phase = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            // The pitch falls from a punchy knock to a low boom.
            phase += kTwoPi * (46.0 + 110.0 * std::exp (-t / 0.035) + 260.0 * std::exp (-t / 0.004)) / kRate;
            const double body = std::sin (phase) * (1.0 - std::exp (-t / 0.0008)) * std::exp (-t / 0.32);
            const double beater = click.process (random.bipolar()) * std::exp (-t / 0.0025) * 0.35;
            // Dividing by tanh(1.8) maps an input of 1 back to 1, so the saturation thickens the
            // sound without changing that reference level.
            v[i] = (float) (std::tanh (1.8 * (body + beater)) / std::tanh (1.8));
        }
        return v;
    }

    // Two decaying tones form the shell, the lower one gliding from 230 to 185 Hz, under a longer
    // burst of filtered noise. The noise comes from the shared generator, so repeated hits differ
    // slightly.
    Voice snare (Random& random)
    {
        Voice v ((size_t) seconds (0.4));
        auto wiresBand = Biquad::bandPass (3800.0, 0.6);
        auto wiresHigh = Biquad::highPass (1200.0, 0.7);
        double lowPhase = 0.0, highPhase = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            lowPhase += kTwoPi * (185.0 + 45.0 * std::exp (-t / 0.012)) / kRate;
            highPhase += kTwoPi * 332.0 / kRate;
            const double shell = std::sin (lowPhase) * std::exp (-t / 0.055) * 0.7 + std::sin (highPhase) * std::exp (-t / 0.035) * 0.3;
            // The wires outlast the shell: their time constant is 0.12 s against 0.055 and 0.035
            // s. The short fade-in on the next line covers both, so the noise doesn't start with a
            // step.
            const double wires = wiresHigh.process (wiresBand.process (random.bipolar())) * std::exp (-t / 0.12) * 1.6;
            v[i] = (float) ((shell * 0.6 + wires) * (1.0 - std::exp (-t / 0.0005)));
        }
        return v;
    }

    // Six detuned square oscillators and a little noise, filtered to a bright metallic band.
    Voice hat (Random& random, bool open)
    {
        constexpr std::array<double, 6> partials { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };
        // An open hat differs from a closed one only in decay and length. Hits are simply summed,
        // so an open hat rings on under the closed ones that follow it.
        const double decay = open ? 0.28 : 0.035;
        Voice v ((size_t) seconds (open ? 0.9 : 0.16));
        auto band = Biquad::bandPass (9500.0, 0.9);
        auto high = Biquad::highPass (6500.0, 0.7);
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            double metal = 0.0;
            // Each partial is +1 in the first half of its cycle and -1 in the second. The 1.7
            // shifts the whole set up, so 800 Hz becomes 1360 Hz; dividing by 6 below brings the
            // sum back within -1..1.
            for (const double hz : partials)
                metal += std::fmod (t * hz * 1.7, 1.0) < 0.5 ? 1.0 : -1.0;
            const double raw = metal / 6.0 * 0.7 + random.bipolar() * 0.3;
            v[i] = (float) (high.process (band.process ((float) raw)) * std::exp (-t / decay) * (1.0 - std::exp (-t / 0.0004)));
        }
        return v;
    }

    // A sine that starts 45 % sharp and drops to hz, so 196 begins near 284 Hz, with a brief noise
    // burst for the stick.
    Voice tom (Random& random, double hz)
    {
        Voice v ((size_t) seconds (0.6));
        double phase = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            phase += kTwoPi * hz * (1.0 + 0.45 * std::exp (-t / 0.03)) / kRate;
            const double skin = std::sin (phase) * std::exp (-t / 0.22) + random.bipolar() * std::exp (-t / 0.02) * 0.15;
            v[i] = (float) (skin * (1.0 - std::exp (-t / 0.0008)));
        }
        return v;
    }

    struct Hit
    {
        int bar, step;
        float velocity;
    };

    // Sixteenths swing by a tenth of a step (a light 55 % shuffle); hand-played parts also drift
    // by up to 1.5 ms.
    long hitStart (const Hit& hit, Random& random, bool humanised)
    {
        // Bar 1, step 3 is (16 + 3) * 6000 = 114000; being an odd step it gains 600 for swing,
        // giving 114600. Drift then moves it by up to 72 samples either way, so the result may be
        // negative at the start of the loop.
        const long onGrid = (long) (hit.bar * kStepsPerBar + hit.step) * kStepSamples;
        const long swing = hit.step % 2 == 1 ? kStepSamples / 10 : 0;
        const long drift = humanised ? (long) (random.bipolar() * 0.0015 * kRate) : 0;
        return onGrid + swing + drift;
    }

    // Levels of the kit's pieces in the mix, before the loop is scaled to its peak.
    constexpr float kKickLevel = 1.0f, kSnareLevel = 1.0f, kHatLevel = 0.32f, kOpenHatLevel = 0.25f, kTomLevel = 0.7f;
    constexpr float kSnarePan = 0.06f, kHatPan = 0.35f;

    Stereo drumLoop()
    {
        // One generator feeds the noise, drift and velocities of the whole loop. Adding, removing
        // or reordering a hit therefore changes the random details of those that come after it.
        Random random (0x5eed0d17u);
        Stereo dry, send;
        const auto play = [&] (const Voice& voice, const Hit& hit, float level, float pan, float sendLevel, bool humanised)
        {
            // The start is drawn once and used for both mixes, so the reverb send stays aligned
            // with the dry hit.
            const long start = hitStart (hit, random, humanised);
            dry.add (voice, start, level * hit.velocity, pan);
            send.add (voice, start, level * hit.velocity * sendLevel, pan);
        };

        // These three tables hold one entry per bar and are indexed by bar, so they must grow
        // along with kBars. Steps count from 0.
        const std::vector<std::vector<int>> kicks { { 0, 7, 10 }, { 0, 7, 10, 13 }, { 0, 3, 7, 10 }, { 0, 7, 8 } };
        const std::vector<std::vector<int>> ghosts { { 9, 15 }, { 6, 15 }, { 9, 11 }, { 9 } };
        // A value of -1 matches no step, so that bar has closed hats only.
        const std::vector<int> openHatStep { -1, 14, -1, 6 };
        for (int bar = 0; bar < kBars; ++bar)
        {
            // In the last bar the snare on step 12 is left out and the hats stop there, clearing
            // the final beat for the toms.
            const bool fillBar = bar == kBars - 1;
            for (const int step : kicks[(size_t) bar])
                play (kick (random), { bar, step, step == 0 ? 1.0f : 0.88f }, kKickLevel, 0.0f, 0.04f, false);
            for (const int step : { 4, 12 })
                if (! (fillBar && step == 12))
                    play (snare (random), { bar, step, 1.0f }, kSnareLevel, kSnarePan, 0.3f, true);
            // Quiet ghost notes between the main snares, with velocities from 0.15 to 0.25.
            for (const int step : ghosts[(size_t) bar])
                play (snare (random), { bar, step, 0.2f + 0.05f * random.bipolar() }, kSnareLevel, kSnarePan, 0.2f, true);

            for (int step = 0; step < kStepsPerBar; ++step)
            {
                if (fillBar && step >= 12)
                    continue;
                const bool open = step == openHatStep[(size_t) bar];
                // Quarter notes are loudest, the eighths between them softer and the odd
                // sixteenths softest, before a random change of up to 0.07.
                const float accent = step % 4 == 0 ? 0.9f : step % 2 == 0 ? 0.62f : 0.38f;
                play (hat (random, open), { bar, step, accent + 0.07f * random.bipolar() }, open ? kOpenHatLevel : kHatLevel, kHatPan, 0.12f, true);
            }
        }

        // The last bar ends in a tom fill down the kit, with a snare on its last step.
        const int last = kBars - 1;
        play (tom (random, 196.0), { last, 12, 0.9f }, kTomLevel, -0.4f, 0.22f, true);
        play (tom (random, 196.0), { last, 13, 0.7f }, kTomLevel, -0.4f, 0.22f, true);
        play (tom (random, 147.0), { last, 14, 0.85f }, kTomLevel, -0.1f, 0.22f, true);
        play (tom (random, 110.0), { last, 15, 0.8f }, kTomLevel, 0.25f, 0.22f, true);
        play (snare (random), { last, 15, 0.6f }, kSnareLevel, kSnarePan, 0.3f, true);

        // The reverb goes in before scaling because it can raise the peak; scaling first would let
        // the result exceed kPeak.
        dry.add (room (send, 0.74, 0.3), 1.0f);
        dry.scaleToPeak (kPeak);
        return dry;
    }

    //==============================================================================
    // The chord loop: Cm7 - Abmaj7 - Fm7 - G7, the minor key's i - VI - iv - V.

    struct Chord
    {
        std::array<int, 4> pad;  // MIDI notes
        int bassRoot;            // MIDI note
        int approach;            // the bass note that leads into the next chord
    };

    // Indexed by bar, one chord each. The approach note sits close to the next root: Bb (34) steps
    // down to Ab (32), and B (35) rises to C (36) as the loop restarts.
    const std::array<Chord, kBars> progression { {
        { { 55, 58, 60, 63 }, 36, 34 }, // Cm7: G Bb C Eb over C
        { { 56, 60, 63, 67 }, 32, 31 }, // Abmaj7: Ab C Eb G over Ab
        { { 56, 60, 63, 65 }, 29, 32 }, // Fm7: Ab C Eb F over F
        { { 55, 59, 62, 65 }, 31, 35 }, // G7: G B D F over G, the leading tone B back to C
    } };

    // A warm pad note: two detuned saws per side through a gently opening low-pass.
    Stereo padNote (int note, double holdSeconds, double detuneSeed)
    {
        const double hz = midiToHz (note);
        // The extra 0.6 s leaves room for the release after the note is let go.
        const int length = seconds (holdSeconds + 0.6);
        Stereo out;
        out.left.assign ((size_t) length, 0.0f);
        out.right.assign ((size_t) length, 0.0f);
        const auto voice = [&] (std::vector<float>& into, double cents, double phase)
        {
            Saw a (phase), b (std::fmod (phase + 0.37, 1.0));
            SweepLowPass filter (0.8);
            // Cents are hundredths of a semitone, so the two saws sit equally far above and below
            // the note and the perceived pitch stays centred.
            const double up = std::pow (2.0, cents / 1200.0), down = std::pow (2.0, -cents / 1200.0);
            for (int i = 0; i < length; ++i)
            {
                const double t = timeOf (i);
                // Starts at 700 Hz, peaks near 2200 Hz about 86 ms in, then sinks back towards 700
                // Hz as the note is held.
                const double cutoff = 700.0 + 1900.0 * std::exp (-t / 0.5) * (1.0 - std::exp (-t / 0.03));
                const float amp = envelope (t, 0.025, 0.35, 0.72, holdSeconds, 0.22);
                into[(size_t) i] = filter.process ((a.next (hz * up) + b.next (hz * down)) * 0.5f, cutoff) * amp;
            }
        };
        // detuneSeed runs from 0 to 2.1 across the chord's notes. It widens the left detune while
        // narrowing the right and shifts the start phases, so the notes and sides don't beat in
        // step.
        voice (out.left, 5.0 + detuneSeed, 0.11 * detuneSeed);
        voice (out.right, 7.0 - detuneSeed, 0.23 * detuneSeed);
        return out;
    }

    Voice bassNote (int note, double holdSeconds)
    {
        const double hz = midiToHz (note);
        Voice v ((size_t) seconds (holdSeconds + 0.12));
        Saw saw (0.0);
        SweepLowPass filter (1.1);
        double phase = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            phase += kTwoPi * hz / kRate;
            const double cutoff = 260.0 + 900.0 * std::exp (-t / 0.06);
            // The sine carries the low end and the filtered saw adds an edge that dulls quickly as
            // the cutoff falls from 1160 to 260 Hz.
            const double tone = std::sin (phase) * 0.8 + filter.process (saw.next (hz), cutoff) * 0.45;
            // The envelope is applied after the tanh, so the note fades in level without its
            // saturation changing.
            v[i] = (float) (std::tanh (1.4 * tone) * envelope (t, 0.004, 0.25, 0.75, holdSeconds, 0.035));
        }
        return v;
    }

    // A soft plucked bell two octaves up: a decaying sine with a quiet octave.
    Voice pluck (int note)
    {
        const double hz = midiToHz (note);
        Voice v ((size_t) seconds (0.7));
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = timeOf ((int) i);
            // With a fixed pitch the phase can come straight from the time. The octave also fades
            // on its own, faster than the fundamental, so the tone mellows as it rings.
            const double tone = std::sin (kTwoPi * hz * t) + 0.3 * std::sin (kTwoPi * 2.0 * hz * t) * std::exp (-t / 0.08);
            v[i] = (float) (tone * std::exp (-t / 0.22) * (1.0 - std::exp (-t / 0.002)));
        }
        return v;
    }

    Stereo chordLoop()
    {
        Stereo mix, send;
        // One sixteenth in seconds, 0.125, used to turn note lengths given in steps into hold
        // times: 5.5 steps is 0.6875 s.
        const double step = (double) kStepSamples / kRate;

        for (int bar = 0; bar < kBars; ++bar)
        {
            const auto& chord = progression[(size_t) bar];
            const long barStart = (long) bar * kStepsPerBar * kStepSamples;

            // Chords pushed in a 3 + 3 + 2 eighth-note rhythm.
            const std::array<std::pair<int, double>, 3> hits { { { 0, 5.5 }, { 6, 5.5 }, { 12, 3.6 } } };
            // The last chord of the loop starts at sample 360000 and lasts 0.45 + 0.6 s, or 50400
            // samples, so its final 26400 samples wrap round under the first bar.
            for (const auto& [at, length] : hits)
            {
                for (size_t n = 0; n < chord.pad.size(); ++n)
                {
                    const auto note = padNote (chord.pad[n], length * step, (double) n * 0.7);
                    const long start = barStart + (long) at * kStepSamples;
                    const float level = at == 0 ? 0.16f : 0.12f;
                    // The two sides are placed as separate voices at -0.6 and 0.6 rather than hard
                    // left and right, so each is also heard quietly on the other side.
                    mix.add (note.left, start, level, -0.6f);
                    mix.add (note.right, start, level, 0.6f);
                    send.add (note.left, start, level * 0.35f, -0.6f);
                    send.add (note.right, start, level * 0.35f, 0.6f);
                }
            }

            // The bass: root, octave and fifth in a syncopated figure that walks into the next chord.
            const std::array<std::tuple<int, int, double>, 7> bassLine { {
                { 0, chord.bassRoot, 2.6 }, { 3, chord.bassRoot, 0.8 }, { 6, chord.bassRoot + 12, 1.6 },
                { 8, chord.bassRoot, 2.6 }, { 11, chord.bassRoot, 0.8 }, { 12, chord.bassRoot + 7, 1.6 },
                { 14, chord.approach, 1.6 } } };
            // Over Cm7 this plays 36, 36, 48, 36, 36, 43, 34. Notes on a beat are a little louder,
            // and the bass stays centred and is not sent to the reverb.
            for (const auto& [at, note, length] : bassLine)
                mix.add (bassNote (note, length * step), barStart + (long) at * kStepSamples, at % 4 == 0 ? 0.5f : 0.42f, 0.0f);

            // The arpeggio walks up and down the chord in eighth notes, swapping sides.
            constexpr std::array<int, 8> order { 0, 1, 2, 3, 2, 1, 3, 2 };
            for (int eighth = 0; eighth < 8; ++eighth)
            {
                // order picks chord tones by index and 12 raises them an octave, so Cm7 begins 67,
                // 70, 72, 75. Each pluck lasts 0.7 s against a spacing of 0.25 s, so neighbours
                // overlap.
                const auto voice = pluck (chord.pad[(size_t) order[(size_t) eighth]] + 12);
                const long start = barStart + (long) eighth * 2 * kStepSamples;
                const float pan = eighth % 2 == 0 ? -0.45f : 0.45f;
                mix.add (voice, start, 0.07f, pan);
                send.add (voice, start, 0.07f * 0.5f, pan);
            }
        }

        mix.add (room (send, 0.8, 0.35), 1.0f);
        mix.scaleToPeak (kPeak);
        return mix;
    }

    //==============================================================================
    void put (std::string& bytes, std::uint32_t value, int count)
    {
        // Writes the lowest byte first, as WAV requires: 0x1234 with a count of 2 becomes 34 then
        // 12. Higher bytes are dropped, which suits 24-bit samples, since the low three bytes of a
        // negative value are still its two's complement form.
        for (int b = 0; b < count; ++b)
            bytes.push_back ((char) ((value >> (8 * b)) & 0xff));
    }

    // A plain RIFF WAV of 24-bit integer PCM, written beside the target and renamed into place.
    bool writeWav (const std::string& path, const Stereo& loop)
    {
        constexpr int channels = 2, bytesPerSample = 3;
        // 384000 frames * 2 channels * 3 bytes = 2304000 bytes. The RIFF size below adds 36 for
        // the header bytes that follow that field.
        const auto dataBytes = (std::uint32_t) (loop.left.size() * channels * bytesPerSample);
        std::string bytes = "RIFF";
        put (bytes, 36 + dataBytes, 4);
        bytes += "WAVEfmt ";
        put (bytes, 16, 4);
        put (bytes, 1, 2);
        put (bytes, channels, 2);
        put (bytes, kRate, 4);
        put (bytes, kRate * channels * bytesPerSample, 4);
        put (bytes, channels * bytesPerSample, 2);
        put (bytes, 8 * bytesPerSample, 2);
        bytes += "data";
        put (bytes, dataBytes, 4);
        // Frames are interleaved, left then right. The clamp keeps the scaled value within 24
        // bits, from -8388607 to 8388607.
        for (size_t i = 0; i < loop.left.size(); ++i)
            for (const float x : { loop.left[i], loop.right[i] })
                put (bytes, (std::uint32_t) (std::int32_t) std::lround (std::clamp (x, -1.0f, 1.0f) * 8388607.0f), bytesPerSample);

        const std::string temporary = path + ".partial";
        {
            // If the file can't be opened the stream is already in a failed state, so the write
            // does nothing and the check below catches it. The enclosing block closes the file
            // before it is renamed.
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out.write (bytes.data(), (std::streamsize) bytes.size());
            if (! out.good())
                return false;
        }
        return std::rename (temporary.c_str(), path.c_str()) == 0;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    // An error here is not checked directly; if the folder can't be used, the first writeWav()
    // fails and reports it.
    std::filesystem::create_directories (folder, error);
    // Holds functions rather than finished audio, so each loop is rendered only when its turn
    // comes.
    const std::vector<std::pair<std::string, std::function<Stereo()>>> samples {
        { "Full_Drums_120.wav", drumLoop },
        { "Chord Sequence C Minor_120.wav", chordLoop },
    };
    for (const auto& [name, render] : samples)
    {
        // Stops at the first failure with exit code 1, leaving any loop already written in place;
        // code 2 is kept for wrong usage.
        if (! writeWav (folder + "/" + name, render()))
        {
            std::fprintf (stderr, "could not write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
