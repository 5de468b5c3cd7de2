# What `cmake --install` puts under the prefix: the library (with its SONAME links), the
# public headers, the CMake package (find_package(ZANEngine CONFIG) gives ZANEngine::ZANEngine),
# the pkg-config file zanengine.pc and the zan tool (when ZAN_BUILD_TOOLS builds it).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zan_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZANEngine)

install(TARGETS ZANEngine EXPORT ZANEngineTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/zan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

# The tool (when it is built) finds the library it was installed with.
if(TARGET zan)
  set_target_properties(zan PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS zan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT ZANEngineTargets NAMESPACE ZANEngine:: DESTINATION ${zan_cmake_dir})
configure_package_config_file(cmake/ZANEngineConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ZANEngineConfig.cmake INSTALL_DESTINATION ${zan_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZANEngineConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZANEngineConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ZANEngineConfigVersion.cmake DESTINATION ${zan_cmake_dir})

# Relocatable: the prefix is taken from where the file lies.
file(RELATIVE_PATH zan_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" zan_pc_to_prefix "${zan_pc_to_prefix}")
configure_file(cmake/zanengine.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zanengine.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zanengine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
