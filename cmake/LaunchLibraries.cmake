# The launch layer loads GIO when first needed (launch/GioLibrary.cpp) rather than linking it: a
# disc's window does not wait for GIO and what it loads. The layer compiles against GIO's headers
# and links only GLib, which the toolkit loads anyway.
add_library(qv_gio_headers INTERFACE)
target_include_directories(qv_gio_headers
  INTERFACE $<TARGET_PROPERTY:PkgConfig::GIO,INTERFACE_INCLUDE_DIRECTORIES>)

# The soname that is loaded: the one of the library found at build time (GIO's comes first in
# its own link list).
qv_soname(QV_GIO_SONAME GIO)
if(NOT QV_GIO_SONAME MATCHES "^libgio-2\\.0\\.so")
  message(FATAL_ERROR "GIO's soname is not libgio-2.0's: ${QV_GIO_SONAME}")
endif()
target_compile_definitions(qv_gio_headers INTERFACE QV_GIO_SONAME="${QV_GIO_SONAME}")
