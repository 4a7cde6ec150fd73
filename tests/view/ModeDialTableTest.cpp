/*
 * Checks the view's table of mode dials against the sources it has to agree with: the processor's
 * parameters, the slot descriptions of each mode and the registry of selectable modes. The
 * parameter id joins them, since rows are looked up by it, slots name it and the parameter tree
 * resolves it. Two helpers walk the filled slots, and the tests gather ids into sets to find rows
 * that are missing, doubled or not shown. A new mode parameter therefore changes the family list,
 * the row counts and perhaps the fixed row index here.
 */
#include "EditorFixture.h"

#include "processor/DialSlots.h"

#include <set>

namespace
{
    struct ModeDialTable : ::testing::Test
    {
        // Comes before the view because the view is built from its processor and has to be
        // destroyed first.
        editortest::ProcessorUnderTest fixture;
        BlendComponent view { fixture.processor };
    };

    // Dials that have no row in the mode table. They are left out when the mode parameters are
    // collected and added to the expected size of dialsByParam, so a new global dial must be
    // listed here or it counts as a missing row.
    const char* const kGlobalDialIds[] = { "fxLowCut", "heat", "fxHiCut", "dynamics", "dynRelease", "outputVolDb", "clipCeilingDb", "morph" };

    // The family a row belongs to: the longest id prefix that names one, else the vocoders'.
    juce::String familyOf (const juce::String& id)
    {
        // Prefixes overlap, so the longest match has to win: an id starting with "scrub" first
        // matches "sc" and is then moved to "scrub", as 5 > 2. The separate test for "vocoder" is
        // needed because that word has 7 letters and would otherwise beat every prefix by length.
        juce::String family = "vocoder";
        for (const char* prefix : { "drv", "lead", "dly", "rsn", "hlx", "acd", "vow", "crs", "bpf", "lph", "math", "sc", "fs",
                                    "am", "fm", "sg", "ps", "bi", "prob", "relay", "scrub", "stars", "gran", "ws" })
            if (id.startsWith (prefix) && (family == "vocoder" || juce::String (prefix).length() > family.length()))
                family = prefix;
        return family;
    }

    // A null paramId marks an empty slot. Such slots are skipped, so a visitor can use the id
    // without testing it.
    template <typename Visit>
    void forEachFilledSlot (BlendMode mode, MathOp op, Visit&& visit)
    {
        for (int slot = 0; slot < kNumDialSlots; ++slot)
        {
            const auto info = dialSlotInfoForMode (mode, op, slot);
            if (info.paramId != nullptr)
                visit (slot, info);
        }
    }

    // Pairs every mode with every math operation, not just the pairs in the registry, so a visitor
    // meets the same id many times. The bounds are the last enum values, and values added after
    // them are not reached until the bounds move.
    template <typename Visit>
    void forEachEngineSlot (Visit&& visit)
    {
        for (int mode = 1; mode <= (int) BlendMode::Loophole; ++mode)
            for (int op = 1; op <= (int) MathOp::SignMultiply; ++op)
                forEachFilledSlot ((BlendMode) mode, (MathOp) op, visit);
    }
}

TEST_F (ModeDialTable, RowsComeFamilyByFamilyInTheTablesOrder)
{
    ASSERT_EQ (view.modeDialTable.size(), (size_t) BlendComponent::kNumModeDials);
    std::vector<std::pair<juce::String, int>> families;
    for (const auto& row : view.modeDialTable)
    {
        const auto family = familyOf (row.paramId);
        // Counts runs of neighbouring rows. A family split over two places would appear twice in
        // the list and fail the comparison.
        if (families.empty() || families.back().first != family)
            families.push_back ({ family, 0 });
        ++families.back().second;
    }
    const std::vector<std::pair<juce::String, int>> expected {
        { "drv", 7 }, { "lead", 5 }, { "dly", 5 }, { "rsn", 5 }, { "hlx", 5 }, { "acd", 5 }, { "vow", 5 }, { "crs", 5 },
        { "bpf", 5 }, { "lph", 4 }, { "math", 7 }, { "vocoder", 5 }, { "sc", 4 }, { "fs", 4 }, { "am", 5 }, { "fm", 2 },
        { "sg", 3 }, { "ps", 3 }, { "bi", 3 }, { "prob", 4 }, { "relay", 5 }, { "scrub", 3 }, { "stars", 5 }, { "gran", 5 },
        { "ws", 3 },
    };
    EXPECT_EQ (families, expected);
    EXPECT_STREQ (view.modeDialTable.front().paramId, "drvAmount");
    // The eleven families before the vocoders take 7 + 8 * 5 + 4 + 7 = 58 rows, indices 0 to 57,
    // so index 58 is the first vocoder row.
    EXPECT_STREQ (view.modeDialTable[58].paramId, "resolution");
    EXPECT_STREQ (view.modeDialTable.back().paramId, "wsSmoothing");
}

// Every mode-family parameter has exactly one row, bound to it with its own range and default.
TEST_F (ModeDialTable, EveryRowIsItsParametersDial)
{
    std::set<juce::String> rowIds;
    for (const auto& row : view.modeDialTable)
    {
        SCOPED_TRACE (row.paramId);
        EXPECT_TRUE (rowIds.insert (row.paramId).second) << "twice";
        EXPECT_EQ (view.modeDialFor (row.paramId), &row);
        EXPECT_EQ (view.dialsByParam.at (row.paramId), row.dial);

        auto& p = *fixture.processor.apvts.getParameter (row.paramId);
        const auto range = p.getNormalisableRange();
        EXPECT_DOUBLE_EQ (row.dial->getMinimum(), range.start);
        EXPECT_DOUBLE_EQ (row.dial->getMaximum(), range.end);
        EXPECT_DOUBLE_EQ (row.dial->getInterval(), range.interval);
        // Equal ends and interval would not reveal a different skew, so a point 30 percent along
        // the travel is compared too, to within a thousandth of the span.
        EXPECT_NEAR (row.dial->proportionOfLengthToValue (0.3), range.convertFrom0to1 (0.3f), 1.0e-3 * (range.end - range.start));
        EXPECT_DOUBLE_EQ (row.dial->getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()));
        EXPECT_FLOAT_EQ ((float) row.dial->getValue(), p.convertFrom0to1 (p.getValue()));
        EXPECT_TRUE (row.dial->getProperties()["kvKnobArt"].isInt());
        EXPECT_TRUE ((bool) row.dial->getProperties()["kvKnobIsModeDial"]);

        // Moved from the host, the dial follows; moved by the user, the parameter does.
        p.setValueNotifyingHost (0.8f);
        EXPECT_FLOAT_EQ ((float) row.dial->getValue(), p.convertFrom0to1 (p.getValue()));
        // The synchronous notification updates the parameter before the next line reads it. Since
        // it stood at 0.8, a value below 0.5 proves that the dial moved it.
        row.dial->setValue (range.convertFrom0to1 (0.2f), juce::sendNotificationSync);
        EXPECT_LT (p.getValue(), 0.5f);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), (float) row.dial->getValue());
    }

    std::set<juce::String> modeFamilyIds;
    for (auto* hosted : fixture.processor.getParameters())
    {
        // The cast gives null for parameters that are not floats, which drops them from the
        // comparison.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (hosted);
        const bool perModulator = p != nullptr && (p->paramID.startsWith ("modRate") || p->paramID.startsWith ("smoothing")
                                                   || p->paramID.startsWith ("modDepth"));
        const bool global = p != nullptr && juce::StringArray (kGlobalDialIds, (int) std::size (kGlobalDialIds)).contains (p->paramID);
        if (p != nullptr && ! perModulator && ! global)
            modeFamilyIds.insert (p->paramID);
    }
    // Comparing whole sets catches both a parameter without a row and a row without a parameter.
    EXPECT_EQ (rowIds, modeFamilyIds);
    EXPECT_EQ (view.dialsByParam.size(), (size_t) BlendComponent::kNumModeDials + std::size (kGlobalDialIds));
}

TEST_F (ModeDialTable, LookupComparesIdsAsText)
{
    // The string keeps its characters in its own buffer, so a lookup that compared addresses with
    // the table's literals would fail here. An id without a row gives null, even if it belongs to
    // another dial.
    const juce::String copy ("hlxPitch");
    ASSERT_NE (view.modeDialFor (copy.toRawUTF8()), nullptr);
    EXPECT_STREQ (view.modeDialFor (copy.toRawUTF8())->paramId, "hlxPitch");
    EXPECT_EQ (view.modeDialFor ("heat"), nullptr);
    EXPECT_EQ (view.modeDialFor (""), nullptr);
}

// Every slot that names a parameter captions it as its row does, so a row's caption is the same
// whichever mode shows it.
TEST_F (ModeDialTable, CaptionsAreTheSlotsCaptions)
{
    forEachEngineSlot ([this] (int, const DialSlotInfo& info)
    {
        auto* row = view.modeDialFor (info.paramId);
        ASSERT_NE (row, nullptr) << info.paramId;
        EXPECT_EQ (row->label->getText(), info.label) << info.paramId;
    });
}

TEST_F (ModeDialTable, EightyThreeRowsServeTheMenusModesAndTwentyNineNone)
{
    // A set counts a parameter shared by several modes once, so 83 is a number of rows, not of
    // slots. With the 29 others it makes up the table's 112 rows.
    std::set<juce::String> shown;
    for (const auto& entry : kBlendModeRegistry)
        forEachFilledSlot (entry.mode, entry.mathOp, [&shown] (int, const DialSlotInfo& info) { shown.insert (info.paramId); });
    EXPECT_EQ (shown.size(), 83u);
    EXPECT_EQ (view.modeDialTable.size() - shown.size(), 29u);
}

TEST_F (ModeDialTable, CreamInksTheModeCaptionsAndDarkRestoresThem)
{
    // The order matters: theme 2 gives each label a colour of its own, and the change to theme 1
    // must remove it again, not just overwrite it.
    fixture.processor.themeIndex = 2;
    view.applyColourScheme();
    for (const auto& row : view.modeDialTable)
        EXPECT_EQ (row.label->findColour (juce::Label::textColourId), KV::kHardware.ink) << row.paramId;

    fixture.processor.themeIndex = 1;
    view.applyColourScheme();
    for (const auto& row : view.modeDialTable)
        EXPECT_FALSE (row.label->isColourSpecified (juce::Label::textColourId)) << row.paramId;
}
