#include <gtest/gtest.h>

#include "EngineRig.h"
#include "SignalTools.h"

// A new prepare with fewer channels starts the frame banks from silence, as a new sample rate does:
// nothing heard before it may leak out of the rings afterwards.
TEST (EnginePrepare, FewerChannelsClearTheFrameBanks)
{
    for (const auto mode : { BlendMode::VocoderFFT, BlendMode::SpectralGate, BlendMode::PhaseSwap })
    {
        rig::EngineRig r;
        r.prepare (BlendParams {});
        r.render (mode, BlendParams {}, signals::noise (2, 4096, 0.5f));

        r.settings.channels = 1;
        r.prepare (BlendParams {});
        const auto out = r.render (mode, BlendParams {}, signals::silence (1, 4096));
        EXPECT_EQ (signals::peak (out), 0.0f) << (int) mode;
    }
}
