# The files that Debian's policy asks of every package in /usr/share/doc/<package>/, for korimo
# and (with the Python package) python3-korimo, installed with their components by every
# `cmake --install`:
#
# - copyright, in the machine-readable format (DEP-5): Korimo's licence, taken from LICENSE, then
#   a paragraph for each library of another project that is compiled into the package's
#   programs. Which ones is read from the programs' link dependencies at configure time, so a
#   program that starts to use such a library names it without anyone remembering to: a
#   fragment cmake/debian/copyright/<name> (its Files paragraphs) and <name>.license (stand-alone
#   License paragraphs, optional) for each entry of korimo_third_party below.
# - changelog.gz, the Debian changelog cmake/debian/changelog compressed with gzip -9n. Korimo is
#   a native package (its version has no Debian revision), so the Debian changelog has the name
#   of the upstream changelog, changelog.gz, as the policy (12.7) wants. Its first entry is the
#   package's version: scripts/lint-package checks it.

set(korimo_debian_dir ${CMAKE_CURRENT_LIST_DIR}/debian)

# The link target that marks a library of another project, its fragment, and the Debian
# development package that it comes from (named with its version in the fragment's Comment).
set(korimo_third_party
    "korimo_cfitsio cfitsio libcfitsio-dev"
    "Eigen3::Eigen eigen libeigen3-dev"
    "CLI11::CLI11 cli11 libcli11-dev"
    "nlohmann_json::nlohmann_json nlohmann-json nlohmann-json3-dev"
    "pybind11::headers pybind11 pybind11-dev")

# Every target that the given targets link, directly or through others, by name.
function(korimo_link_closure out)
    set(seen "")
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
        if("${item}" IN_LIST seen)
            continue()
        endif()
        # Imported targets are seen only in the folder that found them (CLI11::CLI11 in
        # src/cli): they are named, and followed where they are seen.
        list(APPEND seen "${item}")
        if(NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
            list(APPEND queue "${aliased}")
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(libraries "${item}" ${property})
            if(libraries)
                list(APPEND queue ${libraries})
            endif()
        endforeach()
    endwhile()
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The versions of the development packages, where dpkg knows them.
set(korimo_dev_packages "")
foreach(entry ${korimo_third_party})
    separate_arguments(entry UNIX_COMMAND "${entry}")
    list(GET entry 2 dev_package)
    list(APPEND korimo_dev_packages ${dev_package})
endforeach()
execute_process(COMMAND dpkg-query -W "-f=\${Package} \${Version}\n" ${korimo_dev_packages}
                OUTPUT_VARIABLE korimo_dev_versions ERROR_QUIET)

# Korimo's own paragraph, from LICENSE: its copyright line, and its text from the first
# condition on, in the format's formatted text (each line indented, "." for an empty line).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE korimo_license)
if(NOT korimo_license MATCHES "\nCopyright \\(c\\) ([0-9, -]+), ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR, HOLDER\" followed by the text")
endif()
set(korimo_license_copyright "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
string(STRIP "${CMAKE_MATCH_3}" korimo_license_text)
string(REPLACE "\n\n" "\n.\n" korimo_license_text "${korimo_license_text}")
string(REPLACE "\n" "\n " korimo_license_text "${korimo_license_text}")
set(korimo_paragraph
    "Files: *\nCopyright: ${korimo_license_copyright}\nLicense: BSD-3-Clause\n ${korimo_license_text}\n")

# korimo_copyright_file(PACKAGE COMPONENT TARGET...): writes the copyright file of PACKAGE for the
# programs TARGET... and installs it with COMPONENT.
function(korimo_copyright_file package component)
    korimo_link_closure(closure ${ARGN})
    file(READ ${korimo_debian_dir}/copyright/header text)
    string(APPEND text "\n${korimo_paragraph}")
    set(licenses "")
    foreach(entry ${korimo_third_party})
        separate_arguments(entry UNIX_COMMAND "${entry}")
        list(GET entry 0 marker)
        list(GET entry 1 fragment)
        list(GET entry 2 dev_package)
        if(NOT marker IN_LIST closure)
            continue()
        endif()
        file(READ ${korimo_debian_dir}/copyright/${fragment} paragraphs)
        set(dev "${dev_package}")
        if(korimo_dev_versions MATCHES "(^|\n)${dev_package} ([^\n]+)")
            set(dev "${dev_package} ${CMAKE_MATCH_2}")
        endif()
        string(REPLACE "@${dev_package}@" "${dev}" paragraphs "${paragraphs}")
        string(APPEND text "\n${paragraphs}")
        if(EXISTS ${korimo_debian_dir}/copyright/${fragment}.license)
            file(READ ${korimo_debian_dir}/copyright/${fragment}.license paragraphs)
            string(APPEND licenses "\n${paragraphs}")
        endif()
    endforeach()
    string(APPEND text "${licenses}")
    if(text MATCHES "@[a-z0-9.+-]+-dev@")
        message(FATAL_ERROR "copyright of ${package}: ${CMAKE_MATCH_0} not replaced")
    endif()
    set(file ${CMAKE_BINARY_DIR}/debian/${package}/copyright)
    file(WRITE ${file} "${text}")
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

file(GLOB korimo_copyright_fragments CONFIGURE_DEPENDS ${korimo_debian_dir}/copyright/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                               ${korimo_copyright_fragments})

set(korimo_programs "")
foreach(program korimo korimo-cli korimo-thumbnailer)
    if(TARGET ${program})
        list(APPEND korimo_programs ${program})
    endif()
endforeach()
korimo_copyright_file(korimo korimo ${korimo_programs})
if(KORIMO_PYTHON)
    korimo_copyright_file(python3-korimo python korimo_python)
endif()

# The changelog, one for both packages: they are built from one source.
set(korimo_changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${korimo_changelog}
                   COMMAND gzip -9n -c ${korimo_debian_dir}/changelog > ${korimo_changelog}
                   DEPENDS ${korimo_debian_dir}/changelog VERBATIM)
add_custom_target(korimo_debian_changelog ALL DEPENDS ${korimo_changelog})
install(FILES ${korimo_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korimo
        COMPONENT korimo)
if(KORIMO_PYTHON)
    install(FILES ${korimo_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-korimo
            COMPONENT python)
endif()
