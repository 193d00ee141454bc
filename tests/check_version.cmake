# The one version: the AppStream data's latest release and the manual pages name the project's
# version, which the programs' --version, SWCREATE and the Debian package take from CMake.
#   cmake -DVERSION=1.0 -DDATA=data -P check_version.cmake
file(READ ${DATA}/de.korimo.Korimo.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the AppStream data's latest release is '${CMAKE_MATCH_1}', not ${VERSION}")
endif()
file(GLOB pages ${DATA}/man/*.1)
foreach(page IN LISTS pages)
    file(STRINGS ${page} title REGEX "^\\.TH ")
    if(NOT title MATCHES "\"Korimo ${VERSION}\"")
        message(FATAL_ERROR "${page}: '${title}' does not name Korimo ${VERSION}")
    endif()
endforeach()
