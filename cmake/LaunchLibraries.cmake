# The launch layer loads GIO when first needed (launch/GioLibrary.cpp) rather than linking it: a
# disc's window does not wait for GIO and what it loads. The layer compiles against GIO's headers
# and links only GLib, which the toolkit loads anyway.
add_library(qv_gio_headers INTERFACE)
target_include_directories(qv_gio_headers
  INTERFACE $<TARGET_PROPERTY:PkgConfig::GIO,INTERFACE_INCLUDE_DIRECTORIES>)

# The soname that is loaded: the one of the library found at build time.
set(_gio_library "")
foreach(_lib IN LISTS GIO_LINK_LIBRARIES)
  if(_lib MATCHES "/libgio-2\\.0\\.so$")
    set(_gio_library ${_lib})
  endif()
endforeach()
if(NOT _gio_library OR NOT CMAKE_OBJDUMP)
  message(FATAL_ERROR "cannot find libgio-2.0.so or objdump to read GIO's soname")
endif()
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_gio_library} OUTPUT_VARIABLE _gio_dump
                RESULT_VARIABLE _gio_rc)
string(REGEX MATCH "SONAME +([^ \n]+)" _gio_match "${_gio_dump}")
if(NOT _gio_rc EQUAL 0 OR NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "cannot read the soname of ${_gio_library}")
endif()
set(QV_GIO_SONAME ${CMAKE_MATCH_1})
target_compile_definitions(qv_gio_headers INTERFACE QV_GIO_SONAME="${QV_GIO_SONAME}")
