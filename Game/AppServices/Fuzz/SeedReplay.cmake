# The harnesses whose corpora are kept in the tree, each run over its seeds in the
# ordinary build: the entry function and the harness's own set-up, no test world.
foreach(_pair CommandPayload:command-corpus MessageAnswer:message-corpus)
  string(REPLACE ":" ";" _parts "${_pair}")
  list(GET _parts 0 _target)
  list(GET _parts 1 _corpus)
  add_executable(OnlineContent${_target}SeedReplay ${CMAKE_CURRENT_LIST_DIR}/${_target}Fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/SeedReplay.cpp)
  target_link_libraries(OnlineContent${_target}SeedReplay PRIVATE OrvanGame)
  add_test(NAME OnlineContentFuzz.The${_target}HarnessRunsItsSeedsOnItsOwnSetUp
    COMMAND OnlineContent${_target}SeedReplay ${CMAKE_CURRENT_LIST_DIR}/${_corpus})
endforeach()
foreach(_pair LoginAnswer:login-corpus UploadAnswer:upload-corpus ConfigAnswer:config-corpus TimeHeader:time-corpus StoredConfig:stored-corpus
    NotificationPayload:payload-corpus LinkQuery:link-corpus GraphResults:graph-corpus)
  string(REPLACE ":" ";" _parts "${_pair}")
  list(GET _parts 0 _target)
  list(GET _parts 1 _corpus)
  add_executable(AppServices${_target}SeedReplay ${CMAKE_CURRENT_LIST_DIR}/${_target}Fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/SeedReplay.cpp)
  target_link_libraries(AppServices${_target}SeedReplay PRIVATE OrvanGame)
  add_test(NAME AppServicesFuzz.The${_target}HarnessRunsItsSeedsOnItsOwnSetUp
    COMMAND AppServices${_target}SeedReplay ${CMAKE_CURRENT_LIST_DIR}/${_corpus})
endforeach()
