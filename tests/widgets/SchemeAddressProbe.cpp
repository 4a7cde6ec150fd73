/*
 * Returns the four scheme constants' addresses in theme-number order, for comparison elsewhere.
 */
#include "SchemeAddressProbe.h"

std::array<const KV::ColourScheme*, 4> schemeAddressesFromAnotherUnit()
{
    return { &KV::kLight, &KV::kDark, &KV::kHardware, &KV::kMetallic };
}
