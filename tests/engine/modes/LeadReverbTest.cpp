#include <gtest/gtest.h>

#include "engine/modes/BlendProcessor_Lead.h"
#include "EngineRig.h"
#include "SignalTools.h"

namespace
{
    constexpr double kRate = 48000.0;
}

// The reverb send must sound the same from the first call after prepare as after any later fresh
// start: no glide in from the reverb's built-in settings (a dry leak in the first 10 ms).
TEST (LeadReverb, FirstRenderAfterPrepareMatchesAFreshStart)
{
    LeadFamily lead;
    lead.prepare (2, kRate, 256);
    const auto noise = signals::noise (2, 4800, 0.5f);
    const LeadParams roomy { 50, 0, 40, 38, 100, 120.0 };

    const auto first = rig::renderFamily (lead, noise, roomy, kRate, 256);
    lead.markStale();
    const auto again = rig::renderFamily (lead, noise, roomy, kRate, 256);

    EXPECT_EQ (signals::firstDifference (first, again), -1);
}
