# Tests of ffgl-host view. Included from tests/tools/CMakeLists.txt.
# view_tests: the pure parts, no window. view_window_tests: the viewer run as a
# subprocess inside a virtual X server, as CI has no display.
zel_test(view_tests ViewWidgetsTest.cpp ViewLayoutTest.cpp ViewPictureTest.cpp
    LIBS view_pure GTest::gtest_main)
if(TARGET Zel_Snow_FREE)
    add_dependencies(view_tests Zel_Snow_FREE)
    target_compile_definitions(view_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")
endif()

find_program(XVFB_RUN xvfb-run REQUIRED)
# Every case, and the listing of cases, runs under its own Xvfb; Mesa renders
# in software and is held to OpenGL 4.1 there as in every other GL test.
set(saved_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(saved_env "${ZEL_TEST_ENV}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a -s "-screen 0 1280x720x24")
list(APPEND ZEL_TEST_ENV "LIBGL_ALWAYS_SOFTWARE=1")
zel_test(view_window_tests ViewWindowTest.cpp LIBS view_pure test_support GTest::gtest_main)
set(CMAKE_CROSSCOMPILING_EMULATOR "${saved_emulator}")
set(ZEL_TEST_ENV "${saved_env}")
add_dependencies(view_window_tests ffgl-host fake_ffgl not_a_plugin)
target_compile_definitions(view_window_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    FAKE_PLUGIN="$<TARGET_FILE:fake_ffgl>"
    NOT_A_PLUGIN="$<TARGET_FILE:not_a_plugin>")
if(TARGET Zel_Snow_FREE)
    add_dependencies(view_window_tests Zel_Snow_FREE)
    target_compile_definitions(view_window_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")
endif()
