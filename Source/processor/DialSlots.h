#pragma once

#include "engine/BlendParams.h"

// The parameter and caption of one of a mode's five dial positions. Both point at static constant
// text and are null together when the slot is empty.
struct DialSlotInfo
{
    const char* paramId = nullptr;
    const char* label = nullptr;
};

constexpr int kNumDialSlots = 5;

// Which dial sits in slot 0..4 of an engine mode (the operation matters only for the math mode).
// A pure lookup in constant tables, so the audio thread may call it for every chunk.
DialSlotInfo dialSlotInfoForMode (BlendMode mode, MathOp op, int slot) noexcept;
