/*
 * Holds the raw parameter table against the parameter tree it is built from: each id the host's
 * parameters carry must give the same value pointer as the tree's own lookup, and unknown or null
 * ids must give null.
 */
#include <gtest/gtest.h>

#include "ParameterHost.h"
#include "processor/RawParameterTable.h"

TEST (RawParameterTable, FindsEveryParameterTheTreeHolds)
{
    ParameterHost host;
    const RawParameterTable table (host.apvts);
    int found = 0;
    for (auto* parameter : host.getParameters())
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
        // A separate copy of the text: lookups go by content, not by address.
        const std::string copy = id.toStdString();
        EXPECT_EQ (table.find (copy.c_str()), host.apvts.getRawParameterValue (id)) << copy;
        ++found;
    }
    // Keeps the loop from passing on an empty list; it has to change whenever parameters are added
    // or removed.
    EXPECT_EQ (found, 208);
}

TEST (RawParameterTable, UnknownAndNullIdsFindNothing)
{
    ParameterHost host;
    const RawParameterTable table (host.apvts);
    for (const char* id : { "", "Morph", "morph ", "modDepth13", "nonsense" })
        EXPECT_EQ (table.find (id), nullptr) << id;
    EXPECT_EQ (table.find (nullptr), nullptr);
}
