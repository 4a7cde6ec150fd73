// The framework's JSON, number and XML readers as cmake/patches mends them, and the pool of names
// they share: every text, however hostile, ends in a value or a failed parse, never in an overflow,
// a read past its end or a hang.

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
    constexpr double infinity = std::numeric_limits<double>::infinity();

    juce::String repeated (const juce::String& piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }

    // Arrays and objects nested that deep, in turn, with a number at the bottom.
    juce::String nestedJson (int depth)
    {
        const int objects = depth / 2, arrays = depth - objects;
        return repeated ("[{\"a\": ", objects) + (arrays > objects ? "[1]" : "1") + repeated ("}]", objects);
    }

    juce::String nestedXml (int depth)
    {
        return repeated ("<a>", depth) + repeated ("</a>", depth);
    }

    // The one attribute "v" of a document's root element; "(no document)" when the parse fails.
    juce::String rootValue (const std::unique_ptr<juce::XmlElement>& xml)
    {
        return xml != nullptr ? xml->getStringAttribute ("v") : "(no document)";
    }

    juce::String rootValue (const juce::String& document)
    {
        return rootValue (juce::parseXML (document));
    }

    // The same, for a document read from a file that names a DTD beside it holding these declarations.
    juce::String rootValueWithDtd (const juce::String& declarations, const juce::String& rootElement)
    {
        const testfolders::ScratchFolder scratch;
        scratch.folder.createDirectory();
        scratch.folder.getChildFile ("entities.dtd").replaceWithText (declarations);
        const auto document = scratch.folder.getChildFile ("document.xml");
        document.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"entities.dtd\">\n" + rootElement);
        return rootValue (juce::parseXML (document));
    }
}

TEST (JsonReader, IntegersPast64BitsAreReadAsDoubles)
{
    const std::pair<const char*, juce::int64> integers[] {
        { "2147483647", 2147483647 },
        { "-9223372036854775807", -9223372036854775807LL },
        { "9223372036854775807", std::numeric_limits<juce::int64>::max() },
    };
    for (const auto& [text, expected] : integers)
    {
        const auto value = juce::JSON::parse (juce::String ("[") + text + "]")[0];
        EXPECT_FALSE (value.isDouble()) << text;
        EXPECT_EQ ((juce::int64) value, expected) << text;
    }

    const std::pair<juce::String, double> past64Bits[] {
        { "9223372036854775808", 9223372036854775808.0 },
        { "-12345678901234567890123", -1.2345678901234567890123e22 },
        { "1" + repeated ("0", 400), infinity },
    };
    for (const auto& [text, expected] : past64Bits)
    {
        const auto value = juce::JSON::parse ("[" + text + "]")[0];
        EXPECT_TRUE (value.isDouble()) << text;
        EXPECT_DOUBLE_EQ ((double) value, expected) << text;
    }
}

TEST (JsonReader, ExponentsPastADoublesRangeReadAsInfinityOrZero)
{
    const std::pair<const char*, double> rows[] {
        { "1e1234567890", infinity }, { "-1e99999999999999999999999", -infinity },
        { "1e-1234567890", 0.0 },     { "5e-9999999999", 0.0 },
        { "1.5e3", 1500.0 },          { "-2.5E-3", -0.0025 },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (juce::String ("[") + text + "]")[0], expected) << text;
}

TEST (JsonReader, AMinusWithoutDigitsIsASyntaxError)
{
    for (const auto* text : { "[-]", "[-x]", "[- ]", "{\"a\": -}", "[-" })
    {
        juce::var parsed;
        EXPECT_TRUE (juce::JSON::parse (text, parsed).failed()) << text;
    }
    EXPECT_EQ ((int) juce::JSON::parse ("[- 5]")[0], -5) << "white space after the minus stays allowed";
}

TEST (JsonReader, NestingPastTheLimitFailsTheParse)
{
    juce::var parsed;
    EXPECT_TRUE (juce::JSON::parse (nestedJson (128), parsed).wasOk());
    const auto tooDeep = juce::JSON::parse (nestedJson (129), parsed);
    EXPECT_TRUE (tooDeep.failed());
    EXPECT_TRUE (tooDeep.getErrorMessage().contains ("nested too deeply")) << tooDeep.getErrorMessage();
    EXPECT_TRUE (juce::JSON::parse (nestedJson (100000), parsed).failed()) << "and never runs the stack out";
}

TEST (JsonReader, ANameGivenAgainReplacesItsValueWhereItFirstStood)
{
    const auto parsed = juce::JSON::parse (R"({"a": 1, "b": {"a": 2, "a": 4}, "a": 3, "c": 5})");
    const auto& names = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ (names.size(), 3);
    EXPECT_EQ (names.getName (0).toString(), "a");
    EXPECT_EQ ((int) names.getValueAt (0), 3);
    EXPECT_EQ (names.getName (1).toString(), "b");
    EXPECT_EQ (parsed["b"].getDynamicObject()->getProperties().size(), 1) << "each object has names of its own";
    EXPECT_EQ ((int) parsed["b"]["a"], 4);
    EXPECT_EQ ((int) parsed["c"], 5);
}

TEST (JsonReader, AnObjectOfManyNamesKeepsEveryNameInItsOrder)
{
    // Descending, so that every name read sorts before all the ones before it.
    constexpr int count = 20000;
    juce::String text ("{");
    for (int i = count; --i >= 0;)
        text << "\"n" << juce::String (i).paddedLeft ('0', 5) << "\": " << i << (i > 0 ? ", " : "}");
    const auto parsed = juce::JSON::parse (text);
    const auto& names = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ (names.size(), count);
    for (int place = 0; place < count; place += 997)
    {
        const int i = count - 1 - place;
        EXPECT_EQ (names.getName (place).toString(), "n" + juce::String (i).paddedLeft ('0', 5));
        EXPECT_EQ ((int) names.getValueAt (place), i);
    }
}

// Every way of asking the pool for a text gives the one string it holds for that text, whatever
// order the texts came in; texts that differ only past a shared start stay apart.
TEST (StringPool, EqualTextsShareOneStringHoweverTheyAreAskedFor)
{
    juce::StringPool pool;
    juce::StringArray texts;
    for (int i = 300; --i >= 0;)
        texts.add ("name" + juce::String (i * 7919 % 300));
    for (const auto* text : { "n", "na", "nam", "name", "z" })
        texts.add (text);
    texts.add (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));

    std::map<juce::String, const char*> heldAt;
    for (const auto& text : texts)
        heldAt[text] = pool.getPooledString (text).getCharPointer().getAddress();
    for (const auto& text : texts)
    {
        const auto held = heldAt[text];
        const auto bytes = text.toStdString();
        EXPECT_EQ (pool.getPooledString (bytes.c_str()).getCharPointer().getAddress(), held) << text;
        EXPECT_EQ (pool.getPooledString (juce::StringRef (text)).getCharPointer().getAddress(), held) << text;
        const auto within = "<" + text + ">";
        EXPECT_EQ (pool.getPooledString (within.getCharPointer() + 1, within.getCharPointer().findTerminatingNull() - 1)
                       .getCharPointer().getAddress(), held) << text;
        EXPECT_EQ (pool.getPooledString (text), text);
    }
    std::set<const char*> distinct;
    for (const auto& [text, address] : heldAt)
        distinct.insert (address);
    EXPECT_EQ (distinct.size(), heldAt.size());
    EXPECT_TRUE (pool.getPooledString ("").isEmpty());
}

// A collection lets go of the texts nobody else holds and keeps the rest shared.
TEST (StringPool, CollectingKeepsOnlyTextsStillHeldElsewhere)
{
    juce::StringPool pool;
    const auto kept = pool.getPooledString ("kept");
    for (int i = 0; i < 1000; ++i)
        pool.getPooledString ("gone" + juce::String (i));
    pool.garbageCollect();
    EXPECT_EQ (pool.getPooledString ("kept").getCharPointer().getAddress(), kept.getCharPointer().getAddress());
    EXPECT_EQ (kept.getReferenceCount(), 2) << "held here and by the pool, nothing else";
}

TEST (NumberReader, LongExponentsReadAsInfinityOrZero)
{
    const std::pair<juce::String, double> rows[] {
        { "1e1234567890", infinity },
        { "-1e1234567890", -infinity },
        { "1e-1234567890", 0.0 },
        { "1e99999999999999999999999999999", infinity },
        { "1" + repeated ("0", 1100), infinity },
        { "1" + repeated ("0", 400) + "e-390", 1.0e10 },
        { "123456789012345678901234567890", 1.2345678901234568e29 },
        { "1e308", 1.0e308 },
        { "-1e-300", -1.0e-300 },
        { "0.5", 0.5 },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_DOUBLE_EQ (text.getDoubleValue(), expected) << text;
}

TEST (XmlReader, ACharacterReferenceCutOffByTheEndOfTheTextFailsTheParse)
{
    for (const auto* text : { "<B>&#x", "<B>&#x4", "<B v=\"&#x", "<B>&#12" })
        EXPECT_EQ (juce::parseXML (text), nullptr) << text;
    EXPECT_EQ (juce::parseXML ("<B>&#x41;&#66;</B>")->getAllSubText(), "AB");
}

TEST (XmlReader, AProcessingInstructionBeforeTextIsSkipped)
{
    const auto xml = juce::parseXML ("<a><?x?>y<?z a?> <b/></a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText(), "y ");
    EXPECT_NE (xml->getChildByName ("b"), nullptr);
    EXPECT_EQ (juce::parseXML ("<a>y<?x"), nullptr) << "one that never ends fails the parse";
}

TEST (XmlReader, NestingPastTheLimitFailsTheParse)
{
    EXPECT_NE (juce::parseXML (nestedXml (128)), nullptr);
    EXPECT_EQ (juce::parseXML (nestedXml (129)), nullptr);
    EXPECT_EQ (juce::parseXML (nestedXml (60000)), nullptr) << "and never runs the stack out";
}

// No document the program reads declares entities, and those declared inside a document made a few
// hundred kilobytes of host state cost tens of seconds and gigabytes: a document type declaration
// with an internal subset fails the parse, whatever it declares. One without stays readable.
TEST (XmlReader, ADocumentTypeDeclarationWithAnInternalSubsetFailsTheParse)
{
    const std::pair<juce::String, juce::String> rows[] {
        { "<!DOCTYPE r [<!ENTITY a \"x\">]><r v=\"&a;\"/>", "(no document)" },
        { "<?xml version=\"1.0\"?>\n<!DOCTYPE r [ ]>\n<r v=\"1\"/>", "(no document)" },
        { "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY % p \"a\"> %p;]><r v=\"1\"/>", "(no document)" },
        { "<!DOCTYPE r [<!ENTITY a \"x\">]", "(no document)" },
        { "<!DOCTYPE r><r v=\"1\"/>", "1" },
        { "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"a[b].dtd\">\n<r v=\"&amp;\"/>", "&" },
        { "<!DOCTYPE r PUBLIC \"-//x//y>[\" 'r.dtd'><r v=\"1\"/>", "1" },
        { "<!DOCTYPE r SYSTEM \"r.dtd\"", "(no document)" },
    };
    for (const auto& [document, value] : rows)
        EXPECT_EQ (rootValue (document), value) << document;

    juce::XmlDocument refused ("<!DOCTYPE r [<!ENTITY a \"x\">]><r/>");
    EXPECT_EQ (refused.getDocumentElement(), nullptr);
    EXPECT_TRUE (refused.getLastParseError().contains ("internal subset")) << refused.getLastParseError();
}

// An attribute's value of many pieces (text and references) reads whole, in order.
TEST (XmlReader, AnAttributeOfTextAndReferencesReadsWhole)
{
    const std::pair<juce::String, juce::String> rows[] {
        { "<r v=\"a&amp;b&lt;&#x41;c&#66;\"/>", "a&b<AcB" },
        { "<r v='&quot;x&apos;'/>", "\"x'" },
        { "<r v=\"" + repeated ("x&amp;", 100000) + "\"/>", repeated ("x&", 100000) },
        { "<r v=\"x&amp;", "(no document)" },
    };
    for (const auto& [document, value] : rows)
        EXPECT_EQ (rootValue (document), value) << document.substring (0, 80);
}

// Entities of a DTD beside a document read from a file (none can be declared inside a document):
// references inside an entity's text are read in order, once each; the first declaration of a name
// counts, parameter entities included; entities that refer to themselves, or expand beyond any
// document's size (also through many references to one that is not declared, or to a parameter
// entity), fail the parse. A name as long as any may be (64 characters) is found.
TEST (XmlReader, EntitiesOfADtdBesideTheDocumentExpandInOrderAndWithinLimits)
{
    juce::String laughs = "<!ENTITY e0 \"0123456789\">";
    for (int level = 1; level <= 9; ++level)
        laughs << " <!ENTITY e" << level << " \"" << repeated ("&e" + juce::String (level - 1) + ";", 10) << "\">";
    const auto parameterOfTenThousand = "<!ENTITY % p \"" + repeated ("a", 10000) + "\"> <!ENTITY a \"ok\">";

    struct Row
    {
        juce::String declarations, rootElement, value;
    };
    const Row rows[] {
        { "<!ENTITY b \"bb\"> <!ENTITY a \"x&b;y&b;z\">", "<r v=\"&a;\"/>", "xbbybbz" },
        { "<!ENTITY a \"xy;&\">", "<r v=\"&a;\"/>", "(no document)" },
        { "<!ENTITY a \"&a;\">", "<r v=\"&a;\"/>", "(no document)" },
        { "<!ENTITY a \"&b;\"> <!ENTITY b \"&a;\">", "<r v=\"&a;\"/>", "(no document)" },
        { "<!ENTITY a \"<x>&a;</x>\">", "<r>&a;</r>", "(no document)" },
        { laughs, "<r v=\"&e9;\"/>", "(no document)" },
        { laughs, "<r v=\"&e4;\"/>", repeated ("0123456789", 10000) },
        { laughs.replace ("ENTITY e0", "ENTITY x0"), "<r v=\"&e9;\"/>", "(no document)" },
        { "<!ENTITY a \"1\"> <!ENTITY a \"2\">", "<r v=\"&a;\"/>", "1" },
        { "<!ENTITY % p \"<!ENTITY a 'pp'>\"> %p;", "<r v=\"&a;\"/>", "pp" },
        { parameterOfTenThousand + repeated (" %p;", 104), "<r v=\"&a;\"/>", "ok" },
        { parameterOfTenThousand + repeated (" %p;", 105), "<r v=\"&a;\"/>", "(no document)" },
        { "<!ENTITY " + repeated ("n", 64) + " \"long\">", "<r v=\"&" + repeated ("n", 64) + ";\"/>", "long" },
    };
    for (const auto& [declarations, rootElement, value] : rows)
        EXPECT_EQ (rootValueWithDtd (declarations, rootElement), value) << declarations.substring (0, 80);
}
