# The art of the Cream and Steel styles is drawn at build time by our own generator, which compiles
# the framework's graphics into itself (it must not link the plug-in, which embeds its output). It
# runs again whenever its source or the shared design coordinates change.

juce_add_console_app(brimvale_art_generator)
set(BRIMVALE_ART_GENERATOR_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../tools/ArtGenerator.cpp)
target_sources(brimvale_art_generator PRIVATE ${BRIMVALE_ART_GENERATOR_SOURCE})
set_source_files_properties(${BRIMVALE_ART_GENERATOR_SOURCE} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Wunused")
target_include_directories(brimvale_art_generator PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Source)
target_compile_definitions(brimvale_art_generator PRIVATE JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0)
target_link_libraries(brimvale_art_generator PRIVATE
    juce::juce_graphics
    juce::juce_events
    juce::juce_core
    PkgConfig::SYSTEM_CODECS
    juce::juce_recommended_config_flags)

# Installed by scripts/setup.sh (fonts-dejavu-core): the text in the art never depends on the machine.
set(BRIMVALE_ART_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(BRIMVALE_ART_DIR ${CMAKE_CURRENT_BINARY_DIR}/art)

# The images of the general index, in index order (appended after the JSON files).
set(BRIMVALE_GENERAL_IMAGES)
foreach(name faceplate knob compact_dark_knob small_cream_knob metal_step_rail metal_step_thumb
        button_flip arrow_left arrow_right brimvale_logo)
    list(APPEND BRIMVALE_GENERAL_IMAGES ${BRIMVALE_ART_DIR}/general/${name}.png)
endforeach()

# The images of the metallic index, in index order. The second "random.png" lives in its own folder
# so that both keep their file name; the index names it random_png2.
set(BRIMVALE_METALLIC_IMAGES)
foreach(name faceplate big_dial_gold_1 big_dial_gold_2 big_dial_gold_3 big_dial_copper_1 big_dial_copper_2
        big_dial_copper_3 step_slider_square_v1 step_slider_square_v2 step_slider_square_v3 clear flip shape
        random shift_left shift_right target_previous target_next modulator_on_red_lit modulator_on_red_unlit
        modulator_on_cream_lit modulator_on_cream_unlit vol clip depth smoothing mode_previous mode_next
        preset_previous preset_next save settings random2 edit sync free minus plus
        metallic_button_plate_normal metallic_button_plate_pressed)
    if(name STREQUAL "random2")
        list(APPEND BRIMVALE_METALLIC_IMAGES ${BRIMVALE_ART_DIR}/metallic2/random.png)
    else()
        list(APPEND BRIMVALE_METALLIC_IMAGES ${BRIMVALE_ART_DIR}/metallic/${name}.png)
    endif()
endforeach()

add_custom_command(
    OUTPUT ${BRIMVALE_GENERAL_IMAGES} ${BRIMVALE_METALLIC_IMAGES} ${BRIMVALE_ART_DIR}/contact_sheet.png
    COMMAND brimvale_art_generator ${BRIMVALE_ART_DIR} ${BRIMVALE_ART_FONT_DIR}
    DEPENDS brimvale_art_generator ${BRIMVALE_ART_GENERATOR_SOURCE} ${CMAKE_CURRENT_LIST_DIR}/../Source/view/DesignCoordinates.h
    COMMENT "Drawing the art of the Cream and Steel styles"
    VERBATIM)
