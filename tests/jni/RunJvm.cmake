# Runs the JNI test driver in a fresh JVM under -Xcheck:jni and fails on a
# non-zero exit or on any JNI warning or fatal error the VM printed.
#   cmake -DJAVA=... -DLAUNCHER_CLASSES=... -DCLASSES=... -DHIDDEN=<a,b|-> -DMODE=<full|noads|frame|threads>
#         -DLIBRARY=... -DHOOKS=... -DWORK=<folder> -DASSETS=<folder|-> [-DJVM_ENV=<VAR=value;...>]
#         -P RunJvm.cmake
# JVM_ENV is set for the VM only.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(env_prefix)
if(JVM_ENV)
  set(env_prefix ${CMAKE_COMMAND} -E env ${JVM_ENV})
endif()
execute_process(
  COMMAND ${env_prefix} ${JAVA} -Xcheck:jni -Djava.awt.headless=true -XX:ErrorFile=${WORK}/hs_err_%p.log -cp ${LAUNCHER_CLASSES} salonlaunch.IsolatedLauncher
          ${CLASSES} ${HIDDEN} ${MODE} ${LIBRARY} ${HOOKS} ${WORK} ${ASSETS}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
message("${out}")
if(NOT err STREQUAL "")
  message("${err}")
endif()
set(all "${out}\n${err}")
if(all MATCHES "WARNING" OR all MATCHES "FATAL ERROR")
  message(FATAL_ERROR "the JVM reported a JNI warning or error (see above)")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the JVM run failed: ${rc}")
endif()
