# What every target of the tree is built with: the warnings and the strict
# text definitions. Each target links kestrovan_common, and the check at the
# end of the top CMakeLists.txt refuses a target that does not.
#
# Names in the receiver files are single-byte text with a codec of their own
# (core/names.h); an implicit conversion between const char * or QByteArray
# and QString would decode them as UTF-8 without a word. With these
# definitions every such conversion is written out: QStringLiteral for the
# program's own texts, text/name_text.h for the receiver's single-byte text,
# and QString::fromUtf8/fromLatin1 or toUtf8 where the other side says so.
add_library(kestrovan_common INTERFACE)
target_compile_definitions(kestrovan_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER
)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(kestrovan_common INTERFACE -Wall -Wextra -Wpedantic)
endif()

# Fails the configuration when a target built here does not link
# kestrovan_common.
function(kestrovan_check_common_config dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(libs ${target} LINK_LIBRARIES)
      if(NOT "kestrovan_common" IN_LIST libs)
        message(SEND_ERROR "${target} does not link kestrovan_common")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kestrovan_check_common_config(${subdir})
  endforeach()
endfunction()
