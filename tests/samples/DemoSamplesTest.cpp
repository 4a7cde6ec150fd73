/*
 * Runs the sample generator as a child process and measures the WAV files it writes. One folder of
 * output is made on first use and shared by the tests, while the last test makes a second folder
 * to compare bytes. The tempo and key tests read a file into a float buffer, mix it down to mono
 * and pass that to an estimator; the level test works on the buffer itself. A file that cannot be
 * decoded arrives as an empty buffer, which the checks then report.
 */
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <numeric>

// The demo loops the build synthesizes, checked by ear's stand-in: their format and length, their
// levels, their tempo and, for the chords, their key. The generator runs here into private folders.
namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kLoopSamples = 4 * 4 * 24000; // four bars of four beats at 120 BPM
    const juce::StringArray kSamples { "Full_Drums_120", "Chord Sequence C Minor_120" };

    // Owns one run's output: the constructor fills the folder and the destructor deletes it. The
    // random hex suffix keeps two instances, or two test processes at once, from writing into each
    // other's files.
    struct GeneratedFolder
    {
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("brimvale-demo-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        GeneratedFolder()
        {
            juce::ChildProcess generator;
            // These are EXPECT checks because ASSERT returns from the function, which a
            // constructor does not allow. A failure is recorded against the test that first needed
            // the folder, and the constructor carries on.
            EXPECT_TRUE (generator.start (juce::StringArray { BRIMVALE_SAMPLE_GENERATOR, folder.getFullPathName() }));
            generator.waitForProcessToFinish (60000);
            EXPECT_EQ (generator.getExitCode(), 0u);
        }
        ~GeneratedFolder() { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name + ".wav"); }
    };

    const GeneratedFolder& generated()
    {
        // A function-local static: the generator runs on the first call, later calls reuse its
        // files, and the folder is deleted at program exit.
        static const GeneratedFolder folder;
        return folder;
    }

    struct Loop
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        unsigned int bits = 0;
    };

    Loop read (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        Loop loop;
        if (reader == nullptr)
            return loop;
        loop.rate = reader->sampleRate;
        loop.bits = reader->bitsPerSample;
        loop.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&loop.audio, 0, loop.audio.getNumSamples(), 0, true, true);
        return loop;
    }

    std::vector<float> monoOf (const juce::AudioBuffer<float>& audio)
    {
        std::vector<float> mono ((size_t) audio.getNumSamples());
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (audio.getSample (0, (int) i) + audio.getSample (1, (int) i));
        return mono;
    }

    double decibels (double level)
    {
        return 20.0 * std::log10 (std::max (level, 1.0e-9));
    }

    // The loop's strongest rhythmic period between `shortest` and `longest` seconds, from the
    // circular autocorrelation of its onset envelope (rises in energy over 400-sample frames).
    double strongestPeriodSeconds (const std::vector<float>& mono, double shortest, double longest)
    {
        // A frame of 400 samples is 1/120 s, so the 384000-sample loop has 960 frames and a beat
        // at 120 BPM spans 60 of them.
        constexpr int hop = 400;
        const int frames = (int) mono.size() / hop;
        std::vector<double> energy ((size_t) frames), onset ((size_t) frames);
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < hop; ++i)
                energy[(size_t) f] += mono[(size_t) (f * hop + i)] * mono[(size_t) (f * hop + i)];
        // Frame 0 is compared with the last frame because the loop repeats; adding frames before
        // the modulo keeps the index from going negative. Falls in energy count as 0.
        for (int f = 0; f < frames; ++f)
            onset[(size_t) f] = std::max (0.0, energy[(size_t) f] - energy[(size_t) ((f + frames - 1) % frames)]);

        int bestLag = 0;
        double best = -1.0;
        // Rounding inwards keeps the lags within the asked range: 60/140 s to 60/100 s gives 51.4
        // to 72, so lags 52 to 72 are tried. On a tie the shorter lag stays.
        for (int lag = (int) std::ceil (shortest * kRate / hop); lag <= (int) (longest * kRate / hop); ++lag)
        {
            double sum = 0.0;
            for (int f = 0; f < frames; ++f)
                sum += onset[(size_t) f] * onset[(size_t) ((f + lag) % frames)];
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        return bestLag * hop / kRate;
    }

    // The best-matching key (0..11 major from C, 12..23 minor from C) by correlating the loop's
    // pitch-class profile with the Krumhansl-Kessler key profiles.
    int detectedKey (const std::vector<float>& mono)
    {
        constexpr int order = 13, size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann);
        std::array<double, 12> chroma {};
        std::vector<float> frame ((size_t) size * 2);
        for (size_t start = 0; start + size <= mono.size(); start += size / 2)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy (mono.begin() + (long) start, mono.begin() + (long) start + size, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), (size_t) size);
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int k = 1; k < size / 2; ++k)
            {
                const double hz = k * kRate / size;
                if (hz < 55.0 || hz > 2000.0)
                    continue;
                // Semitones from A at 440 Hz, shifted so that C is 0: 440 Hz gives 0 + 9 + 1200 =
                // 1209, which is 9 modulo 12. The 1200 keeps the sum positive for lower notes,
                // where C++ would return a negative remainder.
                const int pitchClass = ((int) std::lround (12.0 * std::log2 (hz / 440.0)) + 9 + 1200) % 12;
                chroma[(size_t) pitchClass] += frame[(size_t) k];
            }
        }

        constexpr std::array<double, 12> major { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
        constexpr std::array<double, 12> minor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
        // Pearson correlation with the profile turned to start at the tonic. For A minor the tonic
        // is 9, so pitch class 9 reads entry 0 and C reads entry (0 - 9 + 12) % 12 = 3, the minor
        // third.
        const auto correlation = [&chroma] (const std::array<double, 12>& profile, int tonic)
        {
            const double meanChroma = std::accumulate (chroma.begin(), chroma.end(), 0.0) / 12.0;
            const double meanProfile = std::accumulate (profile.begin(), profile.end(), 0.0) / 12.0;
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (int pc = 0; pc < 12; ++pc)
            {
                const double x = chroma[(size_t) pc] - meanChroma, y = profile[(size_t) ((pc - tonic + 12) % 12)] - meanProfile;
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            return xy / std::sqrt (xx * yy);
        };

        int bestKey = 0;
        // A correlation is at least -1, so the first valid one wins. With an empty loop the
        // division is 0 / 0, the NaN compares false each time, and the result stays 0, which is
        // not C minor.
        double best = -2.0;
        for (int key = 0; key < 24; ++key)
        {
            const double r = correlation (key < 12 ? major : minor, key % 12);
            if (r > best)
            {
                best = r;
                bestKey = key;
            }
        }
        return bestKey;
    }
}

TEST (DemoSamples, AreFourBarStereoLoopsAt120Bpm)
{
    for (const auto& name : kSamples)
    {
        SCOPED_TRACE (name);
        const auto loop = read (generated().file (name));
        EXPECT_EQ (loop.rate, kRate);
        EXPECT_EQ (loop.bits, 24u);
        EXPECT_EQ (loop.audio.getNumChannels(), 2);
        EXPECT_EQ (loop.audio.getNumSamples(), kLoopSamples);
    }
}

// Loud enough to work with, never clipped, and sounding in every beat.
TEST (DemoSamples, LevelsLeaveHeadroomAndNoBeatIsSilent)
{
    for (const auto& name : kSamples)
    {
        SCOPED_TRACE (name);
        const auto loop = read (generated().file (name));
        // Stops here on a wrong length, since the level calls below would read past the end of a
        // shorter buffer.
        ASSERT_EQ (loop.audio.getNumSamples(), kLoopSamples);
        float peak = 0.0f;
        double power = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            peak = std::max (peak, loop.audio.getMagnitude (c, 0, kLoopSamples));
            power += std::pow (loop.audio.getRMSLevel (c, 0, kLoopSamples), 2.0) / 2.0;
        }
        EXPECT_GT (decibels (peak), -3.0);
        EXPECT_LT (decibels (peak), -1.0);
        EXPECT_GT (decibels (std::sqrt (power)), -20.0);
        EXPECT_LT (decibels (std::sqrt (power)), -10.0);
        for (int beat = 0; beat < 16; ++beat)
            EXPECT_GT (decibels (loop.audio.getRMSLevel (0, beat * 24000, 24000)), -30.0) << "beat " << beat;
    }
}

// Among the periods of tempi from 100 to 140 BPM, the loops pulse most strongly at one beat of 120.
TEST (DemoSamples, PulseIsAt120Bpm)
{
    for (const auto& name : kSamples)
    {
        const double period = strongestPeriodSeconds (monoOf (read (generated().file (name)).audio), 60.0 / 140.0, 60.0 / 100.0);
        // Neighbouring lags differ by 400 / 48000 = 0.0083 s, so the tolerance accepts a lag of 60
        // or one step to either side.
        EXPECT_NEAR (period, 0.5, 0.009) << name;
    }
}

TEST (DemoSamples, ChordsAreInCMinor)
{
    constexpr int cMinor = 12;
    EXPECT_EQ (detectedKey (monoOf (read (generated().file ("Chord Sequence C Minor_120")).audio)), cMinor);
}

TEST (DemoSamples, EveryRunWritesTheSameBytes)
{
    const GeneratedFolder again;
    for (const auto& name : kSamples)
    {
        juce::MemoryBlock first, second;
        // Both loads must succeed, or two empty blocks would compare as equal.
        ASSERT_TRUE (generated().file (name).loadFileAsData (first));
        ASSERT_TRUE (again.file (name).loadFileAsData (second));
        EXPECT_TRUE (first == second) << name;
    }
}
