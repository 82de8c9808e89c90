# cmake -DMAN=<man> -DPAGES=<page;...> -P CheckManPages.cmake
# Fails when a page is missing, renders to nothing, or makes man or groff warn.
foreach(page IN LISTS PAGES)
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "${page} is missing")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8 "${MAN}" --warnings -l "${page}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "SYNOPSIS")
    message(FATAL_ERROR "${page}: exit ${result}, warnings:\n${warnings}")
  endif()
  message(STATUS "${page}: renders without warnings")
endforeach()
