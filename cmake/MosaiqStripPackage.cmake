# Run by CPack on the staged files before it builds the package: strips the programs with
# the options dh_strip uses, dropping the .comment and .note sections too.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_MOSAIQ_GAMESDIR}/[^/]+$")
if(NOT staged)
  message(FATAL_ERROR "No program staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS staged)
  execute_process(
    COMMAND "${CPACK_MOSAIQ_STRIP}" --remove-section=.comment --remove-section=.note
            --strip-unneeded "${program}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot strip ${program}")
  endif()
endforeach()
