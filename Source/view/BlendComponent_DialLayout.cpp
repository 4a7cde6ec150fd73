// Where the dials sit and the art properties through which the skinned styles draw them: the
// desktop places them on the design canvas where the faceplates print their sockets and captions;
// the phone puts each section's dials in one row of its panel.

#include "view/BlendComponent.h"

#include "view/DesignRect.h"
#include "view/DialProperties.h"

namespace
{
    namespace D = DesignCoordinates;

    struct KnobDial
    {
        juce::Slider BlendComponent::* dial;
        juce::Label BlendComponent::* caption;
        int knobArt; // the knob image variant
    };

    // The six large global dials, in the order of the design's global knobs.
    const KnobDial kKnobDials[] = {
        { &BlendComponent::lowCutDial, &BlendComponent::lowCutLabel, 1 },
        { &BlendComponent::tubeDial, &BlendComponent::tubeLabel, 0 },
        { &BlendComponent::highCutDial, &BlendComponent::highCutLabel, 2 },
        { &BlendComponent::dynamicsDial, &BlendComponent::dynamicsLabel, 0 },
        { &BlendComponent::releaseDial, &BlendComponent::releaseLabel, 0 },
        { &BlendComponent::mixDial, &BlendComponent::mixLabel, 0 },
    };
    static_assert (std::size (kKnobDials) == std::size (D::globalKnobs));

    struct SmallDial
    {
        juce::Slider BlendComponent::* dial;
        juce::Label BlendComponent::* caption;
        const D::SmallDial& place;
        const char* metallicArt;
    };

    const SmallDial kLevelDials[] = {
        { &BlendComponent::volDial, &BlendComponent::volLabel, D::volDial, "vol_png" },
        { &BlendComponent::clipDial, &BlendComponent::clipLabel, D::clipDial, "clip_png" },
    };

    constexpr int phoneCaptionHeight = 16, phoneTitleHeight = 18, phonePanelPad = 4, phoneMenuRowHeight = 30;

    using DialAndCaption = std::pair<juce::Slider*, juce::Label*>;

    // Equal cells across the panel below its header, each a square dial over its caption.
    void placeDialRow (juce::Rectangle<int> panel, const std::vector<DialAndCaption>& dials, int headerHeight = phoneTitleHeight)
    {
        if (dials.empty())
            return;
        auto row = panel.reduced (phonePanelPad).withTrimmedTop (headerHeight - phonePanelPad);
        const int cellWidth = row.getWidth() / (int) dials.size();
        for (const auto& [dial, caption] : dials)
        {
            auto cell = row.removeFromLeft (cellWidth);
            caption->setBounds (cell.removeFromBottom (phoneCaptionHeight));
            const int side = std::max (0, std::min (cell.getWidth(), cell.getHeight()));
            dial->setBounds (cell.withSizeKeepingCentre (side, side));
        }
    }
}

void BlendComponent::setDialArtProperties()
{
    for (auto& row : modeDialTable)
    {
        auto& properties = row.dial->getProperties();
        properties.set (KVDialProps::knobArt, 0);
        properties.set (KVDialProps::knobIsModeDial, true);
    }
    for (size_t i = 0; i < std::size (kKnobDials); ++i)
    {
        auto& properties = (this->*kKnobDials[i].dial).getProperties();
        properties.set (KVDialProps::knobArt, kKnobDials[i].knobArt);
        properties.set (KVDialProps::socketDx, (double) D::globalKnobs[i].socketDx);
        properties.set (KVDialProps::socketDy, (double) D::globalKnobs[i].socketDy);
    }
    for (const auto& level : kLevelDials)
    {
        auto& properties = (this->*level.dial).getProperties();
        properties.set (KVDialProps::compactKnobArt, true);
        properties.set (KVDialProps::metallicKnobArt, level.metallicArt);
        properties.set (KVDialProps::metallicKnobShare, (double) level.place.steelKnobShare);
    }
}

void BlendComponent::layoutDialsDesktop()
{
    const auto slots = currentModeDialSlots();
    for (int slot = 0; slot < kNumDialSlots; ++slot)
        if (auto* row = slots[(size_t) slot].dial)
        {
            const auto place = D::modeDial (slot);
            row->dial->getProperties().set (KVDialProps::paintPad, (double) D::knobPaintPad);
            row->dial->setBounds (toRect (place.bounds));
            row->label->setBounds (toRect (place.caption));
        }
    for (size_t i = 0; i < std::size (kKnobDials); ++i)
    {
        auto& dial = this->*kKnobDials[i].dial;
        dial.getProperties().set (KVDialProps::paintPad, (double) D::knobPaintPad);
        dial.setBounds (toRect (D::globalKnobs[i].bounds));
        (this->*kKnobDials[i].caption).setBounds (toRect (D::globalKnobs[i].caption));
    }
    for (const auto& level : kLevelDials)
    {
        (this->*level.dial).setBounds (toRect (level.place.bounds));
        (this->*level.caption).setBounds (toRect (level.place.caption));
    }
}

void BlendComponent::layoutDialsPhone()
{
    // The preset bar takes the phone's top bar: the mode menu heads the mode panel instead.
    layoutModeMenu (modeControlsArea.withHeight (phoneMenuRowHeight));
    std::vector<DialAndCaption> modeRow;
    for (const auto& slot : currentModeDialSlots())
        if (slot.dial != nullptr)
            modeRow.push_back ({ slot.dial->dial, slot.dial->label });
    placeDialRow (modeControlsArea, modeRow, phoneMenuRowHeight);
    placeDialRow (toneArea, { { &lowCutDial, &lowCutLabel }, { &tubeDial, &tubeLabel }, { &highCutDial, &highCutLabel } });
    placeDialRow (envelopeArea, { { &dynamicsDial, &dynamicsLabel }, { &releaseDial, &releaseLabel } });
    placeDialRow (dryWetArea, { { &mixDial, &mixLabel } });
    // Right of the two meters.
    placeDialRow (levelsArea.withTrimmedLeft (std::max (0, outputMeter.getRight() + phonePanelPad - levelsArea.getX())),
                  { { &volDial, &volLabel }, { &clipDial, &clipLabel } });
}
