# Read by ctest after the discovered tests. Each end-to-end test starts the built standalone with
# its own X server and sound server and measures a run against the audio clock: one at a time, so
# none of them is starved by another's rendering.
set_tests_properties(
    StandaloneEndToEnd.PlayPlaysTheDrumLoopThroughTheEffectAndTheWindowClosesCleanly
    AutoRunEndToEnd.ScreenshotsRunUnattendedAndWriteEveryOutputWhole
    AutoRunEndToEnd.TheChordsTourPlaysUnattendedToItsEnd
    AutoRunWindowClosedEndToEnd.ATourEndsAsDoneBeforeTheProgramExits
    AutoRunWindowClosedEndToEnd.AClipCutShortEndsTheRunInErrorBeforeTheProgramExits
    PROPERTIES RESOURCE_LOCK built_standalone)
