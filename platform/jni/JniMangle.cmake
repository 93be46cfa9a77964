# JNI short names of native methods: Java_<mangled class path>_<mangled method>.
#
# salon_jni_mangle(<out> <text>) mangles a slash-separated class path or a
# method name the way the JVM looks it up: "_" becomes "_1", "$" (inner
# classes) "_00024", "/" "_". Dots, non-ASCII letters and other characters are
# refused at configure time, so a class path that the loader could never bind
# fails the build instead of the first native call.
function(salon_jni_mangle out text)
  if(text STREQUAL "")
    message(FATAL_ERROR "JNI name is empty")
  endif()
  if(NOT text MATCHES "^[A-Za-z0-9_$/]+$")
    message(FATAL_ERROR "JNI name \"${text}\" may only hold ASCII letters, digits, '_', '$' and '/' (class paths are slash-separated)")
  endif()
  if(text MATCHES "^/" OR text MATCHES "/$" OR text MATCHES "//" OR text MATCHES "(^|/)[0-9]")
    message(FATAL_ERROR "JNI name \"${text}\" is not a valid class path")
  endif()
  string(REPLACE "_" "_1" mangled "${text}")
  string(REPLACE "$" "_00024" mangled "${mangled}")
  string(REPLACE "/" "_" mangled "${mangled}")
  set(${out} "${mangled}" PARENT_SCOPE)
endfunction()

# salon_jni_prefix(<out> <class path>) is the symbol prefix of the class's
# native methods, "Java_<mangled>_", ready for the method name to be appended.
function(salon_jni_prefix out class_path)
  salon_jni_mangle(mangled "${class_path}")
  set(${out} "Java_${mangled}_" PARENT_SCOPE)
endfunction()
