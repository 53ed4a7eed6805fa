# Shared compile settings, third-party targets and helpers for every folder.

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-declarations)
# Exchange-zone arithmetic and keys rely on 32-bit int; the code assumes a 64-bit long long.
# Debian builds luabind in its C++11 form (unique_ptr registrations): every unit must see the same.
add_compile_definitions(BOOST_BIND_GLOBAL_PLACEHOLDERS BOOST_ALLOW_DEPRECATED_HEADERS LUA_COMPAT_ALL LUABIND_USE_CXX11)

# float-cast-overflow is outside "undefined": a NaN or huge double converted to an integer must
# fail the tests as any other undefined behaviour does.
if(TS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(TS_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system regex filesystem program_options date_time)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# BSON of the legacy driver. The code writes bson::BSONObj; toolbox/Bson.h maps the namespace.
add_library(ts_bson INTERFACE)
target_link_libraries(ts_bson INTERFACE mongoclient
  Boost::thread Boost::system Boost::regex Boost::filesystem Boost::program_options
  ssl crypto Threads::Threads)

add_library(ts_log4cxx INTERFACE)
target_link_libraries(ts_log4cxx INTERFACE log4cxx)

find_package(SQLite3 REQUIRED)

include(GoogleTest)

# Every test program and what the tests run (each test target depends on its programs): what
# a tree that only tests builds (scripts/test.sh's sanitizer tree).
add_custom_target(ts_tests)

# Precompiled headers: the third-party headers nearly every unit of a big target parses (the
# standard library, Boost's pointers and signals, the BSON library; GoogleTest for tests). One
# precompiled header per target; a target of few sources gains less than the header costs.
option(TS_PCH "Precompile the common headers of the big targets" ON)
set(TS_PCH_MIN_SOURCES 4)
set(TS_PCH_HEADERS
  <algorithm> <atomic> <cmath> <functional> <map> <memory> <mutex> <set> <sstream> <string>
  <unordered_map> <utility> <vector>
  <boost/shared_ptr.hpp> <boost/make_shared.hpp> <boost/function.hpp> <boost/format.hpp>
  <boost/signals2/signal.hpp> <mongo/bson/bson.h> <mongo/db/json.h>)
set(TS_PCH_TEST_HEADERS ${TS_PCH_HEADERS} <gtest/gtest.h>)

# ccache caches units built on a precompiled header only when told to ignore the header's
# time stamps and defines; the targets that use one pass it the setting themselves.
set(TS_CCACHE_PCH_LAUNCHER "")
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(TS_CCACHE_PCH_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# ts_precompile(TARGET [TEST]) : TARGET's units start from the precompiled common headers (TEST:
# with GoogleTest's). Units built with options of their own skip it (SKIP_PRECOMPILE_HEADERS).
function(ts_precompile target)
  if(NOT TS_PCH)
    return()
  endif()
  if("TEST" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE ${TS_PCH_TEST_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${TS_PCH_HEADERS})
  endif()
  if(TS_CCACHE_PCH_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${TS_CCACHE_PCH_LAUNCHER}")
  endif()
endfunction()

# ts_add_test(NAME SOURCES src... LIBS lib...) : one GoogleTest executable registered with CTest;
# one of TS_PCH_MIN_SOURCES sources or more is precompiled (ts_precompile).
# LOCK names a resource: tests of targets that name the same one never run at the same time.
function(ts_add_test name)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_dependencies(ts_tests ${name})
  # Test code is checked, not measured: in an optimised tree it compiles at -O1 (the libraries
  # under test keep the tree's level); with the precompiled header that halves a unit's cost.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  list(LENGTH T_SOURCES count)
  if(count GREATER_EQUAL TS_PCH_MIN_SOURCES)
    ts_precompile(${name} TEST)
  endif()
  set(lock)
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(ts_add_subfolders)
  file(GLOB _ts_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _ts_children)
  foreach(_child ${_ts_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
