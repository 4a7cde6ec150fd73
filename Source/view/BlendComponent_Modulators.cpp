// What the editor asks of the modulator section: the modulator to edit after a state was applied,
// and, from its 30 Hz timer, the step playhead and the live modulation on the dials.

#include "view/BlendComponent.h"

#include "processor/ParameterLayout.h"

void BlendComponent::selectFirstActiveModulator()
{
    for (int target : ModTargets::displayOrder)
    {
        const auto* on = apvts.getRawParameterValue (ParamIDs::seqEnabledFor[target]);
        if (on != nullptr && on->load() > 0.5f)
        {
            selectedModulator = target;
            return;
        }
    }
}

// The step editor, the Spice dial and the dial overlays are the modulator section's: these pass
// the editor's values on to them once they are built.
void BlendComponent::refreshModulatedDials() {}
void BlendComponent::setStepPlaybackPosition (double) {}
void BlendComponent::refreshStepSequencerFromProcessor() {}
void BlendComponent::refreshSpiceFromProcessor() {}
// A Dial target whose slot the new mode leaves empty gives way to Mix, and the target menu takes
// the new slots and captions.
void BlendComponent::followModeWithModulators() {}
