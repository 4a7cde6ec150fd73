// A host state's way through the framework, as cmake/patches mends it: its XML text read, made into a
// value tree (a restore) and the tree written back as XML (the next save). Each shape reads and
// writes exactly as before the mends, in time linear in its size: shapes of a megabyte that took
// seconds to minutes, growing with the square of their size, take hundredths of a second.

#include "CpuTime.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    juce::String repeated (const juce::String& piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }

    // The text before, the piece as many times as counted, each with its number (from 0) for "#",
    // and the text after.
    juce::String numbered (const juce::String& before, const juce::String& piece, int count, const juce::String& after)
    {
        juce::MemoryOutputStream text;
        text << before;
        for (int i = 0; i < count; ++i)
            text << piece.replace ("#", juce::String (i));
        text << after;
        return text.toString();
    }

    // The document as read, written back whole; and as saved, written back from a value tree made
    // from it (which keeps no text). "(no document)" when the parse fails.
    struct Outcome
    {
        juce::String read, saved;
    };

    Outcome readAndSave (const juce::String& document)
    {
        const auto xml = juce::parseXML (document);
        if (xml == nullptr)
            return { "(no document)", "(no document)" };
        const auto saved = juce::ValueTree::fromXml (*xml).toXmlString (singleLine);
        return { xml->toString (singleLine), saved };
    }

    // Far beyond what any row takes (hundredths of a second in a Release build), far below what a
    // cost growing with the square of the size took before the mends (5 to 60 seconds).
    constexpr double cpuSecondsAllowed = 1.0 * cputime::buildSlowdown;
}

TEST (XmlRoundTrip, ShapesReadAndSaveExactlyAndInLinearTime)
{
    const auto manyAttributes = numbered ("<r", " a#=\"#\"", 100000, "/>");
    const auto manyChildren = numbered ("<r>", "<c i=\"#\"/>", 100000, "</r>");
    const auto manyElementsOfManyNames = numbered ("<r>", "<c# a#=\"\" b=\"#\"/>", 40000, "</r>");
    const auto manyBinaryAttributes = numbered ("<r", " base64:b#=\"3.AAAA\"", 30000, "/>");
    const auto deep = "<r>" + repeated ("<a>", 126) + repeated ("<b/>", 250000) + repeated ("</a>", 126) + "</r>";
    const auto name64 = repeated ("n", 64), name65 = name64 + "n";
    const juce::String everyReference ("&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F600;&#128512;");
    const auto everyReferenceWritten = juce::String ("&amp;&lt;&gt;&quot;'AB&#128512;&#128512;");

    struct Row
    {
        const char* shape;
        juce::String document, read, saved;
    };
    const Row rows[] {
        { "many attributes", manyAttributes, manyAttributes, manyAttributes },
        { "a name given twice keeps its place and its last value", "<r a=\"1\" b=\"2\" a=\"3\"/>",
          "<r a=\"1\" b=\"2\" a=\"3\"/>", "<r a=\"3\" b=\"2\"/>" },
        { "many children", manyChildren, manyChildren, manyChildren },
        { "many elements of many names", manyElementsOfManyNames, manyElementsOfManyNames, manyElementsOfManyNames },
        { "many binary attributes", manyBinaryAttributes, manyBinaryAttributes, manyBinaryAttributes },
        { "a binary attribute that claims more than its text holds", "<r base64:b=\"100000000.A\"/>",
          "<r base64:b=\"100000000.A\"/>", "<r base64:b=\"100000000.A\"/>" },
        { "a deep tree", deep, deep, deep },
        { "ampersands without semicolons", "<r>" + repeated ("&xxxxx", 100000) + "</r>", "(no document)", "(no document)" },
        { "one ampersand without a semicolon", "<r v=\"&x\"/>", "(no document)", "(no document)" },
        { "a name of the longest length", "<r v=\"&" + name64 + ";\">&" + name64 + ";</r>",
          "<r v=\"" + name64 + "\">" + name64 + "</r>", "<r v=\"" + name64 + "\"/>" },
        { "a name past the longest length", "<r v=\"&" + name65 + ";\"/>", "(no document)", "(no document)" },
        { "every kind of reference", "<r v=\"" + everyReference + "\">" + everyReference + "</r>",
          "<r v=\"" + everyReferenceWritten + "\">" + everyReferenceWritten + "</r>", "<r v=\"" + everyReferenceWritten + "\"/>" },
        { "many references", "<r v=\"" + repeated (everyReference, 20000) + "\">" + repeated (everyReference, 20000) + "</r>",
          "<r v=\"" + repeated (everyReferenceWritten, 20000) + "\">" + repeated (everyReferenceWritten, 20000) + "</r>",
          "<r v=\"" + repeated (everyReferenceWritten, 20000) + "\"/>" },
        { "a binary attribute of a negative size", "<r base64:b=\"-5.AAAA\"/>",
          "<r base64:b=\"-5.AAAA\"/>", "<r base64:b=\"-5.AAAA\"/>" },
    };
    for (const auto& [shape, document, read, saved] : rows)
    {
        Outcome outcome;
        const double seconds = cputime::secondsOf ([&outcome, &document = document] { outcome = readAndSave (document); });
        // Compared whole, shown only at their start: some are a megabyte long.
        EXPECT_TRUE (outcome.read == read) << shape << ": " << outcome.read.substring (0, 100);
        EXPECT_TRUE (outcome.saved == saved) << shape << ": " << outcome.saved.substring (0, 100);
        EXPECT_LT (seconds, cpuSecondsAllowed) << shape;
    }
}

// A tree made from XML has each child in its place; when it is freed, a tree inside it that is held
// elsewhere still hears that it lost its parent, and stays whole.
TEST (XmlRoundTrip, ATreeMadeFromXmlIsWholeAndATreeHeldInsideHearsItFreed)
{
    struct ParentWatch : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreeParentChanged (juce::ValueTree&) override { ++changes; }
    };

    auto tree = juce::ValueTree::fromXml ("<r><a><b><c x=\"1\"><d/></c></b></a><e/></r>");
    ASSERT_EQ (tree.getNumChildren(), 2);
    auto held = tree.getChild (0).getChild (0).getChild (0);
    ASSERT_TRUE (held.hasType ("c"));
    EXPECT_EQ (held.getParent().getParent().getParent(), tree);
    EXPECT_EQ (held.getChild (0).getParent(), held);
    EXPECT_EQ (tree.getChild (1).getParent(), tree);

    ParentWatch watch;
    held.addListener (&watch);
    tree = juce::ValueTree();
    EXPECT_GE (watch.changes, 1);
    EXPECT_FALSE (held.getParent().isValid());
    EXPECT_EQ (held.toXmlString (singleLine), "<c x=\"1\"><d/></c>");
    held.removeListener (&watch);
}
