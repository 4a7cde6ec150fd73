// The 112 mode dials: one per parameter of a mode family, each bound to its parameter and captioned
// as the mode dial slots caption it. The selected mode shows at most five of them in its slots.

#include "view/BlendComponent.h"

#include "processor/DialSlots.h"
#include "processor/ParameterLayout.h"
#include "processor/ParameterText.h"

#include <cstring>

namespace
{
    namespace P = ParamIDs;

    // The rows of the mode dial table, grouped by family. The loophole, side-chain, frequency
    // splice, AM, FM, bin interleave and probabilistic rows belong to modes that no menu entry
    // selects: they stay bound to their parameters, unseen.
    constexpr const char* kModeDialRows[BlendComponent::kNumModeDials] = {
        P::drvAmount, P::drvCrush, P::drvTone, P::drvBias, P::drvSymmetry, P::drvBuzz, P::drvBite,
        P::leadDrive, P::leadTone, P::leadComp, P::leadVib, P::leadSpace,
        P::dlyTime, P::dlyFeedback, P::dlyDrive, P::dlyTone, P::dlySpace,
        P::rsnPitch, P::rsnDecay, P::rsnDrive, P::rsnDamp, P::rsnSpread,
        P::hlxTime, P::hlxFeedback, P::hlxPitch, P::hlxDrive, P::hlxSpace,
        P::acdCutoff, P::acdReso, P::acdDrive, P::acdTrack, P::acdDecay,
        P::vowAEIOU, P::vowThroat, P::vowDrive, P::vowPeak, P::vowAir,
        P::crsRate, P::crsBits, P::crsDrive, P::crsTone, P::crsJitter,
        P::bpfRate1, P::bpfRate2, P::bpfRate3, P::bpfDrive, P::bpfStereo,
        P::lphLow, P::lphHigh, P::lphReso, P::lphDrive,
        P::mathBalance, P::mathRectify, P::mathTame, P::mathDelay, P::mathDrive, P::mathBody, P::mathTilt,
        P::resolution, P::vocAttack, P::vocRelease, P::hfEmphasis, P::vocDrive,
        P::scAttack, P::scRelease, P::scThreshold, P::scDepth,
        P::fsCrossover, P::fsWidth, P::fsTilt, P::fsLFORate,
        P::amLFORate, P::amDepth, P::amDCOffset, P::amTrack, P::amStereo,
        P::fmDepth, P::fmFeedback,
        P::sgThreshold, P::sgTilt, P::sgDistortion,
        P::psAmount, P::psTilt, P::psDelay,
        P::biChunk, P::biTilt, P::biDelay,
        P::probBias, P::probHold, P::probCrossfade, P::probStereo,
        P::relayPulse, P::relayTime, P::relayCrossfade, P::relayFreeze, P::relayStereo,
        P::scrubScale, P::scrubBias, P::scrubSmoothing,
        P::starsDecay, P::starsBias, P::starsRate, P::starsSpread, P::starsFilter,
        P::granSize, P::granDensity, P::granBias, P::granPitch, P::granSpread,
        P::wsWindow, P::wsDrive, P::wsSmoothing,
    };

    // The caption the slots give a parameter: every slot that names it captions it alike.
    juce::String slotCaptionOf (const char* paramId)
    {
        for (int mode = 1; mode <= (int) BlendMode::Loophole; ++mode)
        {
            const int operations = (BlendMode) mode == BlendMode::Math ? (int) MathOp::SignMultiply : 1;
            for (int op = 1; op <= operations; ++op)
                for (int slot = 0; slot < kNumDialSlots; ++slot)
                {
                    const auto info = dialSlotInfoForMode ((BlendMode) mode, (MathOp) op, slot);
                    if (info.paramId != nullptr && std::strcmp (info.paramId, paramId) == 0)
                        return info.label;
                }
        }
        jassertfalse; // a row no slot names could never be shown
        return paramId;
    }
}

void BlendComponent::makeModeDials()
{
    for (size_t row = 0; row < std::size (kModeDialRows); ++row)
    {
        const char* id = kModeDialRows[row];
        auto& dial = modeDials[row];
        auto& caption = modeDialCaptions[row];
        // The line names the dial as its caption reads in the mode shown.
        addParameterDial (dial, caption, slotCaptionOf (id), id,
                          [&dial, &caption, id] { return ParameterText::dialLine (id, caption.getText(), dial.getValue()); });
    }
}

void BlendComponent::buildModeDialTable()
{
    modeDialTable.clear();
    for (size_t row = 0; row < std::size (kModeDialRows); ++row)
        modeDialTable.push_back ({ kModeDialRows[row], &modeDials[row], &modeDialCaptions[row] });
}

BlendComponent::ModeDial* BlendComponent::modeDialFor (const char* paramId)
{
    for (auto& row : modeDialTable)
        if (std::strcmp (row.paramId, paramId) == 0)
            return &row;
    return nullptr;
}
