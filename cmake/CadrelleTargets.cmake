# Helpers that keep every unit's CMakeLists.txt a few lines long.

# cadrelle_add_kit(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder (not its subfolders) into the static
# library kit_<name>, whose folder is a public include directory, so that code
# includes the kit's headers by their bare names (<Looper.h>).
function(cadrelle_add_kit name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(kit_${name} STATIC ${sources})
  target_include_directories(kit_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(kit_${name} PUBLIC ${ARG_DEPS})
endfunction()

# What every test program runs with under the sanitizers: the same options
# whether scripts/test.sh or a person runs ctest in a sanitizer build. Huge
# bitmaps and frame buffers are refused with an error, not a crash; the leak
# suppressions cover what system libraries keep for the process's lifetime,
# the thread ones what happens inside libraries the sanitizer cannot see into.
set(CADRELLE_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/tsan.supp:print_suppressions=0")

# cadrelle_add_test(<name> SOURCES <files>... LIBS <targets>... [LABELS <l>...]
#                   [TIMEOUT <seconds>])
# One GoogleTest program registered with CTest as one test. The timeout is the
# last line of defence against a hang; tests keep their own watchdogs.
function(cadrelle_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main
                        Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       LABELS "${ARG_LABELS}"
                       ENVIRONMENT "${CADRELLE_TEST_ENVIRONMENT}")
endfunction()
