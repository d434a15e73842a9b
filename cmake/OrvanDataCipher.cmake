# The data cipher's key and initialisation vector are settings of the build: a
# file of two lines of 32 hexadecimal digits (key, then vector), made once from
# the system's random source when missing and kept from then on. Every build
# that must read the same saves names the same file. The game compiles the
# values into a generated source of the build tree (Game/CMakeLists.txt); the
# end-to-end test decrypts with them. They are never printed.
include_guard(GLOBAL)
set(ORVAN_DATA_CIPHER_KEY_FILE "${CMAKE_BINARY_DIR}/settings/data-cipher.key" CACHE FILEPATH
    "The data cipher's key and vector (two lines of 32 hex digits), generated when missing")
if(NOT EXISTS "${ORVAN_DATA_CIPHER_KEY_FILE}")
  execute_process(COMMAND od -An -tx1 -N32 /dev/urandom OUTPUT_VARIABLE _cipher_random RESULT_VARIABLE _cipher_rc)
  string(REGEX REPLACE "[ \n]" "" _cipher_random "${_cipher_random}")
  string(LENGTH "${_cipher_random}" _cipher_len)
  if(NOT _cipher_rc EQUAL 0 OR NOT _cipher_len EQUAL 64)
    message(FATAL_ERROR "could not read 32 random bytes for the data cipher's settings")
  endif()
  string(SUBSTRING "${_cipher_random}" 0 32 _cipher_key)
  string(SUBSTRING "${_cipher_random}" 32 32 _cipher_iv)
  file(WRITE "${ORVAN_DATA_CIPHER_KEY_FILE}" "${_cipher_key}\n${_cipher_iv}\n")
  file(CHMOD "${ORVAN_DATA_CIPHER_KEY_FILE}" PERMISSIONS OWNER_READ OWNER_WRITE)
  message(STATUS "Data cipher settings generated into ${ORVAN_DATA_CIPHER_KEY_FILE}")
endif()
