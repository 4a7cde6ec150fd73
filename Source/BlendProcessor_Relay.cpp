/*
 * Passes input A through to the output, resetting first when stale, and separately turns a table
 * of digit strings into the list of relay patterns. The list is built on first use and then
 * shared; the count is read from that same list, so the two agree.
 */
#include "BlendProcessor_Relay.h"

void RelayFamily::prepare (int, double, int)
{
    stale = true;
}

void RelayFamily::reset() {}

void RelayFamily::markStale()
{
    if (stale)
        return;
    reset();
    stale = true;
}

void RelayFamily::run (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& out, int numSamples,
                double, const RelayParams&)
{
    if (stale)
    {
        reset();
        stale = false;
    }
    // Placeholder until the family's processing lands: pass input A through.
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        if (a.getNumChannels() > 0)
            out.copyFrom (ch, 0, a, juce::jmin (ch, a.getNumChannels() - 1), 0, numSamples);
}

namespace
{
    // An entry's position here becomes its index in relayPatterns(), so inserting, removing or
    // moving one shifts the patterns that callers reach by number.
    constexpr const char* kRelayStepsOrdered[] = {
        "12", "1212122", "121212122", "112121212", "1121212", "11212", "11211212", "11121212", "111211212", "111212112",
        "111121212", "111212122", "112112212", "111212212", "112121122", "112112122", "111221212", "11212212", "11212122", "11221212",
        "112122", "112212", "1112122", "1112212", "1121122", "11112122", "11121122", "11122112", "11112212", "111112122",
        "111211122", "111121122", "111112212", "111122112", "111121112", "111111212", "111112112", "11112112", "11111212", "1112112",
        "1111212", "111212", "112", "1112", "11112", "111112", "1111112", "11111112", "111111112", "111111122",
        "1111122", "11111222", "1111222", "111112222", "111122222", "1112222", "11122222", "1122222", "112222222", "122222222",
        "12222222", "1222222", "122222", "12222", "122212222", "122122222", "121222222", "12122222", "12212222", "1212222",
        "1221222", "1222", "11222", "11122", "111211222", "111122122", "111122212", "111222112", "111221122", "111121222",
        "11121222", "11211222", "11122122", "11122212", "111221222", "112112222", "111212222", "111222122", "112211222", "111222212",
        "112222212", "112122222", "112212222", "112222122", "112221222", "11222122", "11221222", "11222212", "11212222", "1122212",
        "1122122", "1121222", "112121222", "112122212", "112221212", "112212212", "112212122", "112122122", "121221222", "121212222",
        "121222122", "12122122", "12121222", "121222", "122", "12122",
    };

    std::vector<RelayPattern> buildRelayPatterns()
    {
        std::vector<RelayPattern> patterns;
        patterns.reserve (std::size (kRelayStepsOrdered));
        for (const char* steps : kRelayStepsOrdered)
        {
            // The first digit goes in bare and the loop puts a space before each later one, so
            // "112" becomes "1 1 2". Starting from steps[0] and steps + 1 needs entries of at
            // least one digit.
            std::string display (1, steps[0]);
            for (const char* c = steps + 1; *c != 0; ++c)
            {
                display += ' ';
                display += *c;
            }
            // The brace order must match RelayPattern's members: the spaced text first, then the
            // digits as listed.
            patterns.push_back ({ display, steps });
        }
        return patterns;
    }
}

const std::vector<RelayPattern>& relayPatterns()
{
    // Built once, on the first call, with initialisation that C++ makes thread-safe. That first
    // caller pays for the allocations; later ones get a reference to the same vector.
    static const std::vector<RelayPattern> patterns = buildRelayPatterns();
    return patterns;
}

int relayPatternCount()
{
    return (int) relayPatterns().size();
}
