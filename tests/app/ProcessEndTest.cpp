#include <gtest/gtest.h>
#include "LoadingThreads.h"

#include "app/ProcessEnd.h"

#include <vector>

// The standalone's process ends at once, running no static destructors, only while a loading
// thread its loader let go still runs: after a load that gave way, and once the thread let go has
// ended, it ends as usual.
TEST (ProcessEnd, EndsAtOnceOnlyWhileALoadingThreadLetGoStillRuns)
{
    ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0)) << "a loading thread of an earlier test still runs";
    std::vector<int> endedWith;
    const auto end = [&endedWith] (int returnValue) { endedWith.push_back (returnValue); };
    EXPECT_FALSE (ProcessEnd::endIfALoadWasLetGo (1, end)) << "no load";

    {
        loadingthreads::LoadInAReader givingWay ("gate");
        ASSERT_TRUE (givingWay.endProcessor());
        ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0));
        EXPECT_FALSE (ProcessEnd::endIfALoadWasLetGo (2, end)) << "a load that gave way";
    }
    {
        loadingthreads::LoadInAReader stuck ("stuck");
        ASSERT_TRUE (stuck.endProcessor());
        EXPECT_TRUE (ProcessEnd::endIfALoadWasLetGo (3, end)) << "a load let go inside its reader";
        stuck.gate->open();
        ASSERT_TRUE (loadingthreads::runningThreadsComeTo (0));
    }
    EXPECT_FALSE (ProcessEnd::endIfALoadWasLetGo (4, end)) << "the thread let go has ended";
    EXPECT_EQ (endedWith, std::vector<int> { 3 });
}
