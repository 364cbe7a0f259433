# Source lists of the layers, bottom up: file formats and static tables, dsp, the engine, the
# plug-in shell and its editor.
file(GLOB_RECURSE ZENDRA_FORMATS_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/formats/*.cpp)
file(GLOB_RECURSE ZENDRA_DSP_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/dsp/*.cpp)
file(GLOB_RECURSE ZENDRA_ENGINE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.cpp)
file(GLOB_RECURSE ZENDRA_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/plugin/*.cpp)
file(GLOB_RECURSE ZENDRA_GUI_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/gui/*.cpp)
set(ZENDRA_SHELL_SOURCES ${ZENDRA_PLUGIN_SOURCES} ${ZENDRA_GUI_SOURCES})

# Compile definitions every JUCE target of this project needs (Debian's JUCE links no bundled
# FLAC/Ogg, and the editor's modal boxes need modal loops). Every target that compiles JUCE code
# or includes JUCE headers takes the same set, so all of them see the same JUCE classes.
function(zendra_configure_juce_target target)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            JUCE_VST3_CAN_REPLACE_VST2=0)
endfunction()

# What a library below the plug-in needs to include JUCE headers outside juce_add_plugin: the
# definitions a plug-in's generated header would give (its build has a standalone application).
function(zendra_configure_juce_library target)
    zendra_configure_juce_target(${target})
    target_compile_definitions(${target}
        PUBLIC
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
            JUCE_STANDALONE_APPLICATION=1)
    target_link_libraries(${target} PUBLIC juce::juce_recommended_config_flags)
endfunction()

# Usage requirements of JUCE modules (include folders, definitions, options) without their
# sources, so that a library can include JUCE headers without compiling the modules; whoever
# links the library brings the compiled modules (the plug-in its own, engine-only programs
# zendra_juce_base).
function(zendra_collect_juce_usage out_target)
    set(pending ${ARGN})
    set(seen)
    set(includes)
    set(definitions)
    set(options)
    while(pending)
        list(POP_FRONT pending dep)
        if(dep IN_LIST seen OR NOT TARGET ${dep})
            continue()
        endif()
        list(APPEND seen ${dep})
        foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
            get_target_property(value ${dep} INTERFACE_${prop})
            if(value)
                if(prop STREQUAL "INCLUDE_DIRECTORIES")
                    list(APPEND includes ${value})
                elseif(prop STREQUAL "COMPILE_DEFINITIONS")
                    list(APPEND definitions ${value})
                else()
                    list(APPEND options ${value})
                endif()
            endif()
        endforeach()
        get_target_property(links ${dep} INTERFACE_LINK_LIBRARIES)
        if(links)
            foreach(link ${links})
                if(link MATCHES "^juce::" OR link MATCHES "^juce_")
                    list(APPEND pending ${link})
                endif()
            endforeach()
        endif()
    endwhile()
    add_library(${out_target} INTERFACE)
    list(REMOVE_DUPLICATES includes)
    list(REMOVE_DUPLICATES definitions)
    target_include_directories(${out_target} INTERFACE ${includes})
    target_compile_definitions(${out_target} INTERFACE ${definitions})
    target_compile_options(${out_target} INTERFACE ${options})
endfunction()
