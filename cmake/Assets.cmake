# The editor's artwork: tools/nimbra-artgen paints every picture at build time into the build
# tree, and the pictures are embedded as the static library nimbra_assets (namespace BinaryData,
# one resource per file, the file name's dot turned into an underscore: "Light_Density_Strip.jpg"
# is Light_Density_Strip_jpg). The two Montserrat fonts belong to the maker's look-and-feel and
# are embedded the same way as ql_fonts (namespace QlFonts). Nothing generated lives in the
# source tree.

include(SetupCache)
nimbra_default_to_setup_cache(NIMBRA_FONT_DIR fonts)

set(nimbra_fonts
    "${NIMBRA_FONT_DIR}/Montserrat-Regular.ttf"
    "${NIMBRA_FONT_DIR}/Montserrat-SemiBold.ttf")
foreach(font IN LISTS nimbra_fonts)
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "No font at '${font}'. Run scripts/setup.sh, or pass -DNIMBRA_FONT_DIR=<folder with Montserrat-Regular.ttf and Montserrat-SemiBold.ttf>.")
    endif()
endforeach()
message(STATUS "Nimbra: fonts from ${NIMBRA_FONT_DIR}")

# Every file the generator writes; each theme has the same set.
set(nimbra_themed_art
    Background.jpg
    Input_Strip.jpg Output_Strip.jpg Density_Strip.jpg Length_Strip.jpg Pitch_Strip.jpg
    PitchSpread_Strip.jpg StereoSpread_Strip.jpg Feedback1_Strip.jpg Pan_Strip.jpg Feedback2_Strip.jpg
    Delay_Strip.jpg Direction_Strip.jpg DelayWarp_Strip.jpg DryWet_Strip.jpg LoCut_Strip.jpg
    LoCutWindow_Strip.jpg HiCut_Strip.jpg HiCutWindow_Strip.jpg PreWidth_Strip.jpg
    InputLights_Strip.jpg OutputLights_Strip.jpg
    BPM_off.jpg BPM_on.jpg SNAP_off.jpg SNAP_on.jpg
    Freeze_off.jpg Freeze_on.jpg Undo_off.jpg Undo_on.jpg Redo_off.jpg Redo_on.jpg
    Compare_off.jpg Compare_on.jpg Copy_off.jpg Copy_on.jpg)
set(nimbra_unthemed_art
    LightMode.png DarkMode.png QL_LOGO_PURP_SHADOW_NIMBRA.png left.svg right.svg random.svg)

set(nimbra_art_dir "${CMAKE_BINARY_DIR}/art")
set(nimbra_art)
foreach(theme IN ITEMS Light Dark)
    foreach(name IN LISTS nimbra_themed_art)
        list(APPEND nimbra_art "${nimbra_art_dir}/${theme}_${name}")
    endforeach()
endforeach()
foreach(name IN LISTS nimbra_unthemed_art)
    list(APPEND nimbra_art "${nimbra_art_dir}/${name}")
endforeach()

# The generator target is defined in tools/nimbra-artgen; the command resolves it at generate time.
add_custom_command(OUTPUT ${nimbra_art}
    COMMAND nimbra-artgen "${nimbra_art_dir}" ${nimbra_fonts}
    DEPENDS nimbra-artgen ${nimbra_fonts}
    COMMENT "Painting the editor's artwork into ${nimbra_art_dir}"
    VERBATIM)

juce_add_binary_data(nimbra_assets
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${nimbra_art})

juce_add_binary_data(ql_fonts
    NAMESPACE QlFonts
    HEADER_NAME QlFonts.h
    SOURCES ${nimbra_fonts})
