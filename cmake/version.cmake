# Writes the header with the program's version: the release number and the source commit
# git reports at build time (0.2.0+g8328913), marked .dirty when tracked files differ from
# that commit (the build is then of no commit anyone else can check out), or +unknown
# outside a git checkout. The file
# is only rewritten when the text changes, so that a build of the same commit rebuilds
# nothing.
#   cmake -DSOURCE_DIR=dir -DRELEASE=0.2.0 -DOUTPUT=file -P version.cmake
set(commit "unknown")
find_program(git_program git)
if(git_program)
  execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE result ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(commit "g${head}")
    execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" diff --quiet HEAD --
                    RESULT_VARIABLE changed ERROR_QUIET)
    if(changed EQUAL 1)
      set(commit "${commit}.dirty")
    endif()
  endif()
endif()
set(text "// Made by cmake/version.cmake at build time.\n#pragma once\n#ifndef ZIRP_VERSION\n#define ZIRP_VERSION \"${RELEASE}+${commit}\"\n#endif\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
