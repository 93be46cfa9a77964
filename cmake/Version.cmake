# The version `salon --version` prints: the project's version, and the commit
# when built from a git checkout (with "-dirty" for uncommitted changes).
# CMake configures again when the checkout's HEAD moves, so the commit in the
# header follows new commits; the header is rewritten only when it changes.
set(SALON_GIT_COMMIT "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE salon_git_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE salon_git_result)
  if(salon_git_result EQUAL 0 AND EXISTS "${salon_git_dir}/HEAD")
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE SALON_GIT_COMMIT
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${salon_git_dir}/HEAD")
    if(EXISTS "${salon_git_dir}/logs/HEAD")
      set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${salon_git_dir}/logs/HEAD")
    endif()
  endif()
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${CMAKE_BINARY_DIR}/generated/salon/Version.h @ONLY)
