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

# ts_add_test(NAME src... LIBS lib...) : one GoogleTest executable registered with CTest.
function(ts_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
