#pragma once

// An audio format for the sample player's tests, whose files are a line of text
// "rate length [channels] [how]": a reader reports that rate, length and channel count (1 unless
// given) and reads every sample as 0.25. "fail" makes reading report a failure, "throw" makes it
// run out of memory, "gate" makes it wait at the format's gate until the test opens it, or
// until its file's bytes stop coming (the player abandoned the load), "stuck" makes it wait there
// until the test opens the gate, whatever its bytes do (a reader that never returns by itself),
// and "slow" makes every read take a tenth of a second, heedless of its bytes, announced at the
// gate without waiting there.
// "half" writes the samples of the file's first half only and reports every read whole: a reader
// that says it read a damaged file to the end.

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace scriptedaudio
{
    constexpr float kSampleValue = 0.25f;

    // Where gated reads wait; one per test.
    class Gate
    {
    public:
        void open()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            opened = true;
            changed.notify_all();
        }

        void close()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            opened = false;
            arrivals = 0;
        }

        // The test's side: waits until a reader has come to the gate.
        void waitForArrival()
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return arrivals > 0; });
        }

        // The reader's side: says it came, without waiting.
        void arrive()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++arrivals;
            changed.notify_all();
        }

        int arrivalCount()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return arrivals;
        }

        // The reader's side: true once the gate opens, false once `bytesEnded` says the load was
        // abandoned. Looks again every millisecond: nothing tells a reader its bytes ended.
        template <typename Ended>
        bool pass (Ended&& bytesEnded)
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++arrivals;
            changed.notify_all();
            while (! opened)
            {
                if (bytesEnded())
                    return false;
                changed.wait_for (lock, std::chrono::milliseconds (1));
            }
            return true;
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;
        int arrivals = 0;
    };

    class Format final : public juce::AudioFormat
    {
    public:
        explicit Format (std::shared_ptr<Gate> gateForReads = std::make_shared<Gate>())
            : juce::AudioFormat ("Scripted", ".scripted"), gate (std::move (gateForReads))
        {
        }

        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
        {
            auto words = juce::StringArray::fromTokens (stream->readEntireStreamAsString(), false);
            words.removeEmptyStrings();
            if (words.size() < 2)
            {
                if (deleteStreamIfOpeningFails)
                    delete stream;
                return nullptr;
            }
            return new Reader (stream, words, gate);
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        struct Reader final : juce::AudioFormatReader
        {
            Reader (juce::InputStream* stream, const juce::StringArray& words, std::shared_ptr<Gate> gateForReads)
                : juce::AudioFormatReader (stream, "Scripted"), gate (std::move (gateForReads)), how (words[words.size() - 1])
            {
                sampleRate = words[0].getDoubleValue();
                lengthInSamples = words[1].getLargeIntValue();
                numChannels = words.size() > 2 && words[2].containsOnly ("0123456789") ? (unsigned int) words[2].getIntValue() : 1;
                bitsPerSample = 32;
                usesFloatingPointData = true;
            }

            bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64 startSampleInFile, int numSamples) override
            {
                if (how == "throw")
                    throw std::bad_alloc();
                if (how == "gate" && ! gate->pass ([this] { return bytesEnded(); }))
                    return false;
                if (how == "stuck")
                    gate->pass ([] { return false; });
                if (how == "slow")
                {
                    gate->arrive();
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                }
                if (how == "half")
                    numSamples = (int) juce::jlimit<juce::int64> (0, numSamples, lengthInSamples / 2 - startSampleInFile);
                for (int c = 0; c < numDest; ++c)
                    if (dest[c] != nullptr)
                        juce::FloatVectorOperations::fill (reinterpret_cast<float*> (dest[c]) + startOffset, kSampleValue, numSamples);
                return how != "fail";
            }

            // Whether the file's bytes stopped coming: the player's stream ends when a load is abandoned.
            bool bytesEnded()
            {
                char byte = 0;
                input->setPosition (0);
                return input->read (&byte, 1) == 0;
            }

            std::shared_ptr<Gate> gate;
            juce::String how;
        };

        std::shared_ptr<Gate> gate;
    };
}
