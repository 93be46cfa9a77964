# Checks the JNI symbol-name mangling of platform/jni/JniMangle.cmake:
#   cmake -DMANGLE_FILE=<JniMangle.cmake> -P MangleTest.cmake
# Names the JVM could bind must mangle as the JNI naming rules say; names it
# could never bind must stop the configure step. Each refused name runs in a
# cmake process of its own, since a refusal is a fatal error.
include(${MANGLE_FILE})

if(DEFINED ONE)
  salon_jni_prefix(prefix "${ONE}")
  message("${prefix}")
  return()
endif()

set(failures 0)
foreach(case
    "org/quorvel/portrait/AppActivity=Java_org_quorvel_portrait_AppActivity_"
    "com/pellora/sdk/PelloraRewardedAd=Java_com_pellora_sdk_PelloraRewardedAd_"
    "org/my_app/Host_Activity=Java_org_my_1app_Host_1Activity_"
    "org/app/Outer$Inner=Java_org_app_Outer_00024Inner_"
    "a/b__c/D$$E_=Java_a_b_1_1c_D_00024_00024E_1_"
    "TopLevel=Java_TopLevel_")
  string(REPLACE "=" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 expected)
  salon_jni_prefix(actual "${path}")
  if(NOT actual STREQUAL expected)
    message(SEND_ERROR "${path}: expected ${expected}, got ${actual}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

foreach(bad "org.quorvel.App" "org/quorvel/App-1" "org/quörvel/App" "/org/App" "org/App/" "org//App"
    "org/1app/Main" "org/app/Ma in" "")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANGLE_FILE=${MANGLE_FILE} "-DONE=${bad}" -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(SEND_ERROR "\"${bad}\" was accepted as a class path")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} mangling case(s) failed")
endif()
