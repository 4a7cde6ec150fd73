#include "engine/Resampler.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Kernel length in zero crossings of the lower rate, and how finely the fractional position is tabulated
    // (adjacent rows are blended linearly, so 256 rows leave the error far below the kernel's own).
    constexpr int kZeroCrossings = 32;
    constexpr int kPhases = 256;
    // About 70 dB of stop-band rejection; the cutoff sits half the kernel's transition band below
    // the lower Nyquist frequency, so images and aliases land in the stop band.
    constexpr double kKaiserBeta = 7.0;
    constexpr double kCutoff = 0.5 - 0.034;
    constexpr double kPi = 3.141592653589793;

    // The halving filter, a half-band windowed sinc reaching 15 input samples each side. Halving
    // stops while the rate is still at least twice the target's, so the kernel after it keeps at
    // most the lowest 0.117 of a halving's input rate, and what would fold onto that lies above
    // 0.383 of it: this filter passes the one flat and stops the other by about 80 dB.
    constexpr int kHalvingReach = 15;
    constexpr int kHalvingOddTaps = (kHalvingReach + 1) / 2;
    constexpr double kHalvingBeta = 8.0;

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 50 && term > 1.0e-12 * sum; ++k)
        {
            const double half = x / (2.0 * k);
            term *= half * half;
            sum += term;
        }
        return sum;
    }

    // The Kaiser window at r, which runs from -1 to 1 across the window.
    double kaiser (double r, double beta) noexcept
    {
        return std::abs (r) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta) : 0.0;
    }

    double sinc (double x) noexcept
    {
        return std::abs (x) < 1.0e-12 ? 1.0 : std::sin (kPi * x) / (kPi * x);
    }

    // One row of taps per tabulated fractional position, plus the step to the next row.
    struct Kernel
    {
        int halfTaps = 0;
        int taps = 0;
        std::vector<float> rows, slopes;

        explicit Kernel (double scale)
        {
            // Downsampling widens the kernel in input samples so it keeps its sharpness at the lower rate;
            // the tap count stays a multiple of 8 for the unrolled dot product.
            halfTaps = 4 * (int) std::ceil (kZeroCrossings / scale / 4.0);
            taps = 2 * halfTaps;
            const double cutoff = kCutoff * scale;

            std::vector<float> table ((size_t) ((kPhases + 1) * taps));
            for (int p = 0; p <= kPhases; ++p)
            {
                const double frac = (double) p / kPhases;
                float* row = table.data() + (size_t) (p * taps);
                double sum = 0.0;
                for (int k = 0; k < taps; ++k)
                {
                    const double x = k - halfTaps + 1 - frac;
                    const double h = 2.0 * cutoff * sinc (2.0 * cutoff * x) * kaiser (x / halfTaps, kKaiserBeta);
                    row[k] = (float) h;
                    sum += h;
                }
                // Every position passes DC at unity, so a held level never ripples.
                for (int k = 0; k < taps; ++k)
                    row[k] = (float) (row[k] / sum);
            }

            rows.assign (table.begin(), table.end() - taps);
            slopes.resize (rows.size());
            for (size_t i = 0; i < slopes.size(); ++i)
                slopes[i] = table[i + (size_t) taps] - table[i];
        }
    };

    float dot (const float* x, const float* h, int taps) noexcept
    {
        float a[8] = {};
        for (int k = 0; k < taps; k += 8)
            for (int lane = 0; lane < 8; ++lane)
                a[lane] += x[k + lane] * h[k + lane];
        return ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7]));
    }

    // The samples of one stream that are still needed; `first` is the stream index of samples[0].
    struct Pending
    {
        std::vector<float> samples;
        juce::int64 first = 0;

        juce::int64 end() const noexcept { return first + (juce::int64) samples.size(); }
        const float* at (juce::int64 index) const noexcept
        {
            jassert (index >= first && index < end());
            return samples.data() + (index - first);
        }
        void append (const float* data, int count) { samples.insert (samples.end(), data, data + count); }
        void dropBefore (juce::int64 index)
        {
            const auto n = std::clamp<juce::int64> (index - first, 0, (juce::int64) samples.size());
            samples.erase (samples.begin(), samples.begin() + n);
            first += n;
        }
    };

    // The halving filter's taps: the centre one and those at odd distances; the others are zero.
    struct HalvingTaps
    {
        float centre = 0.0f;
        std::array<float, kHalvingOddTaps> odd {};

        HalvingTaps()
        {
            std::array<double, kHalvingOddTaps> raw {};
            double sum = 0.5;
            for (int i = 0; i < kHalvingOddTaps; ++i)
            {
                const int k = 2 * i + 1;
                raw[(size_t) i] = 0.5 * sinc (0.5 * k) * kaiser (k / (kHalvingReach + 1.0), kHalvingBeta);
                sum += 2.0 * raw[(size_t) i];
            }
            centre = (float) (0.5 / sum);
            for (int i = 0; i < kHalvingOddTaps; ++i)
                odd[(size_t) i] = (float) (raw[(size_t) i] / sum);
        }
    };

    // The input sample the first output of a halving is centred on: the first with the filter's
    // whole reach before it, and even, so that at rates in a power-of-two ratio the halved samples
    // fall exactly on the output's and the kernel needs no blending between its rows.
    constexpr int kFirstHalvingCentre = kHalvingReach + 1;

    // Halves the rate of a stream: output m is centred on input kFirstHalvingCentre + 2m.
    class Halving
    {
    public:
        explicit Halving (const HalvingTaps& filter) : taps (filter) {}

        // Takes `count` more input samples and appends the outputs that became computable.
        void push (const float* input, int count, std::vector<float>& output)
        {
            pending.append (input, count);
            for (; centre + kHalvingReach < pending.end(); centre += 2)
            {
                const float* x = pending.at (centre);
                float y = taps.centre * x[0];
                for (int i = 0; i < kHalvingOddTaps; ++i)
                    y += taps.odd[(size_t) i] * (x[-(2 * i + 1)] + x[2 * i + 1]);
                output.push_back (y);
            }
            pending.dropBefore (centre - kHalvingReach);
        }

    private:
        const HalvingTaps& taps;
        Pending pending;
        juce::int64 centre = kFirstHalvingCentre;
    };

    // Where the output's samples lie in the stream the kernel reads: output j lies at j * step
    // frames of the recording, and the stream's sample i at origin + i * spacing.
    struct OutputTimes
    {
        double origin, spacing, step;

        double streamPosition (int j) const noexcept { return (j * step - origin) / spacing; }
    };

    // Writes the output samples from the kernel over the stream, as far as the stream reaches.
    class Interpolator
    {
    public:
        Interpolator (const Kernel& k, OutputTimes t, int length) : kernel (k), times (t), outLength (length) {}

        void push (const float* input, int count, float* output)
        {
            pending.append (input, count);
            for (; made < outLength; ++made)
            {
                const double u = times.streamPosition (made);
                const auto whole = (juce::int64) std::floor (u);
                if (whole + kernel.halfTaps >= pending.end())
                    break;
                const double position = (u - (double) whole) * kPhases;
                const int row = std::min ((int) position, kPhases - 1);
                const float blend = (float) (position - row);
                const float* window = pending.at (whole - kernel.halfTaps + 1);
                const size_t at = (size_t) row * (size_t) kernel.taps;
                float y = dot (window, kernel.rows.data() + at, kernel.taps);
                if (blend != 0.0f)
                    y += blend * dot (window, kernel.slopes.data() + at, kernel.taps);
                output[made] = y;
            }
            if (made < outLength)
                pending.dropBefore ((juce::int64) std::floor (times.streamPosition (made)) - kernel.halfTaps + 1);
            else
                pending.dropBefore (pending.end());
        }

        int samplesMade() const noexcept { return made; }

    private:
        const Kernel& kernel;
        const OutputTimes times;
        const int outLength;
        Pending pending;
        int made = 0;
    };

    // One channel's way from the recording to the output: the halvings, then the kernel.
    class ChannelConverter
    {
    public:
        ChannelConverter (int halvings, const HalvingTaps& filter, const Kernel& kernel, OutputTimes times, int outLength)
            : interpolator (kernel, times, outLength), halved ((size_t) halvings)
        {
            for (int i = 0; i < halvings; ++i)
                stages.emplace_back (filter);
        }

        void push (const float* input, int count, float* output)
        {
            for (size_t s = 0; s < stages.size(); ++s)
            {
                halved[s].clear();
                stages[s].push (input, count, halved[s]);
                input = halved[s].data();
                count = (int) halved[s].size();
            }
            interpolator.push (input, count, output);
        }

        int samplesMade() const noexcept { return interpolator.samplesMade(); }

    private:
        std::vector<Halving> stages;
        Interpolator interpolator;
        std::vector<std::vector<float>> halved;
    };

    // The recording read as a cycle: frame n, for any n, is frame n mod length. A recording of at
    // most one chunk is read once and kept.
    class Cycle
    {
    public:
        Cycle (const Resampler::Reader& reader, int recordingLength, int channelCount)
            : read (reader), length (recordingLength), channels (channelCount)
        {
        }

        bool fill (juce::int64 from, int count, juce::AudioBuffer<float>& into)
        {
            if (length <= Resampler::kChunkFrames && whole.getNumSamples() == 0)
            {
                whole.setSize (channels, length);
                if (! read (0, length, whole))
                    return false;
            }
            for (int done = 0; done < count;)
            {
                const int at = (int) (((from + done) % length + length) % length);
                const int run = std::min (count - done, length - at);
                if (! copyRun (at, run, into, done))
                    return false;
                done += run;
            }
            return true;
        }

    private:
        bool copyRun (int at, int run, juce::AudioBuffer<float>& into, int offset)
        {
            if (whole.getNumSamples() == 0)
            {
                juce::AudioBuffer<float> part (into.getArrayOfWritePointers(), channels, offset, run);
                return read (at, run, part);
            }
            for (int c = 0; c < channels; ++c)
                into.copyFrom (c, offset, whole, c, at, run);
            return true;
        }

        const Resampler::Reader& read;
        const int length, channels;
        juce::AudioBuffer<float> whole;
    };

    bool copyWhole (const Resampler::Reader& read, int length, juce::AudioBuffer<float>& into, const std::function<bool()>& keepGoing)
    {
        for (int start = 0; start < length; start += Resampler::kChunkFrames)
        {
            const int count = std::min (Resampler::kChunkFrames, length - start);
            juce::AudioBuffer<float> part (into.getArrayOfWritePointers(), into.getNumChannels(), start, count);
            if (! keepGoing() || ! read (start, count, part))
                return false;
        }
        return true;
    }

    // How often the rate is halved before the kernel: until it is less than 4 times the target's.
    int halvingsFor (double fromRate, double toRate) noexcept
    {
        int halvings = 0;
        for (double rate = fromRate; rate >= 4.0 * toRate; rate *= 0.5)
            ++halvings;
        return halvings;
    }
}

int Resampler::convertedLength (int length, double fromRate, double toRate) noexcept
{
    if (length <= 0 || ! std::isfinite (fromRate) || ! std::isfinite (toRate) || fromRate <= 0.0 || toRate <= 0.0)
        return 0;
    if (fromRate > toRate * kMostRatio || toRate > fromRate * kMostRatio)
        return 0;
    const double converted = std::round ((double) length * toRate / fromRate);
    if (converted > (double) std::numeric_limits<int>::max())
        return 0;
    return std::max (1, (int) converted);
}

bool Resampler::convert (const Reader& read, int length, int channels, double fromRate,
                         juce::AudioBuffer<float>& into, double toRate, const std::function<bool()>& keepGoing)
{
    const int outLength = convertedLength (length, fromRate, toRate);
    into.setSize (std::max (channels, 0), outLength);
    if (outLength == 0 || channels <= 0)
        return true;
    if (outLength == length)
        return copyWhole (read, length, into, keepGoing);

    const int halvings = halvingsFor (fromRate, toRate);
    const double spacing = std::ldexp (1.0, halvings);
    const HalvingTaps filter;
    const Kernel kernel (std::min (1.0, toRate * spacing / fromRate));
    // The recording is read from this far before its start to as far past its end, wrapping, so
    // every output sample, the first and the last too, sees the cycle around it.
    const auto reach = (juce::int64) ((kernel.halfTaps + 2 * kHalvingReach + 8) * spacing);
    // The output cycle maps exactly onto the input cycle.
    const OutputTimes times { (double) -reach + kFirstHalvingCentre * (spacing - 1.0), spacing, (double) length / outLength };

    std::vector<ChannelConverter> converters;
    converters.reserve ((size_t) channels);
    for (int c = 0; c < channels; ++c)
        converters.emplace_back (halvings, filter, kernel, times, outLength);

    Cycle cycle (read, length, channels);
    juce::AudioBuffer<float> chunk (channels, kChunkFrames);
    for (juce::int64 from = -reach; from < length + reach; from += kChunkFrames)
    {
        const int count = (int) std::min<juce::int64> (kChunkFrames, length + reach - from);
        if (! keepGoing() || ! cycle.fill (from, count, chunk))
            return false;
        for (int c = 0; c < channels; ++c)
            converters[(size_t) c].push (chunk.getReadPointer (c), count, into.getWritePointer (c));
    }
    jassert (converters.front().samplesMade() == outLength);
    return true;
}

void Resampler::convert (const juce::AudioBuffer<float>& from, double fromRate, juce::AudioBuffer<float>& into, double toRate)
{
    const Reader read = [&from] (int start, int count, juce::AudioBuffer<float>& part)
    {
        for (int c = 0; c < part.getNumChannels(); ++c)
            part.copyFrom (c, 0, from, c, start, count);
        return true;
    };
    convert (read, from.getNumSamples(), from.getNumChannels(), fromRate, into, toRate, [] { return true; });
}
