# cmake -DFILE=<path> -DEXPECTED_BYTES=<n> -P CheckFileSize.cmake
# Fails the build when a generated file does not have the length it must have.
file(SIZE "${FILE}" actual_bytes)
if(NOT actual_bytes EQUAL EXPECTED_BYTES)
    message(FATAL_ERROR "${FILE} is ${actual_bytes} bytes long, expected ${EXPECTED_BYTES}")
endif()
