# Read by ctest after the discovered tests. Each end-to-end test starts the built standalone with
# its own X server and sound server and follows a run on the audio clock, which a starved machine
# slows: each runs alone, with no other test beside it, so the suite's own load never starves it.
set_tests_properties(
    StandaloneEndToEnd.PlayPlaysTheDrumLoopThroughTheEffectAndTheWindowClosesCleanly
    AutoRunEndToEnd.ScreenshotsRunUnattendedAndWriteEveryOutputWhole
    AutoRunEndToEnd.TheChordsTourPlaysUnattendedToItsEnd
    AutoRunWindowClosedEndToEnd.ATourEndsAsDoneBeforeTheProgramExits
    AutoRunWindowClosedEndToEnd.AClipCutShortEndsTheRunInErrorBeforeTheProgramExits
    PROPERTIES RUN_SERIAL TRUE)
