#pragma once

#include "engine/BlendParams.h"

// Value of a 16-step pattern at a phase (cycles; wrapped to 0..1 here), joined by the given
// smoothing amount (0..1), swing and shape. Shared by the modulator clock and the engine's Mix modulator.
float sampleStepPattern (const std::array<float, 16>& steps, double phase, float smoothing, float swing,
                         SmoothingShape shape) noexcept;
