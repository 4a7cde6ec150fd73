# The framework's modules as this build compiles them: a tree in the build folder in which every
# module links to the installed one, except the modules our patches mend, which are copies with the
# patches of cmake/patches applied. The installed files are never touched. Every module target that
# find_package(JUCE) defined is then pointed at this tree, so one version of each module header is
# reachable, and the plug-in, the standalone and the test hosts all compile the mended code.
#
# A patch is named <module>-<what it mends>.patch and holds paths relative to the modules folder
# (a/<module>/..., b/<module>/...). It must apply exactly, or the configure stops.

find_program(BRIMVALE_PATCH_PROGRAM patch REQUIRED)

# The module a patch mends, from its name, after checking that every file it names lies in that
# module: the other modules of the tree are links to the installed files.
function(_brimvale_patched_module patch outModule outFiles)
    get_filename_component(name ${patch} NAME)
    string(REGEX REPLACE "-.*" "" module "${name}")
    file(STRINGS ${patch} headers REGEX "^(---|\\+\\+\\+) ")
    set(files)
    foreach(line IN LISTS headers)
        string(REGEX REPLACE "^(---|\\+\\+\\+) [ab]/([^\t]+).*" "\\2" path "${line}")
        if(NOT path MATCHES "^${module}/" OR path MATCHES "\\.\\.")
            message(FATAL_ERROR "${patch} may only mend files of ${module}, not ${path}")
        endif()
        if(NOT EXISTS ${JUCE_MODULES_DIR}/${path})
            message(FATAL_ERROR "${patch} mends ${path}, which the framework in ${JUCE_MODULES_DIR} "
                                "(JUCE ${JUCE_VERSION}) does not have: update or remove the patch.")
        endif()
        list(APPEND files ${path})
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${outModule} ${module} PARENT_SCOPE)
    set(${outFiles} ${files} PARENT_SCOPE)
endfunction()

function(_brimvale_patch_module module patches tree)
    set(copy ${tree}/${module})
    file(REMOVE_RECURSE ${copy})
    file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${tree})
    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND ${BRIMVALE_PATCH_PROGRAM} --dry-run --batch --forward --silent -p1 -d ${tree} -i ${patch}
            RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
        if(failed)
            file(REMOVE_RECURSE ${copy})
            message(FATAL_ERROR "${patch} no longer applies to the framework module ${JUCE_MODULES_DIR}/${module} "
                                "(JUCE ${JUCE_VERSION}). Check whether the installed framework already carries the "
                                "fix, then update or remove the patch.\n${report}")
        endif()
        execute_process(
            COMMAND ${BRIMVALE_PATCH_PROGRAM} --batch --forward --silent --no-backup-if-mismatch -p1 -d ${tree} -i ${patch}
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endfunction()

function(_brimvale_make_module_tree tree patches)
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree})
    file(GLOB modules RELATIVE ${JUCE_MODULES_DIR} ${JUCE_MODULES_DIR}/*)
    foreach(module IN LISTS modules)
        set(modulePatches ${patches})
        list(FILTER modulePatches INCLUDE REGEX "/${module}-[^/]*\\.patch$")
        if(modulePatches)
            _brimvale_patch_module(${module} "${modulePatches}" ${tree})
        else()
            file(CREATE_LINK ${JUCE_MODULES_DIR}/${module} ${tree}/${module} SYMBOLIC)
        endif()
    endforeach()
endfunction()

function(_brimvale_point_targets_at tree)
    get_directory_property(targets BUILDSYSTEM_TARGETS)
    set(pathProperties INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_DIRECTORIES
        INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_PATH)
    foreach(target IN LISTS targets)
        foreach(property IN LISTS pathProperties)
            get_target_property(value ${target} ${property})
            if(value)
                string(REPLACE "${JUCE_MODULES_DIR}" "${tree}" value "${value}")
                set_target_properties(${target} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()
endfunction()

# The framework's code is compiled as system code, so that its own warnings stay out of the build's
# output while our code keeps every warning. The tree's folders become system include folders, and
# each unit of a module is compiled through a small unit in the build folder that includes it from
# the tree: found in a system folder, the unit and everything it includes count as system files.
# GCC reports a dangling pointer after inlining even inside system files, so these units also turn
# that one warning off for themselves (the framework's listener lists keep a local iterator's address
# on purpose and take it back before returning).
function(_brimvale_compile_as_system_code tree)
    set(units ${CMAKE_BINARY_DIR}/juce_module_units)
    set(unitText "#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12\n"
                 " #pragma GCC diagnostic ignored \"-Wdangling-pointer\"\n"
                 "#endif\n"
                 "#include <@unit@>\n")
    string(CONCAT unitText ${unitText})
    get_directory_property(targets BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
        list(FILTER includes INCLUDE REGEX "${tree}")
        if(includes)
            set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${includes})
            set_property(GLOBAL APPEND PROPERTY BRIMVALE_JUCE_SYSTEM_INCLUDES ${includes})
        endif()

        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(wrapped)
        foreach(source IN LISTS sources)
            string(FIND "${source}" "${tree}/" position)
            if(position EQUAL 0 AND source MATCHES "\\.(c|cpp)$")
                file(RELATIVE_PATH unit ${tree} ${source})
                # Written only when it changes, so a re-configure recompiles nothing.
                file(CONFIGURE OUTPUT ${units}/${unit} CONTENT "${unitText}" @ONLY)
                set(source ${units}/${unit})
            endif()
            list(APPEND wrapped ${source})
        endforeach()
        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${wrapped}")
    endforeach()
endfunction()

# A target whose include folders carry the framework's on to its users (the plug-in's shared code)
# passes them on as system folders too.
function(brimvale_pass_on_framework_as_system_code target)
    get_property(includes GLOBAL PROPERTY BRIMVALE_JUCE_SYSTEM_INCLUDES)
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${includes})
endfunction()

# Call right after find_package(JUCE), before any target links a module.
function(brimvale_use_patched_juce_modules)
    set(tree ${CMAKE_BINARY_DIR}/juce_modules)
    file(GLOB patches CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches/*.patch)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # The tree is made again only when a patch or a file it mends changes, so a re-configure does
    # not make the framework's sources look new and rebuild everything.
    set(fingerprint "${JUCE_MODULES_DIR} ${JUCE_VERSION}")
    foreach(patch IN LISTS patches)
        _brimvale_patched_module(${patch} module files)
        file(SHA256 ${patch} hash)
        string(APPEND fingerprint "\n${patch} ${hash}")
        foreach(path IN LISTS files)
            file(SHA256 ${JUCE_MODULES_DIR}/${path} hash)
            string(APPEND fingerprint "\n${path} ${hash}")
        endforeach()
    endforeach()
    set(stamp ${tree}/.fingerprint)
    if(EXISTS ${stamp})
        file(READ ${stamp} previous)
    endif()
    if(NOT previous STREQUAL fingerprint)
        _brimvale_make_module_tree(${tree} "${patches}")
        file(WRITE ${stamp} "${fingerprint}")
    endif()

    _brimvale_point_targets_at(${tree})
    _brimvale_compile_as_system_code(${tree})

    # A changed tree may hold files older than the objects built from the previous one (a removed
    # patch leaves a link to the installed file): naming the tree's version in every framework
    # unit's definitions makes a change recompile them all.
    string(SHA1 version "${fingerprint}")
    string(SUBSTRING ${version} 0 12 version)
    target_compile_definitions(juce_core INTERFACE BRIMVALE_JUCE_MODULE_TREE=${version})
endfunction()
