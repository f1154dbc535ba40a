# What the main build and the fuzz tree (tests/fuzz, a project of its own)
# share: ccache when present, warnings, the floating-point rules, the JUCE
# configuration, and the helper that compiles the plug-in's sources once more
# with other flags.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Warnings for our own targets only (JUCE's headers are included as system headers).
set(CORVANE_WARNINGS -Wall -Wextra)

# The sound depends on single-precision arithmetic evaluated in the written
# order: no fused multiply-add contraction and no fast-math anywhere.
set(CORVANE_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math)

# One JUCE configuration for every target that compiles or includes it.
set(CORVANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

# corvane_add_flagged_library(NAME SOURCES source...
#                             [OPTIONS flag...] [LINK_OPTIONS flag...] [LINK target...] [JUCE])
#
# A static library of SOURCES (lists of the main build: engine, processor,
# editor) compiled with OPTIONS; whatever links it links with LINK_OPTIONS.
# With JUCE the sources are the plug-in's outside a plug-in wrapper: the JUCE
# modules they use are compiled into the library with the same flags, under
# the project's JUCE configuration, and the library's users get that
# configuration too. LINK names further libraries its users need.
function(corvane_add_flagged_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "JUCE" "" "SOURCES;OPTIONS;LINK_OPTIONS;LINK")
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${CORVANE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${arg_OPTIONS})
    target_link_options(${name} INTERFACE ${arg_LINK_OPTIONS})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
    if(arg_JUCE)
        target_compile_definitions(${name} PUBLIC ${CORVANE_JUCE_DEFINITIONS} JUCE_STANDALONE_APPLICATION=1)
        target_link_libraries(${name}
            PRIVATE juce::juce_audio_processors corvane_assets
            PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    endif()
endfunction()
