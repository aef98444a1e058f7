# Headers, libraries, a CMake package (find_package(oxaVC), target oxaVC::oxavc) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS oxavc oxacore EXPORT oxaVCTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/oxavc.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT oxaVCTargets NAMESPACE oxaVC:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/oxaVC)

configure_package_config_file(cmake/oxaVCConfig.cmake.in ${PROJECT_BINARY_DIR}/oxaVCConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/oxaVC)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/oxaVCConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/oxaVCConfig.cmake ${PROJECT_BINARY_DIR}/oxaVCConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/oxaVC)

# The file finds its prefix from where it lies, so that an installed tree can move.
file(RELATIVE_PATH OXAVC_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
configure_file(cmake/oxavc.pc.in ${PROJECT_BINARY_DIR}/oxavc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/oxavc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
