/*
 * Ends the process through _Exit, flushing the C streams by hand first, but only while a loading
 * thread still runs.
 */
#include "app/ProcessEnd.h"

#include "processor/SourceLoader.h"

#include <cstdio>
#include <cstdlib>

void ProcessEnd::now (int returnValue)
{
    std::fflush (nullptr);
    std::_Exit (returnValue);
}

bool ProcessEnd::endIfALoadWasLetGo (int returnValue, const std::function<void (int)>& end)
{
    if (SourceLoader::runningThreads() == 0)
        return false;
    end (returnValue);
    return true;
}
