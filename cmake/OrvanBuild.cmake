# Shared build settings and the helpers every module's CMakeLists uses.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

find_program(ORVAN_CCACHE ccache)
if(ORVAN_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ORVAN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVAN_CCACHE})
endif()

# lld links the sanitized test programs several times faster than the default linker.
if(ORVAN_FAST_LINKER)
  find_program(ORVAN_LLD ld.lld)
  if(ORVAN_LLD)
    add_link_options(-fuse-ld=lld)
    # Each test program links most of the engine, so their total size is what decides the
    # build folder's size (a sanitized build: over a hundred programs of 400 MB): unused
    # sections dropped and debug sections compressed, about a seventh less disk. Programs
    # stay position-independent: a fixed-address sanitized player made LeakSanitizer lose
    # Mesa's globals as roots and report the driver's state as leaked.
    add_link_options(-Wl,--gc-sections -Wl,--compress-debug-sections=zlib)
  endif()
endif()

# Value maths must not change with the optimiser.
add_compile_options(-ffp-contract=off)
# 16-byte compare-and-swap for the lock-free containers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-mcx16)
endif()
set(ORVAN_WARNINGS -Wall -Wextra)
# CI's build keeps the tree warning-free. Only the tree's own targets take it: the
# third-party sources compiled here keep their warnings (or none, -w).
if(ORVAN_WERROR)
  list(APPEND ORVAN_WARNINGS -Werror)
endif()

if(ORVAN_LINE_TABLES_ONLY)
  foreach(_lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${_lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${_lang}_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${_lang}_FLAGS_DEBUG "${CMAKE_${_lang}_FLAGS_DEBUG}")
  endforeach()
endif()
# Test executables: optimised less than the code they test, which is most of
# their build time (gtest's macros expand to a great deal of code).
set(ORVAN_TEST_OPTIONS)
if(ORVAN_FAST_TEST_BUILD AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORVAN_TEST_OPTIONS -O1)
  # Under AddressSanitizer the optimiser is most of a test's compile time (a test
  # blob: 15 s at -O0, 51 s at -O1); the code under test keeps its -O2.
  if(ORVAN_SANITIZE MATCHES "address")
    set(ORVAN_TEST_OPTIONS -O0)
  endif()
endif()

if(ORVAN_SANITIZE)
  string(REPLACE ";" "," _san "${ORVAN_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san})
  add_compile_definitions(ORVAN_SANITIZER_BUILD=1)
  # clang leaves the checks out of third-party headers named in the list, so every
  # program (not only the test runner, which loads the run-time suppressions) runs
  # them clean.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND ORVAN_SANITIZE MATCHES "undefined")
    add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/SanitizerIgnoreList.txt)
    # clang 14 cannot assemble a coroutine with the function-type check ("Cannot
    # represent a difference across sections"); later versions can.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
      add_compile_options(-fno-sanitize=function)
    endif()
  endif()
endif()

# Fuzz builds: any sanitizer finding ends the run (a report that scrolls past is no
# finding). Coverage counters go only into the libraries a fuzzer links
# (orvan_finish_build, below): elsewhere they cost compile time and find nothing.
if(ORVAN_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVAN_BUILD_FUZZERS needs clang")
  endif()
  add_compile_options(-fno-sanitize-recover=all)
endif()

# CI's AddressSanitizer build: the optimiser is most of its compile time, so the test code and
# the programs' own sources compile at -O0. The libraries the fuzzers link keep their -O2
# (orvan_finish_build); the tree's other libraries are -O1: at -O0 the player cases, which
# are most of CI's CPU, paid more for them than their compile saved (docs/architecture.md).
set(_orvan_fast_sanitized OFF)
if(_orvan_ci_build AND ORVAN_SANITIZE MATCHES "address")
  set(_orvan_fast_sanitized ON)
endif()
option(ORVAN_OPTIMIZE_FUZZED_ONLY "Sanitized builds: -O0, but the fuzzed libraries -O2 and the others ORVAN_SANITIZED_HOT_LIBRARIES" ${_orvan_fast_sanitized})
set(ORVAN_OPTIMIZED_TOOL_LIBRARIES OrvanDataBuild CACHE STRING
  "With ORVAN_OPTIMIZE_FUZZED_ONLY: tool libraries that keep -O2 all the same (the tests run them often)")
set(ORVAN_SANITIZED_HOT_LIBRARIES ALL CACHE STRING
  "With ORVAN_OPTIMIZE_FUZZED_ONLY: libraries compiled at -O1 all the same (ALL: every library of the tree but test helpers)")
if(ORVAN_OPTIMIZE_FUZZED_ONLY)
  add_compile_options(-O0)
  # Nor line tables in its test code (a sixth of a test blob's compile): a report's frames in a test
  # name their functions, the engine's keep their files and lines, and a failed check prints its own.
  list(APPEND ORVAN_TEST_OPTIONS -g0)
endif()

if(ORVAN_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # gcc takes the sources a blob includes for headers and warns about every test
  # fixture in an anonymous namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Precompiled headers, where a clean build is what runs (CI's unity builds): the
# standard headers, and for test code GoogleTest too, are compiled once per build
# folder and every library and test executable reuses that one header instead of
# parsing them again in each blob. A precompiled header only fits code compiled
# with the same language options (clang refuses one built at another -O level or
# with other fuzz coverage flags), so there are two: one with the libraries' and
# programs' options, one with the test code's (ORVAN_TEST_OPTIONS). Developers'
# separate-file builds keep plain includes: they recompile a file at a time, and
# every file must still compile with the headers it includes itself.
option(ORVAN_PRECOMPILED_HEADERS "Share one precompiled header of the standard headers (and GoogleTest) across targets" ${ORVAN_UNITY_BUILD})
set(ORVAN_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <charconv> <chrono> <climits> <cmath>
  <condition_variable> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque>
  <exception> <fstream> <functional> <initializer_list> <iterator> <limits> <map> <memory> <mutex>
  <new> <numeric> <optional> <random> <set> <span> <sstream> <stdexcept> <string> <string_view>
  <thread> <tuple> <type_traits> <typeinfo> <unordered_map> <unordered_set> <utility> <vector>)
set(ORVAN_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# gcc takes a precompiled header only where every macro its headers test is
# defined as it was when the header was made. SDL's flags define _REENTRANT for
# every user of the platform layer; defined for all, one header fits all.
if(ORVAN_PRECOMPILED_HEADERS)
  add_compile_definitions(_REENTRANT)
endif()
# The compiler cache takes a precompiled header's users only when told that the
# header's macros and time stamps may be trusted.
if(ORVAN_PRECOMPILED_HEADERS AND ORVAN_CCACHE)
  set(_orvan_ccache_pch env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ORVAN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_orvan_ccache_pch})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_orvan_ccache_pch})
endif()

# orvan_precompiled_headers(TARGET library|fuzzed|test|hot): TARGET reuses the shared
# precompiled header of its kind ("test": compiled with ORVAN_TEST_OPTIONS, "fuzzed":
# with ORVAN_FUZZED_OPTIONS, "hot": at -O1).
function(orvan_precompiled_headers target kind)
  if(NOT ORVAN_PRECOMPILED_HEADERS)
    return()
  endif()
  if(kind STREQUAL "library")
    set(_pch OrvanPrecompiledLibrary)
  elseif(kind STREQUAL "fuzzed")
    set(_pch OrvanPrecompiledFuzzed)
  elseif(kind STREQUAL "test")
    set(_pch OrvanPrecompiledTest)
  elseif(kind STREQUAL "hot")
    set(_pch OrvanPrecompiledHot)
  else()
    message(FATAL_ERROR "orvan_precompiled_headers: kind is library, fuzzed, test or hot, not ${kind}")
  endif()
  if(NOT TARGET ${_pch})
    # An object library of one empty source: it exists to compile the header.
    set(_src ${CMAKE_BINARY_DIR}/${_pch}.cpp)
    if(NOT EXISTS ${_src})
      file(WRITE ${_src} "// Compiles the shared precompiled header only.\n")
    endif()
    add_library(${_pch} OBJECT ${_src})
    target_compile_options(${_pch} PRIVATE ${ORVAN_WARNINGS})
    set(_headers ${ORVAN_PCH_STANDARD_HEADERS})
    if(kind STREQUAL "fuzzed")
      target_compile_options(${_pch} PRIVATE ${ORVAN_FUZZED_OPTIONS})
    endif()
    if(kind STREQUAL "hot")
      target_compile_options(${_pch} PRIVATE -O1)
    endif()
    if(kind STREQUAL "test")
      target_compile_options(${_pch} PRIVATE ${ORVAN_TEST_OPTIONS})
      target_link_libraries(${_pch} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND _headers ${ORVAN_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${_pch} PRIVATE ${_headers})
    # No time stamps in clang's header, so the cache can key on its contents.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${_pch} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_pch})
endfunction()

# Collects the sources of a module folder: every .cpp/.c below it except the
# Tests/, Fuzz/ and Bench/ folders and subfolders that are modules of their own.
function(_orvan_collect_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.inc)
  set(_keep)
  foreach(f IN LISTS _all)
    file(RELATIVE_PATH rel ${dir} ${f})
    if(rel MATCHES "(^|/)(Tests|Fuzz|Bench)/")
      continue()
    endif()
    # Skip files that belong to a nested module with its own CMakeLists.
    get_filename_component(d ${f} DIRECTORY)
    set(_nested FALSE)
    while(NOT d STREQUAL dir AND NOT d STREQUAL "/")
      if(EXISTS ${d}/CMakeLists.txt)
        set(_nested TRUE)
        break()
      endif()
      get_filename_component(d ${d} DIRECTORY)
    endwhile()
    if(NOT _nested)
      list(APPEND _keep ${f})
    endif()
  endforeach()
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

# Unity blobs: a source with a file-scope using-directive (other than of std or
# a *_detail namespace) or a using-declaration of a script-side name compiles
# alone: the script-side namespace mirrors engine names (Object, GameObject,
# EngineString ...), test helper namespaces bring it along, and a using would
# reach every later source of the blob. Code that sees only the script side (the game,
# the UI library: ORVAN_SCRIPT_SIDE_ONLY set in their folders) has no engine names for
# a script-side using-declaration to meet, so only its using-directives isolate a file.
function(_orvan_unity_isolate target)
  if(NOT ORVAN_UNITY_BUILD)
    return()
  endif()
  set(_isolating "^(using[ \t]+namespace[ \t]+[A-Za-z_:]+[ \t]*;|[ \t]*using[ \t]+OrvanEngine::)")
  if(ORVAN_SCRIPT_SIDE_ONLY)
    set(_isolating "^using[ \t]+namespace[ \t]+[A-Za-z_:]+[ \t]*;")
  endif()
  get_target_property(_srcs ${target} SOURCES)
  foreach(f IN LISTS _srcs)
    if(f MATCHES "\\.(cpp|cc)$")
      file(STRINGS ${f} _using REGEX "${_isolating}")
      list(FILTER _using EXCLUDE REGEX "namespace[ \t]+(std|[A-Za-z_:]*_detail)[ \t]*;")
      if(_using)
        set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# orvan_add_library(NAME DEPS <libs...> [SOURCES extra...])
# Builds a static library from every source of the current folder.
function(orvan_add_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES;PRIVATE_DEPS" ${ARGN})
  _orvan_collect_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} STATIC ${srcs} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVAN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  _orvan_unity_isolate(${name})
  orvan_precompiled_headers(${name} library)
endfunction()

# orvan_add_tests(LIB [DEPS more...])
# One test executable per library, from every Tests/*.cpp below the folder.
function(orvan_add_tests lib)
  if(NOT ORVAN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/Tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  # Tests of nested modules (folders with a CMakeLists of their own) are theirs.
  set(_own)
  foreach(f IN LISTS _tests)
    get_filename_component(d ${f} DIRECTORY)
    set(_nested FALSE)
    while(NOT d STREQUAL CMAKE_CURRENT_SOURCE_DIR AND NOT d STREQUAL "/")
      if(EXISTS ${d}/CMakeLists.txt)
        set(_nested TRUE)
        break()
      endif()
      get_filename_component(d ${d} DIRECTORY)
    endwhile()
    if(NOT _nested)
      list(APPEND _own ${f})
    endif()
  endforeach()
  set(_tests ${_own})
  # A build for some suites only (CI's ThreadSanitizer build): the files that define
  # none of them are left out, helpers without cases stay.
  if(ORVAN_TEST_SUITES)
    set(_suites)
    foreach(_s IN LISTS ORVAN_TEST_SUITES)
      string(REGEX REPLACE "^.*/" "" _s "${_s}")
      list(APPEND _suites ${_s})
    endforeach()
    string(REPLACE ";" "|" _suites "${_suites}")
    set(_case "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\([ \t]*")
    set(_kept)
    foreach(f IN LISTS _tests)
      file(STRINGS ${f} _cases REGEX "${_case}[A-Za-z0-9_]+[ \t]*,")
      file(STRINGS ${f} _wanted REGEX "${_case}(${_suites})[ \t]*,")
      if(NOT _cases OR _wanted)
        list(APPEND _kept ${f})
      endif()
    endforeach()
    set(_tests ${_kept})
    # The executable stays (its folder may configure it further), empty of cases.
    if(NOT _tests)
      set(_tests ${CMAKE_CURRENT_BINARY_DIR}/${lib}TestsWithoutSuites.cpp)
      file(WRITE ${_tests} "// None of the suites this build was asked for are defined here.\n")
    endif()
  endif()
  if(NOT _tests)
    return()
  endif()
  set(t ${lib}Tests)
  add_executable(${t} ${_tests})
  target_compile_options(${t} PRIVATE ${ORVAN_WARNINGS} ${ORVAN_TEST_OPTIONS})
  target_compile_definitions(${t} PRIVATE ORVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${t} PRIVATE ${lib} ${A_DEPS} GTest::gtest GTest::gmock OrvanTestMain)
  _orvan_unity_isolate(${t})
  orvan_precompiled_headers(${t} test)
  orvan_register_tests(${t} ${lib} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

set(ORVAN_TEST_SUITES "" CACHE STRING "Build only the test files defining these GoogleTest suites (empty: all)")

# orvan_register_tests(EXE LABEL WORKDIR): one CTest test per case (ctest -R picks cases by
# name), or with ORVAN_TEST_SHARDS=N the executable as N processes that each run every Nth
# case. A sanitized program takes most of a second to start, which is most of what a
# small case costs when each runs alone; CI runs shards.
set(ORVAN_TEST_SHARDS 0 CACHE STRING "0: one test per case; N: each test executable as N shards")
function(orvan_register_tests exe label workdir)
  if(ORVAN_TEST_SHARDS GREATER 0)
    math(EXPR _last "${ORVAN_TEST_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${exe}/${_i} COMMAND ${exe} WORKING_DIRECTORY ${workdir})
      set_tests_properties(${exe}/${_i} PROPERTIES LABELS ${label}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ORVAN_TEST_SHARDS};GTEST_SHARD_INDEX=${_i}")
    endforeach()
  else()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${workdir} PROPERTIES LABELS ${label})
  endif()
endfunction()

# What a library a fuzzer links compiles with on top of the rest: coverage counters
# for the fuzzer to steer by, and in CI's sanitized build its optimiser back.
set(ORVAN_FUZZED_OPTIONS)
if(ORVAN_OPTIMIZE_FUZZED_ONLY)
  list(APPEND ORVAN_FUZZED_OPTIONS -O2)
endif()
if(ORVAN_BUILD_FUZZERS)
  list(APPEND ORVAN_FUZZED_OPTIONS -fsanitize=fuzzer-no-link)
endif()

function(_orvan_directory_targets out dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _orvan_directory_targets(_more ${_sub})
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Called once every target exists: the libraries each fuzzer links itself get
# ORVAN_FUZZED_OPTIONS and the precompiled header made with them. A fuzzer that
# drives a few files of a big library names them instead (orvan_fuzzed_sources):
# only those files get the options, so its library and what it links keep the
# sanitized build's -O0 (the game's fuzzers made the whole game, the UI library
# and the script API -O2 with coverage counters, about a third of CI's compile).
function(orvan_finish_build)
  _orvan_fuzzed_build()
  # The sanitized build's hot libraries: at -O1 (with a precompiled header made so, which an
  # -O0 one would not fit), unless a fuzzer's options made them -O2 already.
  if(ORVAN_OPTIMIZE_FUZZED_ONLY)
    set(_hot ${ORVAN_SANITIZED_HOT_LIBRARIES})
    if(_hot STREQUAL "ALL")
      _orvan_tree_libraries(_hot)
    endif()
    foreach(_t IN LISTS _hot)
      if(NOT TARGET ${_t})
        continue()
      endif()
      get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(_options ${_t} COMPILE_OPTIONS)
      if(_reuse STREQUAL "OrvanPrecompiledFuzzed" OR "-O2" IN_LIST _options)
        continue()
      endif()
      target_compile_options(${_t} PRIVATE -O1)
      if(_reuse STREQUAL "OrvanPrecompiledLibrary")
        orvan_precompiled_headers(${_t} hot)
      endif()
    endforeach()
  endif()
endfunction()

# The tree's own static libraries, without the shared precompiled headers' objects and the
# test helpers (what links GoogleTest is test code: it keeps the test options).
function(_orvan_tree_libraries out)
  _orvan_directory_targets(_all ${PROJECT_SOURCE_DIR})
  set(_libs)
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(_deps ${_t} LINK_LIBRARIES)
    if(_deps AND (_deps MATCHES "GTest::"))
      continue()
    endif()
    list(APPEND _libs ${_t})
  endforeach()
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

function(_orvan_fuzzed_build)
  # The data builder runs in most player cases, at the whole sample tree each time: at -O0
  # under the sanitizers a build of it took 6.5 CPU-s. Its own library keeps the optimiser
  # (no coverage counters: no fuzzer steers by them), without the shared precompiled header,
  # which was made at -O0.
  if(ORVAN_OPTIMIZE_FUZZED_ONLY)
    foreach(_t IN LISTS ORVAN_OPTIMIZED_TOOL_LIBRARIES)
      if(TARGET ${_t})
        target_compile_options(${_t} PRIVATE -O2)
        set_target_properties(${_t} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  if(NOT ORVAN_FUZZED_OPTIONS)
    return()
  endif()
  _orvan_directory_targets(_all ${PROJECT_SOURCE_DIR})
  set(_fuzzers)
  set(_all_fuzzers)
  foreach(_t IN LISTS _all)
    get_target_property(_link ${_t} LINK_OPTIONS)
    if(_link AND "-fsanitize=fuzzer" IN_LIST _link)
      list(APPEND _all_fuzzers ${_t})
      get_target_property(_library ${_t} ORVAN_FUZZED_LIBRARY)
      get_target_property(_sources ${_t} ORVAN_FUZZED_SOURCES)
      if(_library AND _sources)
        # Compiled alone (a source with options of its own leaves the unity blobs), without
        # the library's precompiled header, which was made with the library's options.
        set_source_files_properties(${_sources} TARGET_DIRECTORY ${_library} PROPERTIES
          COMPILE_OPTIONS "${ORVAN_FUZZED_OPTIONS}" SKIP_PRECOMPILE_HEADERS ON)
      else()
        list(APPEND _fuzzers ${_t})
      endif()
    endif()
  endforeach()
  if(NOT _all_fuzzers)
    return()
  endif()
  # The fuzzers' own sources are optimised like the code they drive.
  foreach(_t IN LISTS _all_fuzzers)
    if(ORVAN_OPTIMIZE_FUZZED_ONLY)
      target_compile_options(${_t} PRIVATE -O2)
    endif()
  endforeach()
  if(NOT _fuzzers)
    return()
  endif()
  # The libraries a fuzzer links itself are the ones it drives: they take the options; what they
  # link keeps the build's own. (Given to everything the fuzzers reached, the options made most
  # of the engine -O2 with compare hooks: a sixth more compile for those libraries, and hooks that
  # every test and player run called.)
  set(_reached)
  foreach(_t IN LISTS _fuzzers)
    get_target_property(_deps ${_t} LINK_LIBRARIES)
    if(_deps)
      list(APPEND _reached ${_deps})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _reached)
  foreach(_t IN LISTS _reached)
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    get_target_property(_alias ${_t} ALIASED_TARGET)
    if(_imported OR _alias)
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    if(_t IN_LIST _fuzzers OR NOT _type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      continue()
    endif()
    target_compile_options(${_t} PRIVATE ${ORVAN_FUZZED_OPTIONS})
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_reuse STREQUAL "OrvanPrecompiledLibrary")
      orvan_precompiled_headers(${_t} fuzzed)
    endif()
  endforeach()
endfunction()

# orvan_fuzzed_sources(FUZZER LIBRARY SOURCE...): FUZZER drives SOURCEs of LIBRARY
# (absolute paths), which alone take the fuzzed options (orvan_finish_build).
function(orvan_fuzzed_sources fuzzer library)
  set_target_properties(${fuzzer} PROPERTIES ORVAN_FUZZED_LIBRARY ${library} ORVAN_FUZZED_SOURCES "${ARGN}")
endfunction()
