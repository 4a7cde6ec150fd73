# The views' contact sheet: the blend view drawn by the plug-in's own editor, and its settings page
# by the standalone's, in every colour scheme and layout, redrawn by the build whenever the program
# changes. build/view/contact_sheet.png is for review; build/view/stills/ holds the same views at
# half size, the format of the approved baselines in tests/view/baselines/ that the view tests
# compare against. The standalone opens the demo drum loop, so the samples come first.

add_executable(brimvale_view_sheet ${CMAKE_CURRENT_LIST_DIR}/../tools/ViewContactSheet.cpp)
target_link_libraries(brimvale_view_sheet PRIVATE brimvale_shared)

set(BRIMVALE_VIEW_SHEET_DIR ${CMAKE_CURRENT_BINARY_DIR}/view)
add_custom_command(
    OUTPUT ${BRIMVALE_VIEW_SHEET_DIR}/contact_sheet.png
    COMMAND brimvale_view_sheet ${BRIMVALE_VIEW_SHEET_DIR}
    DEPENDS brimvale_view_sheet brimvale_samples
    COMMENT "Drawing the views' contact sheet"
    VERBATIM)
add_custom_target(brimvale_view_contact_sheet ALL DEPENDS ${BRIMVALE_VIEW_SHEET_DIR}/contact_sheet.png)
