# What an application gets from `cmake --install` and from the Debian package made by CPack:
#   lib/libCarrelonC6.so.*                      the component
#   include/carrelon/grid/Carrelon.h, ...       the public headers, in their source folders
#   lib/cmake/Carrelon/                         find_package(Carrelon CONFIG): Carrelon::Carrelon
#   lib/pkgconfig/carrelon.pc                   the same for pkg-config
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The headers an application includes itself; the installed set is these and every header they
# include, found by following their #include "..." lines.
set(CARRELON_PUBLIC_HEADER_ROOTS
    grid/Carrelon.h
    platform/controls/AppHost.h
    platform/controls/ComCtrls.h
    platform/controls/Dialogs.h
    platform/controls/Forms.h
    platform/controls/Menus.h
    platform/controls/StdCtrls.h
    platform/devices/Printer.h
    platform/graphics/Graphics.h
    platform/graphics/Image.h
    platform/graphics/Pictures.h
    platform/rtl/Lists.h)

# Sets `out` to the roots and everything they include (paths relative to the source root).
# Configuration fails if that reaches a header that is the component's own business: a private
# one (named *Private*), a Qt-facing one (named *Qt.h) or one whose first line says it is
# internal. Editing any of them configures again, so the list follows the includes.
function(carrelon_public_headers out)
    set(todo ${ARGN})
    set(found)
    while(todo)
        list(POP_FRONT todo header)
        if(header IN_LIST found)
            continue()
        endif()
        set(path ${PROJECT_SOURCE_DIR}/${header})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "public header ${header} (included by ${via_${header}}) not found")
        endif()
        file(STRINGS ${path} first LIMIT_COUNT 1)
        if(header MATCHES "Private|Qt\\.h$" OR first MATCHES "^// *(Platform-internal|Internal|Private)")
            message(FATAL_ERROR "${header} is internal to the component but a public header "
                                "includes it: ${via_${header}}")
        endif()
        list(APPEND found ${header})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
            if(NOT DEFINED via_${included})
                set(via_${included} ${header})
            endif()
            list(APPEND todo ${included})
        endforeach()
    endwhile()
    list(SORT found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

carrelon_public_headers(CARRELON_PUBLIC_HEADERS ${CARRELON_PUBLIC_HEADER_ROOTS})

# Before 1.0 every minor version may change the binary interface, so it is part of the SONAME.
if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(CARRELON_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
    set(CARRELON_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
set(CARRELON_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/carrelon)
set(CARRELON_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Carrelon)
set(CARRELON_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(CarrelonC6 PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${CARRELON_SOVERSION}
    EXPORT_NAME Carrelon)
# The headers are C++20; Qt and the file-format libraries stay inside the library.
target_compile_features(CarrelonC6 PUBLIC cxx_std_20)

install(TARGETS CarrelonC6 EXPORT CarrelonTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CARRELON_INCLUDEDIR})
foreach(header IN LISTS CARRELON_PUBLIC_HEADERS)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${header} DESTINATION ${CARRELON_INCLUDEDIR}/${folder})
endforeach()
install(EXPORT CarrelonTargets NAMESPACE Carrelon:: DESTINATION ${CARRELON_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/CarrelonConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/CarrelonConfig.cmake
                              INSTALL_DESTINATION ${CARRELON_CMAKEDIR})
# Before 1.0 only the same minor version is compatible.
if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(compatibility SameMinorVersion)
else()
    set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CarrelonConfigVersion.cmake
                                 COMPATIBILITY ${compatibility})
install(FILES ${PROJECT_BINARY_DIR}/CarrelonConfig.cmake
              ${PROJECT_BINARY_DIR}/CarrelonConfigVersion.cmake
        DESTINATION ${CARRELON_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so an install moved elsewhere (or made
# with `cmake --install --prefix`) still names the right folders.
file(RELATIVE_PATH CARRELON_PC_TO_PREFIX /${CARRELON_PKGCONFIGDIR} /)
configure_file(${CMAKE_CURRENT_LIST_DIR}/carrelon.pc.in ${PROJECT_BINARY_DIR}/carrelon.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/carrelon.pc DESTINATION ${CARRELON_PKGCONFIGDIR})

# `cpack` in the build folder makes the Debian package of the same install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME carrelon)
set(CPACK_PACKAGE_VENDOR "Carrelon developers")
set(CPACK_PACKAGE_CONTACT "Carrelon developers <carrelon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "spreadsheet-like grid control: shared library, headers and CMake and pkg-config files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
