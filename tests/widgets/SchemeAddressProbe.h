#pragma once

#include "widgets/SharedInterface.h"

#include <array>

// The scheme constants' addresses as another translation unit sees them.
std::array<const KV::ColourScheme*, 4> schemeAddressesFromAnotherUnit();
