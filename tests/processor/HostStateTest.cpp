/*
 * Runs the processor's save and restore of host state from both ends: what a saved block contains,
 * and what a restored block changes. Most tests set values away from what the restore should
 * leave, pass a block in through the helpers here, then compare parameters, steps and preferences
 * with the expected result. The fixture's shared notice count and the processor's stateRestored
 * flag tell an accepted state from a refused one, so a test that expects a refusal must not
 * restore anything successfully first. The last tests cover restores on another thread and the
 * standalone wrapper, which neither saves nor restores.
 */
#include "StateFixture.h"
#include "CpuTime.h"

#include <thread>

using statetest::StateFixture;

namespace
{
    struct HostState : StateFixture
    {
        juce::MemoryBlock save()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        void restore (const juce::MemoryBlock& block)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        // Takes the road a real state takes: the text is parsed, then framed by the framework's
        // own binary header. A failed ASSERT here leaves only this helper, so the calling test
        // carries on with nothing restored.
        void restoreXml (const juce::String& xmlText)
        {
            const auto xml = juce::parseXML (xmlText);
            ASSERT_NE (xml, nullptr);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            restore (block);
        }

        // Hands each block to the processor: none may change anything or tell anyone.
        void expectEachIsRefused (const std::vector<juce::MemoryBlock>& blocks)
        {
            // Taken once, before the first block, so a change made by one block also shows at all
            // the later ones; the first index reported is the one to look at.
            const auto before = snapshot();
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                processor.setStateInformation (blocks[i].getData(), (int) blocks[i].getSize());
                EXPECT_EQ (snapshot(), before) << "block " << i;
            }
            // The flag and the count are read only after the last block, so both must still be
            // untouched when this helper is called.
            EXPECT_FALSE (processor.stateRestored);
            EXPECT_EQ (notices, 0);
        }

        // Pumps the message loop until the state notice arrived, or gives up after a generous while.
        void pumpUntilNoticed()
        {
            // At most 200 turns of 5 ms, about one second in all; a notice ends the wait after the
            // turn that delivered it.
            for (int i = 0; i < 200 && notices == 0; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    };
}

TEST_F (HostState, RandomLegalValuesSurviveARoundTrip)
{
    // The fixed seed gives the same five rounds on every run, so a failure can be repeated.
    juce::Random random (0x5eed);
    for (int round = 0; round < 5; ++round)
    {
        randomise (random);
        // These draws stay inside what a restore leaves alone: theme 0 to 3, spice 0 to 100, tempo
        // from 20 to just under 300, channels 0 to 2. A wider draw would be clamped and fail the
        // comparison.
        processor.themeIndex = random.nextInt (4);
        processor.spice = (float) random.nextInt (101);
        processor.standaloneBpm = 20.0 + random.nextDouble() * 280.0;
        processor.inputChannels = random.nextInt (3);
        const auto before = snapshot();
        const auto block = save();

        // A new processor each round, so a value that the block failed to carry cannot match by
        // being left over from an earlier round.
        KorvaneAudioProcessor other;
        int otherNotices = 0;
        other.onStateApplied = [&otherNotices] { ++otherNotices; };
        other.setStateInformation (block.getData(), (int) block.getSize());
        const auto after = statetest::snapshotOf (other);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ (before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_FLOAT_EQ (after[i], before[i]) << "round " << round << " value " << i;
        EXPECT_TRUE (other.stateRestored);
        // The message loop is not pumped here, so on this thread the notice has to arrive before
        // setStateInformation returns.
        EXPECT_EQ (otherNotices, 1);
    }
}

TEST_F (HostState, SavedTreeHoldsParametersThenStepsPreferencesAndModeName)
{
    setMode ("Distorted Vocoder");
    processor.setStepValue (1, 3, 0.25f);
    processor.setStepValue (0, 15, -0.5f);
    processor.themeIndex = 2;
    const auto block = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Brimvale"));

    const int numChildren = xml->getNumChildElements();
    // Three extra sections follow the parameters, in a fixed order: steps, preferences, mode name.
    // The checks below find them by counting back from the end.
    ASSERT_EQ (numChildren, (int) processor.getParameters().size() + 3);
    for (int i = 0; i < numChildren - 3; ++i)
        EXPECT_TRUE (xml->getChildElement (i)->hasTagName ("PARAM")) << i;

    const auto* steps = xml->getChildElement (numChildren - 3);
    ASSERT_TRUE (steps->hasTagName ("StepSequencer"));
    // 12 targets of 16 steps each give 192 attributes.
    EXPECT_EQ (steps->getNumAttributes(), 192);
    // The Tube modulator is target 1 in step names, though its parameter ids end in "2".
    EXPECT_DOUBLE_EQ (steps->getDoubleAttribute ("m1s3"), 0.25);
    // Target 0 has no "m" prefix: its steps are plain "s0" to "s15", while target 11 ends at
    // "m11s15".
    EXPECT_DOUBLE_EQ (steps->getDoubleAttribute ("s15"), -0.5);
    EXPECT_TRUE (steps->hasAttribute ("m11s15"));

    const auto* prefs = xml->getChildElement (numChildren - 2);
    ASSERT_TRUE (prefs->hasTagName ("UIPrefs"));
    EXPECT_EQ (prefs->getIntAttribute ("theme"), 2);
    EXPECT_EQ (xml->getChildElement (numChildren - 1)->getStringAttribute ("name"), "Distorted Vocoder");
}

TEST_F (HostState, LegacyStateIsUpgraded)
{
    // Sync off and a rate of 3 differ from the 1 and 0.5 checked below, so those can only have
    // come from the restore.
    for (int t = 0; t < ParamIDs::kNumModulators; ++t)
    {
        set (ParamIDs::modSyncFor[t], 0.0f);
        set (ParamIDs::modRateFor[t], 3.0f);
    }
    // These three values are absent from the old state, and are set so that a reset of them would
    // show.
    processor.setStepValue (4, 2, 0.75f);
    processor.themeIndex = 1;
    set (ParamIDs::dynamics, -40.0f);

    // An older layout: another root name, "warmth" for "heat", no Sync or Rate, no steps or
    // preferences, and a mode index that the saved mode name overrules.
    restoreXml (R"(<OldBrimvale>
                     <PARAM id="warmth" value="42"/>
                     <PARAM id="mode" value="3"/>
                     <PARAM id="morph" value="55"/>
                     <ModeName name="Delay"/>
                   </OldBrimvale>)");

    EXPECT_FLOAT_EQ (plain (ParamIDs::heat), 42.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::morph), 55.0f);
    // The name "Delay" stands at index 7 and beats the saved index 3.
    EXPECT_FLOAT_EQ (plain (ParamIDs::mode), 7.0f);
    for (int t = 0; t < ParamIDs::kNumModulators; ++t)
    {
        // Sync and Rate are the exception to the rule that missing entries keep their value: a
        // state without them sets every modulator to synced at rate 0.5.
        EXPECT_FLOAT_EQ (plain (ParamIDs::modSyncFor[t]), 1.0f) << t;
        EXPECT_FLOAT_EQ (plain (ParamIDs::modRateFor[t]), 0.5f) << t;
    }
    // What the state does not mention keeps its value.
    EXPECT_FLOAT_EQ (plain (ParamIDs::dynamics), -40.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (4, 2), 0.75f);
    EXPECT_EQ (processor.themeIndex.load(), 1);
    EXPECT_EQ (notices, 1);

    // The restored tree keeps the parameter tree's own type and none of the extra sections.
    const auto block = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Brimvale"));
    EXPECT_FALSE (processor.apvts.state.getChildWithName ("ModeName").isValid());
}

TEST_F (HostState, SavedModeNameWinsOnlyWhenItNamesAMode)
{
    // A name that matches a mode overrules the index: 3 with "Delay" gives 7, and 40 with "Cloud"
    // gives 27. Otherwise the saved index stands, as with an unknown name, an empty one or an
    // "Unused" entry. The match is case-sensitive, so "delay" leaves 9 in place.
    struct Case { int savedIndex; const char* savedName; float expected; };
    for (const auto& c : { Case { 3, "Delay", 7 }, Case { 5, "Unused 40", 5 }, Case { 5, "Retired Mode", 5 },
                           Case { 5, "", 5 }, Case { 40, "Cloud", 27 }, Case { 40, "Unused 41", 40 },
                           Case { 9, "delay", 9 } })
    {
        restoreXml ("<Brimvale><PARAM id=\"mode\" value=\"" + juce::String (c.savedIndex) + "\"/>"
                    "<ModeName name=\"" + juce::String (c.savedName) + "\"/></Brimvale>");
        EXPECT_FLOAT_EQ (plain (ParamIDs::mode), c.expected) << c.savedName;
    }
}

TEST_F (HostState, PreferencesAreClampedExceptTheTheme)
{
    // The first two rows go past each end: spice 150 becomes 100 and -3 becomes 0, tempo 5 becomes
    // 20 and 999 becomes 300, channels 7 become 2 and -2 become 0, while theme 9 and -1 pass
    // through. The last row has the section but no attributes, which gives 3, 50, 120 and 1 rather
    // than the values left by the row before. A state with no preferences section at all keeps the
    // theme, as LegacyStateIsUpgraded checks.
    struct Case { const char* prefs; int theme; float spice; double bpm; int channels; };
    for (const auto& c : { Case { R"(theme="9" spice="150" bpm="5" inputChannels="7")", 9, 100, 20, 2 },
                           Case { R"(theme="-1" spice="-3" bpm="999" inputChannels="-2")", -1, 0, 300, 0 },
                           Case { "", 3, 50, 120, 1 } })
    {
        restoreXml ("<Brimvale><UIPrefs " + juce::String (c.prefs) + "/></Brimvale>");
        EXPECT_EQ (processor.themeIndex.load(), c.theme) << c.prefs;
        EXPECT_FLOAT_EQ (processor.spice.load(), c.spice) << c.prefs;
        EXPECT_DOUBLE_EQ (processor.standaloneBpm.load(), c.bpm) << c.prefs;
        EXPECT_EQ (processor.inputChannels, c.channels) << c.prefs;
    }
}

TEST_F (HostState, NonFiniteValuesNeverReachParametersStepsOrPreferences)
{
    // Each of these values must survive, so they are set to something recognisable before the
    // restore.
    set (ParamIDs::morph, 33.0f);
    set (ParamIDs::heat, 12.0f);
    set (ParamIDs::fxLowCut, 150.0f);
    set (ParamIDs::dynRelease, 120.0f);
    // Read back instead of assuming 150, since the value went through the parameter's curved 0 to
    // 1 range and may return slightly rounded.
    const float lowCut = plain (ParamIDs::fxLowCut);
    processor.spice = 25.0f;
    processor.standaloneBpm = 90.0;
    processor.themeIndex = 2;
    restoreXml (R"(<Brimvale>
                     <PARAM id="morph" value="nan"/>
                     <PARAM id="heat" value="inf"/>
                     <PARAM id="dynamics" value="-40"/>
                     <PARAM id="fxLowCut" value="1e1234567890"/>
                     <PARAM id="dynRelease" value="200"/>
                     <PARAM id="dynRelease" value="nan"/>
                     <StepSequencer s0="nan" s1="5" s2="-inf" s3="-0.5" m2s0="1e999" m2s1="-1e1234567890"/>
                     <UIPrefs theme="nan" spice="nan" bpm="1e99999999999" inputChannels="2"/>
                   </Brimvale>)");

    EXPECT_FLOAT_EQ (plain (ParamIDs::morph), 33.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::heat), 12.0f);
    // A sound entry between broken ones is still applied; one bad number does not reject the
    // state.
    EXPECT_FLOAT_EQ (plain (ParamIDs::dynamics), -40.0f);
    // Steps that are not finite end at 0, including "1e999", which overflows to infinity. The
    // finite 5 is clamped to 1 and -0.5 is taken as it is.
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 1), 1.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 2), 0.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 3), -0.5f);
    EXPECT_FLOAT_EQ (processor.getStepValue (2, 0), 0.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (2, 1), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::fxLowCut), lowCut);
    // The first entry's 200 does not survive: the later "nan" brings back the 120 from before the
    // restore.
    EXPECT_FLOAT_EQ (plain (ParamIDs::dynRelease), 120.0f) << "an entry given again is read again, and mended too";
    // A preference that is not finite keeps its current value, unlike a missing attribute, which
    // takes the default. The valid inputChannels beside them is still applied.
    EXPECT_EQ (processor.themeIndex.load(), 2);
    EXPECT_FLOAT_EQ (processor.spice.load(), 25.0f);
    EXPECT_DOUBLE_EQ (processor.standaloneBpm.load(), 90.0);
    EXPECT_EQ (processor.inputChannels, 2);
    // A last sweep over every parameter, to catch a bad number that ended up somewhere other than
    // in the entries checked above.
    for (auto* p : processor.getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue()));
}

TEST_F (HostState, GarbageAndTruncatedBlocksChangeNothing)
{
    juce::Random random (7);
    randomise (random);
    const auto good = save();

    std::vector<juce::MemoryBlock> blocks;
    // An empty block, the smallest thing a host could hand over.
    blocks.emplace_back();
    juce::MemoryBlock noise (300);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    blocks.push_back (noise);
    // The cuts fall inside the 8-byte header, one byte into the text, at a third and at half of
    // the state, and 40 bytes before its end, where the root's closing tag is already lost.
    for (size_t cut : { (size_t) 4, (size_t) 9, good.getSize() / 3, good.getSize() / 2, good.getSize() - 40 })
        blocks.emplace_back (good.getData(), cut);
    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), notXml);
    // Drops the first three characters after the 8-byte header, so the text no longer starts as
    // XML and is shorter than the header says.
    notXml.removeSection (8, 3);
    blocks.push_back (notXml);
    expectEachIsRefused (blocks);
}

// States that are no XML the framework reads (broken UTF-8, which its strings would read past the
// end of; elements nested past its limit, even behind a comment full of closing tags; a character
// reference cut off by the end; a document type declaration with declarations inside), states that
// give a property twice, states of someone else, and a state whose block ends before the length it
// declares: each is refused whole, at once.
TEST_F (HostState, StatesTheReaderCannotTakeAndForeignStatesChangeNothing)
{
    juce::Random random (11);
    // Random values first, so that a refusal that fell back to the defaults would show up as a
    // change.
    randomise (random);
    const auto good = save();

    // Held as raw bytes, because a lone "\xd1" opens a two-byte UTF-8 character that never ends.
    // The foreign roots at the end are refused for lack of anything known inside: a differently
    // named root holding known parameters is accepted, as LegacyStateIsUpgraded shows.
    const std::string unusable[] = {
        "<a>\xd1",
        "<Brimvale><PARAM id=\"morph\" value=\"5\"/>\xd1\x80\xd1</Brimvale>",
        ("<Brimvale><!--" + juce::String::repeatedString ("</", 200) + "-->" + juce::String::repeatedString ("<a>", 200)
            + juce::String::repeatedString ("</a>", 200) + "</Brimvale>").toStdString(),
        "<Brimvale><PARAM id=\"morph\" value=\"5\"/>&#x",
        "<Brimvale><PARAM id=\"morph\" value=\"1\" value=\"50\"/></Brimvale>", // read first, written last
        "<Brimvale a=\"1\" a=\"2\"><PARAM id=\"morph\" value=\"5\"/></Brimvale>",
        "<!DOCTYPE Brimvale [<!ENTITY v \"5\">]><Brimvale><PARAM id=\"morph\" value=\"&v;\"/></Brimvale>",
        "<x/>",
        "<a><?x?>y</a>",
        "<x><PARAM id=\"noSuchParameter\" value=\"1\"/></x>",
    };
    std::vector<juce::MemoryBlock> blocks;
    for (const auto& text : unusable)
        blocks.push_back (statetest::stateBlock (text));
    // A whole state, in a block that ends before the length its header declares.
    auto truncated = statetest::stateBlock (std::string (static_cast<const char*> (good.getData()) + 8, good.getSize() - 9));
    // The text is the good state without its 8-byte header and its closing zero byte, hence the
    // size less 9, and is framed anew. The header's second 32-bit word is the length; raised by
    // 100, it claims more bytes than the block has.
    reinterpret_cast<juce::uint32*> (truncated.getData())[1] += 100;
    blocks.push_back (truncated);
    expectEachIsRefused (blocks);

    // The same framing around a sound state of ours restores it, processing instructions and all.
    const auto sound = statetest::stateBlock ("<Brimvale><PARAM id=\"morph\" value=\"1e2\"/><?x?>y</Brimvale>");
    processor.setStateInformation (sound.getData(), (int) sound.getSize());
    // "1e2" is read in exponent form as 100, and the processing instruction and the stray text
    // after it do no harm.
    EXPECT_FLOAT_EQ (plain (ParamIDs::morph), 100.0f);
    EXPECT_TRUE (processor.stateRestored);
}

// A value past its parameter's range (even past a float's) is brought to the range's end.
TEST_F (HostState, NumbersPastTheRangeAreClamped)
{
    // 1e300 is far beyond a float, whose largest value is about 3.4e38, but it is finite as a
    // double and so counts as a number to clamp. "1e999" is infinite even as a double and is
    // treated as no number at all.
    restoreXml (R"(<Brimvale><PARAM id="morph" value="1e300"/><PARAM id="dynamics" value="-99999999999999999999"/>
                   <StepSequencer s0="1e300" s1="-1e300"/></Brimvale>)");
    EXPECT_FLOAT_EQ (plain (ParamIDs::morph), 100.0f);
    EXPECT_FLOAT_EQ (plain (ParamIDs::dynamics), -100.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 1), -1.0f);
}

// Large states of odd or foreign shapes, up to the megabyte a host state may be: each restores,
// saves, and what it saves restores to the same sound. Neither the restore nor the save takes a
// second: their costs grew with the square of the size (seconds to restore, minutes to save).
TEST_F (HostState, LargeOddStatesRestoreAndSaveInLinearTimeAndSaveWhatTheyRestored)
{
    const auto repeated = juce::String::repeatedString;
    // Replaces "#" with a running index, which keeps the names distinct: a state that gives an
    // attribute twice is refused, so plain repetition would not do for attributes.
    const auto numbered = [] (const juce::String& piece, int count)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << piece.replace ("#", juce::String (i));
        return text.toString();
    };
    // The one known parameter that each shape carries. It makes the state count as ours, and where
    // it comes last it shows that the restore got past all the foreign content.
    const juce::String morph ("<PARAM id=\"morph\" value=\"37\"/>");
    const std::pair<const char*, juce::String> states[] {
        { "a root of 90,000 foreign attributes", "<Brimvale" + numbered (" a#=\"\"", 90000) + ">" + morph + "</Brimvale>" },
        { "a foreign child of 90,000 attributes", "<Brimvale><x" + numbered (" a#=\"\"", 90000) + "/>" + morph + "</Brimvale>" },
        { "200,000 foreign children", "<Brimvale>" + repeated ("<x/>", 200000) + morph + "</Brimvale>" },
        { "our sections among foreign children", "<Brimvale><StepSequencer s0=\"0.5\"/><UIPrefs theme=\"2\"/>"
                                                     + repeated ("<x/><StepSequencer/>", 45000) + morph + "</Brimvale>" },
        { "30,000 entries of one parameter", "<Brimvale>" + repeated (morph, 30000) + "</Brimvale>" },
        { "30,000 entries of unknown parameters", "<Brimvale>" + numbered ("<PARAM id=\"x#\" value=\"1\"/>", 30000) + morph + "</Brimvale>" },
        { "a long foreign value", "<Brimvale v=\"" + repeated ("x", 900000) + "\">" + morph + "</Brimvale>" },
        { "a foreign blob", "<Brimvale base64:b=\"600000." + repeated ("A", 800000) + "\">" + morph + "</Brimvale>" },
        // Saved, escaped as "&#10;" and "&#233;", these grow past what a restore takes.
        { "a foreign value of line breaks", "<Brimvale v=\"" + repeated ("\n", 900000) + "\">" + morph + "</Brimvale>" },
        { "a foreign child of accented letters", "<Brimvale>" + morph + "<x v=\"" + repeated (juce::CharPointer_UTF8 ("\xc3\xa9"), 450000)
                                                     + "\"/></Brimvale>" },
    };
    // One second, scaled by a factor for builds that run slower.
    const double secondsAllowed = 1.0 * cputime::buildSlowdown;
    KorvaneAudioProcessor again;
    for (const auto& [shape, text] : states)
    {
        // The limit is 1,048,576 bytes. A shape above it would test the size check instead of the
        // cost of restoring.
        ASSERT_LE (text.getNumBytesAsUTF8(), (size_t) 1 << 20) << shape;
        const auto block = statetest::stateBlock (text.toStdString());
        // Cleared each round, or the success of an earlier shape would hide a refusal of this one.
        processor.stateRestored = false;
        // Only the call itself is timed; building the text and the block stays outside.
        const double restoreSeconds = cputime::secondsOf ([&] { restore (block); });
        ASSERT_TRUE (processor.stateRestored) << shape;
        EXPECT_FLOAT_EQ (plain (ParamIDs::morph), 37.0f) << shape;

        juce::MemoryBlock saved;
        const double saveSeconds = cputime::secondsOf ([&] { processor.getStateInformation (saved); });
        again.stateRestored = false;
        // What was saved must itself be small enough to restore. 900,000 line breaks written as
        // "&#10;" would take 4,500,000 bytes, and 450,000 accented letters as "&#233;" 2,700,000,
        // both past the limit.
        again.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (again.stateRestored) << shape;
        EXPECT_EQ (statetest::snapshotOf (again), snapshot()) << shape;
        EXPECT_LT (restoreSeconds, secondsAllowed) << shape;
        EXPECT_LT (saveSeconds, secondsAllowed) << shape;
    }
    // Only the fourth shape sets these. They show that its first StepSequencer counts, not the
    // 45,000 empty ones after it, and that later shapes without such sections leave both values
    // alone.
    EXPECT_FLOAT_EQ (processor.getStepValue (0, 0), 0.5f);
    EXPECT_EQ (processor.themeIndex.load(), 2);
}

TEST_F (HostState, NoticeFromAnotherThreadArrivesOnTheMessageThread)
{
    bool onMessageThread = false;
    // Replaces the fixture's callback, so it has to count the notice itself.
    processor.onStateApplied = [&]
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++notices;
    };
    const auto block = save();
    std::thread hostThread ([&] { restore (block); });
    hostThread.join();
    // The restore has finished, but its notice waits in the message queue, because nothing has run
    // the loop on this thread yet.
    EXPECT_EQ (notices, 0);
    pumpUntilNoticed();
    EXPECT_EQ (notices, 1);
    EXPECT_TRUE (onMessageThread);
}

TEST_F (HostState, NoticePostedForAProcessorThatIsGoneIsDropped)
{
    auto doomed = std::make_unique<KorvaneAudioProcessor>();
    doomed->onStateApplied = [this] { ++notices; };
    juce::MemoryBlock block;
    doomed->getStateInformation (block);
    std::thread hostThread ([&] { doomed->setStateInformation (block.getData(), (int) block.getSize()); });
    hostThread.join();
    // Destroyed while its notice is still queued; the loop runs only afterwards. The callback
    // counts into the fixture, which is still alive, so a late call would show as a count.
    doomed.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (notices, 0);
}

TEST (HostStateStandalone, KeepsNoHostState)
{
    // Declared first, so it is still in place when both processors are destroyed.
    statetest::ScopedConfigHome configHome;
    // The framework reads this type while a processor is being constructed, so it must be set just
    // before. It is put back right after, or the second processor below would be standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    KorvaneAudioProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    juce::MemoryBlock block;
    standalone.getStateInformation (block);
    EXPECT_EQ (block.getSize(), 0u);

    // An ordinary processor supplies a state that is not empty, so the refusal below comes from
    // the standalone type and not from a bad block.
    KorvaneAudioProcessor plugin;
    plugin.getStateInformation (block);
    standalone.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (standalone.stateRestored);
}
