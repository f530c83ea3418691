# qv_soname(OUT PREFIX): the soname of the shared library that pkg_check_modules(PREFIX ...)
# found (the first of PREFIX_LINK_LIBRARIES that has one), read from its dynamic section, for a
# library the program loads with dlopen when first needed.
function(qv_soname out prefix)
  foreach(_lib IN LISTS ${prefix}_LINK_LIBRARIES)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_lib} OUTPUT_VARIABLE _dump
                    RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND _dump MATCHES "SONAME +([^\n ]+)")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No soname found in ${${prefix}_LINK_LIBRARIES}")
endfunction()
