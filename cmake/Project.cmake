# Compiler settings and small helpers shared by every folder of the project.

# Our own code builds without warnings.
add_compile_options(-Wall -Wextra -Werror)

if(MB_FUZZ)
  # Coverage for libFuzzer in every library; the targets link the fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# mb_add_library(<name> <folder> [EXCLUDE <regex>...])
# A library made of every .cpp under <folder> (recursively), so that adding a
# file never needs an edit here. Files matching an EXCLUDE regex stay out.
function(mb_add_library name folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(NOT srcs)
    # A folder whose first file has not been written yet still yields a target.
    set(placeholder ${CMAKE_BINARY_DIR}/generated/empty_${name}.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(srcs ${placeholder})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# mb_add_test_suite(<name> SOURCES <files...> LIBS <targets...> [MAIN core|gui|x11|gtest]
#                   [ENV <k=v>...] [TIMEOUT <s>] [SERIAL])
# One GoogleTest executable whose tests CTest runs one by one. MAIN picks the
# entry point: a QCoreApplication (default), a QApplication (offscreen), one on an
# Xvfb display of its own (x11), or plain gtest_main.
function(mb_add_test_suite name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT;MAIN" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN core)
  endif()
  if(ARG_MAIN STREQUAL "gtest")
    set(main_lib GTest::gtest_main)
  else()
    set(main_lib mb_test_main_${ARG_MAIN})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main_lib} GTest::gtest GTest::gmock mb_test_support)
  set(env QT_QPA_PLATFORM=offscreen MB_SOURCE_DIR=${CMAKE_SOURCE_DIR} MB_BINARY_DIR=${CMAKE_BINARY_DIR} ${ARG_ENV})
  # gtest_discover_tests passes PROPERTIES through several list expansions
  # before set_tests_properties sees them: separators escaped for each of them
  # keep ENVIRONMENT one list of variables.
  string(REPEAT "\\" 8 escape)
  list(JOIN env "${escape};" env)
  set(props ENVIRONMENT "${env}")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_TIMEOUT)
    list(APPEND props TIMEOUT ${ARG_TIMEOUT})
  else()
    list(APPEND props TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
