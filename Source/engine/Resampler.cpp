#include "engine/Resampler.h"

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
            const double windowNorm = besselI0 (kKaiserBeta);

            std::vector<float> table ((size_t) ((kPhases + 1) * taps));
            for (int p = 0; p <= kPhases; ++p)
            {
                const double frac = (double) p / kPhases;
                float* row = table.data() + (size_t) (p * taps);
                double sum = 0.0;
                for (int k = 0; k < taps; ++k)
                {
                    const double x = k - halfTaps + 1 - frac;
                    const double r = x / halfTaps;
                    const double window = std::abs (r) < 1.0 ? besselI0 (kKaiserBeta * std::sqrt (1.0 - r * r)) / windowNorm : 0.0;
                    const double arg = 2.0 * cutoff * x;
                    const double sinc = std::abs (arg) < 1.0e-12 ? 1.0 : std::sin (kPi * arg) / (kPi * arg);
                    const double h = 2.0 * cutoff * sinc * window;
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

    // The channel with the kernel's reach copied around both ends, read as a cycle.
    std::vector<float> wrappedChannel (const float* x, int length, int reach)
    {
        std::vector<float> padded ((size_t) (length + 2 * reach));
        for (int j = 0; j < (int) padded.size(); ++j)
            padded[(size_t) j] = x[((j - reach) % length + length) % length];
        return padded;
    }

    void convertChannel (const Kernel& kernel, const float* x, int length, float* y, int outLength)
    {
        const auto padded = wrappedChannel (x, length, kernel.halfTaps);
        // The output cycle maps exactly onto the input cycle.
        const double step = (double) length / outLength;
        for (int j = 0; j < outLength; ++j)
        {
            const double t = j * step;
            const int whole = (int) t;
            const double position = (t - whole) * kPhases;
            const int row = std::min ((int) position, kPhases - 1);
            const float blend = (float) (position - row);
            const float* window = padded.data() + whole + 1;
            const size_t at = (size_t) (row * kernel.taps);
            y[j] = dot (window, kernel.rows.data() + at, kernel.taps)
                 + blend * dot (window, kernel.slopes.data() + at, kernel.taps);
        }
    }
}

int Resampler::convertedLength (int length, double fromRate, double toRate) noexcept
{
    if (length <= 0 || ! std::isfinite (fromRate) || ! std::isfinite (toRate) || fromRate <= 0.0 || toRate <= 0.0)
        return 0;
    const double converted = std::round ((double) length * toRate / fromRate);
    if (converted > (double) std::numeric_limits<int>::max())
        return 0;
    return std::max (1, (int) converted);
}

void Resampler::convert (const juce::AudioBuffer<float>& from, double fromRate, juce::AudioBuffer<float>& into, double toRate)
{
    const int length = from.getNumSamples();
    const int outLength = convertedLength (length, fromRate, toRate);
    if (outLength == 0 || from.getNumChannels() == 0)
    {
        into.setSize (from.getNumChannels(), 0);
        return;
    }
    if (outLength == length)
    {
        into.makeCopyOf (from);
        return;
    }

    into.setSize (from.getNumChannels(), outLength);
    if (from.hasBeenCleared())
    {
        into.clear();
        return;
    }
    const Kernel kernel (std::min (1.0, toRate / fromRate));
    for (int c = 0; c < from.getNumChannels(); ++c)
        convertChannel (kernel, from.getReadPointer (c), length, into.getWritePointer (c), outLength);
}
