# qz_add_gtest(name SOURCES ... LIBS ... [LABELS ...] [SHARED_WINE_PREFIX filter]): a GoogleTest program.
# Natively every test case becomes a ctest test; in the Windows build the program
# runs as one test under Wine (tools/wine-run).
# SHARED_WINE_PREFIX names, as a gtest filter, the cases that run Windows programs in the
# shared prefix (build/wineprefix): patch programs there take their working folders from one
# temporary folder, and two at once could take each other's (see the patcher's work folder),
# so those cases run one at a time. Every other case runs in a prefix of its own, or none.
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(QZ_GTEST_LIBS gtest_main gtest)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(QZ_GTEST_LIBS GTest::gtest_main GTest::gtest GTest::gmock)
endif()

function(qz_add_gtest name)
  cmake_parse_arguments(ARG "" "SHARED_WINE_PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${QZ_GTEST_LIBS})
  target_compile_definitions(${name} PRIVATE QZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QZ_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                             QZ_DIST_DIR="${QZ_DIST_DIR}")
  if(WIN32)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "windows;${ARG_LABELS}" TIMEOUT 900)
  else()
    set(props TIMEOUT 600)
    if(ARG_LABELS)
      # One property value: the list's separators escaped, or each label would read as a key.
      string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
      list(APPEND props LABELS "${labels}")
    endif()
    if(ARG_SHARED_WINE_PREFIX)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_FILTER "${ARG_SHARED_WINE_PREFIX}"
                           PROPERTIES ${props} RESOURCE_LOCK wineprefix)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_FILTER "-${ARG_SHARED_WINE_PREFIX}" PROPERTIES ${props})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
    endif()
  endif()
endfunction()
