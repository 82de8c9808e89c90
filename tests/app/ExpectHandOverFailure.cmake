# Runs PROGRAM with PRELOAD preloaded: it must say why on standard error, in one line,
# and exit non-zero, without opening a window or hanging.
set(ENV{LD_PRELOAD} "${PRELOAD}")
# A sanitizer runtime must come first among the preloads; it has its own.
set(ENV{ASAN_OPTIONS} "verify_asan_link_order=0:$ENV{ASAN_OPTIONS}")
execute_process(COMMAND "${PROGRAM}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "exit '${result}', expected a non-zero exit code\nstderr: ${err}")
endif()
if(NOT err MATCHES "cannot set up the user-interface thread's hand-over: Too many open files")
  message(FATAL_ERROR "no reason on standard error: '${err}'")
endif()
