# GoogleTest is built from Debian's source tree so that the native, sanitizer and
# mingw trees all use a copy compiled with their own flags.
set(MXFXMP_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")

macro(mxfxmp_enable_googletest)
  if(NOT TARGET gtest)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${MXFXMP_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Third-party code: keep our warning policy away from it.
    foreach(t gtest gtest_main gmock gmock_main)
      if(TARGET ${t})
        target_compile_options(${t} PRIVATE -w)
      endif()
    endforeach()
  endif()
  include(GoogleTest)
endmacro()

# mxfxmp_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [POSIX_ONLY])
# One executable per subsystem; every TEST() becomes its own ctest entry, so one crash
# costs one entry and the Windows tree can run the same tests under wine.
function(mxfxmp_add_gtest name)
  cmake_parse_arguments(T "POSIX_ONLY" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_POSIX_ONLY AND WIN32)
    # Defined but never built nor run, so that the caller's target_* and add_dependencies
    # calls on it hold in the Windows tree too.
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} mxfxmp_test_support GTest::gmock GTest::gtest_main)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mxfxmp_test_support GTest::gmock GTest::gtest_main)
  if(WIN32)
    target_link_libraries(${name} PRIVATE mxfxmp_crash_guard)
  endif()
  # One variable per property: test discovery splits a list value, so two variables in one
  # ENVIRONMENT value would lose the second.
  set(props ENVIRONMENT "MXFXMP_INTEROP_DIR=${MXFXMP_INTEROP_DIR}"
            ENVIRONMENT_MODIFICATION "MXFXMP_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
