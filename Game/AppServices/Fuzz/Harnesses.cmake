# The game's fuzz harnesses go into one program per use, not one each: every program links the
# whole game (under the sanitizers a link of about 4.5 CPU-s and 400 MB), and the 21 fuzzers and
# 10 seed replays were 31 of them. Each harness file is compiled with its two libFuzzer entries
# renamed after the harness; HarnessTable.cpp finds them by that name.
#   GameFuzzers: every harness under libFuzzer (clang, -DORVAN_BUILD_FUZZERS=ON), started through
#     a link named NameFuzzer beside it, so each fuzzer keeps its program name.
#   GameSeedReplay NAME FOLDER...: one harness over its kept seeds, in every test build.

# orvan_game_harness(NAME SOURCE [FUZZED...]): a harness of GameFuzzers; FUZZED are the game's
# sources it drives (they take the coverage counters and the optimiser, orvan_fuzzed_sources).
function(orvan_game_harness name source)
  set_property(GLOBAL APPEND PROPERTY ORVAN_GAME_HARNESSES "${name}:${source}")
  set_property(GLOBAL APPEND PROPERTY ORVAN_GAME_HARNESS_FUZZED ${ARGN})
endfunction()

# orvan_game_harness_program(TARGET NAME:SOURCE...): the harnesses' files and their table in TARGET.
function(orvan_game_harness_program target)
  set(_table "")
  foreach(_pair IN LISTS ARGN)
    string(FIND "${_pair}" ":" _colon)
    string(SUBSTRING "${_pair}" 0 ${_colon} _name)
    math(EXPR _from "${_colon} + 1")
    string(SUBSTRING "${_pair}" ${_from} -1 _source)
    target_sources(${target} PRIVATE ${_source})
    set_source_files_properties(${_source} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_DEFINITIONS "LLVMFuzzerInitialize=${_name}_Initialize;LLVMFuzzerTestOneInput=${_name}_TestOneInput"
      SKIP_UNITY_BUILD_INCLUSION ON)
    string(APPEND _table "ORVAN_HARNESS(${_name})\n")
  endforeach()
  set(_folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-harnesses)
  file(CONFIGURE OUTPUT ${_folder}/GameFuzzHarnesses.inc CONTENT "${_table}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HarnessTable.cpp)
  target_include_directories(${target} PRIVATE ${_folder})
  target_compile_options(${target} PRIVATE ${ORVAN_WARNINGS})
  target_link_libraries(${target} PRIVATE OrvanGame)
endfunction()

# After the Fuzz folders have named their harnesses: GameFuzzers and its links.
function(orvan_game_fuzzers)
  get_property(_harnesses GLOBAL PROPERTY ORVAN_GAME_HARNESSES)
  get_property(_fuzzed GLOBAL PROPERTY ORVAN_GAME_HARNESS_FUZZED)
  if(NOT _harnesses)
    return()
  endif()
  add_executable(GameFuzzers ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GameFuzzers.cpp)
  target_compile_options(GameFuzzers PRIVATE -fsanitize=fuzzer)
  target_link_options(GameFuzzers PRIVATE -fsanitize=fuzzer)
  orvan_game_harness_program(GameFuzzers ${_harnesses})
  list(REMOVE_DUPLICATES _fuzzed)
  orvan_fuzzed_sources(GameFuzzers OrvanGame ${_fuzzed})
  set(_links)
  foreach(_pair IN LISTS _harnesses)
    string(REGEX REPLACE ":.*" "" _name "${_pair}")
    list(APPEND _links COMMAND ${CMAKE_COMMAND} -E create_symlink GameFuzzers $<TARGET_FILE_DIR:GameFuzzers>/${_name}Fuzzer)
  endforeach()
  add_custom_command(TARGET GameFuzzers POST_BUILD ${_links} VERBATIM)
endfunction()
