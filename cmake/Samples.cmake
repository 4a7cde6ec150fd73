# The sample player's two demo loops are synthesized at build time by our own generator into the
# "samples" folder of the project directory (generated files, kept out of git). The standalone
# depends on them, so building it is enough to have them.

add_executable(brimvale_sample_generator ${CMAKE_CURRENT_LIST_DIR}/../tools/SampleGenerator.cpp)
target_compile_options(brimvale_sample_generator PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused)

set(BRIMVALE_SAMPLES_DIR ${PROJECT_SOURCE_DIR}/samples)
set(BRIMVALE_DEMO_SAMPLES
    "${BRIMVALE_SAMPLES_DIR}/Full_Drums_120.wav"
    "${BRIMVALE_SAMPLES_DIR}/Chord Sequence C Minor_120.wav")

add_custom_command(
    OUTPUT ${BRIMVALE_DEMO_SAMPLES}
    COMMAND brimvale_sample_generator ${BRIMVALE_SAMPLES_DIR}
    DEPENDS brimvale_sample_generator
    COMMENT "Synthesizing the demo samples into ${BRIMVALE_SAMPLES_DIR}"
    VERBATIM)
add_custom_target(brimvale_samples ALL DEPENDS ${BRIMVALE_DEMO_SAMPLES})
add_dependencies(Brimvale_Standalone brimvale_samples)
