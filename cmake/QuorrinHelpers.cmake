include(GNUInstallDirs)

# Collects the .cpp files of the given folders for this platform: a file ending in _win32.cpp is
# built only for Windows, one ending in _posix.cpp or _headless.cpp only elsewhere.
function(quorrin_platform_sources out)
  set(result "")
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f IN LISTS files)
      if(f MATCHES "_win32\\.cpp$" AND NOT WIN32)
        continue()
      endif()
      if(f MATCHES "_(posix|headless)\\.cpp$" AND WIN32)
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(quorrin_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
endfunction()

# The static library of one layer (platform, util, exchange, flip, …), Quorrin::NAME, from the given
# sources. Headers are named from the source tree's root ("platform/system.h"). Its objects are
# position-independent with hidden symbols, so that the programs and the shared library link the
# same ones. The layer links only the layers below it (the caller says which), and the build holds
# it to that (quorrin_layer_check).
function(quorrin_layer target name)
  add_library(${target} STATIC ${ARGN})
  add_library(Quorrin::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${name}
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quorrin>)
  quorrin_warnings(${target})
  quorrin_layer_check(${target})
endfunction()

# Holds a layer to the layers below it. Static libraries leave undefined symbols to the program, so a
# layer that called into one above it would still link wherever the program links both; here a
# program is made of every object of the layer and nothing but what the layer itself links, and a
# use of anything else leaves a symbol undefined and fails the build. Only in Quorrin's own build
# (a fuzz build's objects need libFuzzer's run-time library to link at all).
function(quorrin_layer_check target)
  if(NOT PROJECT_IS_TOP_LEVEL OR QUORRIN_BUILD_FUZZ)
    return()
  endif()
  add_executable(${target}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${target}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
endfunction()

# The Windows architecture of this build, as a manifest names it and as the ZIP's name says it.
function(quorrin_windows_arch manifest_out zip_out)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(${manifest_out} x86 PARENT_SCOPE)
    set(${zip_out} win32 PARENT_SCOPE)
  else()
    set(${manifest_out} amd64 PARENT_SCOPE)
    set(${zip_out} win64 PARENT_SCOPE)
  endif()
endfunction()

# Sets out to where a sanitizer reaches the link of an executable made in the calling directory, as
# "-fsanitize=… in NAME", or to "" when none does. A sanitizer needs its run-time library loaded with
# the program, whoever asked for it: the flags the compiler driver gets when it links are
# CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, each also for every configuration the build makes, and
# the link options the project adds to every target (QUORRIN_SANITIZE's, for one).
function(quorrin_sanitizer_at_link out)
  set(names CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  else()
    set(configs ${CMAKE_BUILD_TYPE})
  endif()
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" config)
    list(APPEND names CMAKE_CXX_FLAGS_${config} CMAKE_EXE_LINKER_FLAGS_${config})
  endforeach()
  get_directory_property(project_link_options LINK_OPTIONS)
  list(JOIN project_link_options " " PROJECT_LINK_OPTIONS)
  list(APPEND names PROJECT_LINK_OPTIONS)
  foreach(name IN LISTS names)
    if(" ${${name}} " MATCHES "[ \t](-fsanitize=[^ \t]*)")
      if(name STREQUAL "PROJECT_LINK_OPTIONS")
        set(name "the project's link options")
      endif()
      set(${out} "${CMAKE_MATCH_1} in ${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
