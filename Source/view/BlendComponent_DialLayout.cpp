// Where the desktop's dials sit, and the art properties through which the skinned styles draw
// them: the desktop places them on the design canvas where the faceplates print their sockets and
// captions, each row moved as its panels are.

#include "view/BlendComponent.h"

#include "view/DesignRect.h"
#include "view/DialProperties.h"

namespace
{
    namespace D = DesignCoordinates;

    // Pointers to members let one constant table serve every view: a row names a dial and its
    // caption, and this->* finds them in the instance being laid out.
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
    // Both loops below use one index for this table and D::globalKnobs, so a row added to only one
    // stops the build. Order is not checked: swapping two rows here would give each dial the
    // other's place and socket offset.
    static_assert (std::size (kKnobDials) == std::size (D::globalKnobs));

    struct SmallDial
    {
        juce::Slider BlendComponent::* dial;
        juce::Label BlendComponent::* caption;
        // A reference, so the row reads the design's own entry and holds no second set of numbers.
        const D::SmallDial& place;
        const char* metallicArt;
    };

    const SmallDial kLevelDials[] = {
        { &BlendComponent::volDial, &BlendComponent::volLabel, D::volDial, "vol_png" },
        { &BlendComponent::clipDial, &BlendComponent::clipLabel, D::clipDial, "clip_png" },
    };
}

// Only stores values in each dial's property set; no bounds change here, and the paint pad comes
// from layoutDialsDesktop.
void BlendComponent::setDialArtProperties()
{
    for (auto& row : modeDialTable)
    {
        auto& art = row.dial->getProperties();
        art.set (KVDialProps::knobArt, 0);
        art.set (KVDialProps::knobIsModeDial, true);
    }
    for (size_t i = 0; i < std::size (kKnobDials); ++i)
    {
        auto& art = (this->*kKnobDials[i].dial).getProperties();
        art.set (KVDialProps::knobArt, kKnobDials[i].knobArt);
        art.set (KVDialProps::socketDx, (double) D::globalKnobs[i].socketDx);
        art.set (KVDialProps::socketDy, (double) D::globalKnobs[i].socketDy);
    }
    for (const auto& level : kLevelDials)
    {
        auto& art = (this->*level.dial).getProperties();
        art.set (KVDialProps::compactKnobArt, true);
        art.set (KVDialProps::metallicKnobArt, level.metallicArt);
        art.set (KVDialProps::metallicKnobShare, (double) level.place.steelKnobShare);
    }
}

// Both points are offsets from the design canvas, not positions. With 100 spare pixels of width,
// layoutDesktop centres the column and both x offsets grow by 50; the y offsets differ once the
// rows close up.
void BlendComponent::layoutDialsDesktop (juce::Point<int> modeRow, juce::Point<int> toneRow)
{
    const auto slots = currentModeDialSlots();
    // The place belongs to the slot, not to the dial: if slot 1 is empty it is skipped, and slot 2
    // still takes D::modeDial (2).
    for (int slot = 0; slot < kNumDialSlots; ++slot)
        if (auto* row = slots[(size_t) slot].dial)
        {
            const auto place = D::modeDial (slot);
            // Stored before setBounds, which can call the dial's resized at once.
            row->dial->getProperties().set (KVDialProps::paintPad, (double) D::knobPaintPad);
            row->dial->setBounds (toRect (place.bounds, modeRow));
            row->label->setBounds (toRect (place.caption, modeRow));
        }
    // These two move with the mode row, as levelsArea does, and get no paint pad here.
    for (const auto& level : kLevelDials)
    {
        (this->*level.dial).setBounds (toRect (level.place.bounds, modeRow));
        (this->*level.caption).setBounds (toRect (level.place.caption, modeRow));
    }
    for (size_t i = 0; i < std::size (kKnobDials); ++i)
    {
        auto& dial = this->*kKnobDials[i].dial;
        dial.getProperties().set (KVDialProps::paintPad, (double) D::knobPaintPad);
        dial.setBounds (toRect (D::globalKnobs[i].bounds, toneRow));
        (this->*kKnobDials[i].caption).setBounds (toRect (D::globalKnobs[i].caption, toneRow));
    }
}
