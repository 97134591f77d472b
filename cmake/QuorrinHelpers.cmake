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

# One static library of a layer's sources, linking the given libraries of the layers below it.
# Headers are named from the source tree's root ("platform/system.h").
function(quorrin_layer_library lib)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "USES;SOURCES")
  add_library(${lib} STATIC ${L_SOURCES})
  target_link_libraries(${lib} PUBLIC ${L_USES})
  target_compile_features(${lib} PUBLIC cxx_std_20)
  target_include_directories(${lib} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quorrin>)
  quorrin_warnings(${lib})
endfunction()

# quorrin_layer(TARGET NAME [USES LOWER...] [PROGRAMS_ONLY] SOURCES ...): the static library of one
# layer (platform, util, exchange, flip, …), Quorrin::NAME, linking only the layers it names, which
# the build holds it to (quorrin_layer_check). Where the shared library is built from position-
# independent objects (QUORRIN_SHARED_LAYERS), the same sources also make TARGET_shared for it,
# position-independent with hidden symbols and linking the lower layers' _shared libraries; the
# programs keep the objects the compiler makes by default, since position-independent ones cost them
# calls into the C++ library through the procedure linkage table and thread-local data through the
# general model (0.5 % more instructions on a 1,000,000-entity flip). PROGRAMS_ONLY: a layer the
# shared library does not use.
function(quorrin_layer target name)
  cmake_parse_arguments(PARSE_ARGV 2 L "PROGRAMS_ONLY" "" "USES;SOURCES")
  quorrin_layer_library(${target} USES ${L_USES} SOURCES ${L_SOURCES})
  add_library(Quorrin::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  quorrin_layer_check(${target})
  if(QUORRIN_SHARED_LAYERS AND NOT L_PROGRAMS_ONLY)
    list(TRANSFORM L_USES APPEND _shared)
    quorrin_layer_library(${target}_shared USES ${L_USES} SOURCES ${L_SOURCES})
    set_target_properties(${target}_shared PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()

# The libraries quorrin_layer made of a layer: TARGET, and TARGET_shared where there is one.
function(quorrin_layer_variants out target)
  set(variants ${target})
  if(TARGET ${target}_shared)
    list(APPEND variants ${target}_shared)
  endif()
  set(${out} ${variants} PARENT_SCOPE)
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
