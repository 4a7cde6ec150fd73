/*
 * Looks up help lines by key and checks that they exist, have the expected wording and are found
 * only by their exact key.
 */
#include <gtest/gtest.h>

#include "widgets/HelpText.h"
#include "HelpKeys.h"

TEST (HelpText, EveryKeyTheInterfaceAsksForHasItsLine)
{
    ParameterHost host;
    for (const auto& key : HelpKeys::askedFor (host))
    {
        const auto line = HelpText::lookup (key);
        // Holds both ways: a key in the silent set must have no line, and any other must have one.
        EXPECT_EQ (line.isEmpty(), HelpKeys::silent.count (key) > 0) << key << ": \"" << line << "\"";
    }
}

TEST (HelpText, LinesAreTheFilesOwn)
{
    EXPECT_EQ (HelpText::lookup ("morph"), "Sets how much distortion you hear.");
    EXPECT_EQ (HelpText::lookup ("modDepth"), "Sets how far the modulator moves its destination.");
    EXPECT_EQ (HelpText::lookup ("action.modsOff"), "Master switch for all Modulation.");
    EXPECT_EQ (HelpText::lookup ("mode.Distorted Vocoder").isNotEmpty(), true);
}

TEST (HelpText, KeysMatchExactlyAndTheCommentIsNoLine)
{
    // Near misses in case, spacing or suffix give an empty line, not the closest match.
    for (const char* key : { "", "Morph", "morph ", "_comment", "modDepth2", "mode.soft", "action.", "no such key" })
        EXPECT_TRUE (HelpText::lookup (key).isEmpty()) << key;
}
