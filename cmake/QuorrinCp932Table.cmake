# The CP932 tables of platform/cp932_posix.cpp, made at build time from the build machine's iconv by
# platform/tools/make_cp932_table.cpp (Windows has the code page in the system and needs none).
function(quorrin_cp932_table target)
  if(CMAKE_CROSSCOMPILING)
    # The table maker runs where the build runs; a cross build would have to build it for that
    # machine first, and no such build exists yet.
    message(FATAL_ERROR "a cross build for a system other than Windows cannot make the CP932 tables")
  endif()
  add_executable(quorrin_make_cp932_table ${PROJECT_SOURCE_DIR}/platform/tools/make_cp932_table.cpp)
  quorrin_warnings(quorrin_make_cp932_table)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${dir}/platform/cp932_table.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/platform
    COMMAND quorrin_make_cp932_table ${dir}/platform/cp932_table.inc
    DEPENDS quorrin_make_cp932_table
    COMMENT "Making the CP932 tables from iconv"
    VERBATIM)
  quorrin_layer_variants(libs ${target})
  foreach(lib IN LISTS libs)
    target_sources(${lib} PRIVATE ${dir}/platform/cp932_table.inc)
    target_include_directories(${lib} PRIVATE $<BUILD_INTERFACE:${dir}>)
  endforeach()
endfunction()
