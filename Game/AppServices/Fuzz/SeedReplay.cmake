# The harnesses whose corpora are kept in the tree, each run over its seeds in the
# ordinary build: the entry function and the harness's own set-up, no test world.
# One program for all of them (Harnesses.cmake); the first argument names the harness.
add_executable(GameSeedReplay ${CMAKE_CURRENT_LIST_DIR}/SeedReplay.cpp)
set(_replayed)
foreach(_entry OnlineContent:CommandPayload:command-corpus OnlineContent:MessageAnswer:message-corpus
    AppServices:LoginAnswer:login-corpus AppServices:UploadAnswer:upload-corpus AppServices:ConfigAnswer:config-corpus
    AppServices:TimeHeader:time-corpus AppServices:StoredConfig:stored-corpus AppServices:NotificationPayload:payload-corpus
    AppServices:LinkQuery:link-corpus AppServices:GraphResults:graph-corpus)
  string(REPLACE ":" ";" _parts "${_entry}")
  list(GET _parts 0 _area)
  list(GET _parts 1 _target)
  list(GET _parts 2 _corpus)
  list(APPEND _replayed "${_area}${_target}:${CMAKE_CURRENT_LIST_DIR}/${_target}Fuzzer.cpp")
  add_test(NAME ${_area}Fuzz.The${_target}HarnessRunsItsSeedsOnItsOwnSetUp
    COMMAND GameSeedReplay ${_area}${_target} ${CMAKE_CURRENT_LIST_DIR}/${_corpus})
endforeach()
orvan_game_harness_program(GameSeedReplay ${_replayed})
