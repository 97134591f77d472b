include(CMakePackageConfigHelpers)

# Quorrin::exchange with the layers under it, which its users link too (Quorrin::util,
# Quorrin::platform).
install(TARGETS quorrin_platform quorrin_util quorrin_exchange EXPORT QuorrinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES util/MyFunc.h util/correct_math.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorrin/util)
install(FILES exchange/JwwGaibu.h exchange/line_array.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorrin/exchange)
install(FILES platform/textfile.h platform/system.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorrin/platform)
install(EXPORT QuorrinTargets NAMESPACE Quorrin:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorrin)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuorrinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuorrinConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorrin)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorrinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuorrinConfig.cmake ${PROJECT_BINARY_DIR}/QuorrinConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorrin)
