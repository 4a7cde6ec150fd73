/*
 * Feeds each fuzzer input to the preset file reader, on one processor built beforehand.
 */
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzing::readUserPresetFile (fuzzing::sharedProcessor(), data, size);
    return 0;
}
