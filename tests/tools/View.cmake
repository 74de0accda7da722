# Tests of ffgl-host view. Included from tests/tools/CMakeLists.txt.
# view_tests: the pure parts, no window. view_window_tests: the viewer run as a
# subprocess inside a virtual X server, as CI has no display.
zel_test(view_tests ViewWidgetsTest.cpp ViewLayoutTest.cpp ViewPictureTest.cpp ViewStateTest.cpp
    LABELS gl LIBS tools_view GTest::gtest_main)
# One case loads the built module, which needs the GL libraries present.
add_dependencies(view_tests Zel_Snow_FREE)
target_compile_definitions(view_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")

find_program(XVFB_RUN xvfb-run REQUIRED)
# Every case, and the listing of cases, runs under its own Xvfb, with Mesa in
# software and held to OpenGL 4.1. The variables go through env in the command
# because a test's ENVIRONMENT keeps only the first entry of a list passed
# through gtest_discover_tests.
set(view_env LIBGL_ALWAYS_SOFTWARE=1 MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410)
if(ZEL_SANITIZE)
    # glfwTerminate unloads Mesa's driver, after which LeakSanitizer reports
    # the driver's own blocks from an "unknown module". The viewer's code has
    # no leak with the driver kept loaded; view_tests still check for leaks.
    list(APPEND view_env ASAN_OPTIONS=detect_leaks=0)
endif()
set(saved_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${XVFB_RUN} -a -s "-screen 0 1280x720x24" env ${view_env})
zel_test(view_window_tests ViewWindowTest.cpp LABELS window LIBS tools_view test_support test_subprocess GTest::gtest_main)
set(CMAKE_CROSSCOMPILING_EMULATOR "${saved_emulator}")
add_dependencies(view_window_tests ffgl-host fake_ffgl fake_ffgl_escapes not_a_plugin)
target_compile_definitions(view_window_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    FAKE_PLUGIN="$<TARGET_FILE:fake_ffgl>"
    FAKE_PLUGIN_ESCAPES="$<TARGET_FILE:fake_ffgl_escapes>"
    NOT_A_PLUGIN="$<TARGET_FILE:not_a_plugin>")
add_dependencies(view_window_tests Zel_Snow_FREE)
target_compile_definitions(view_window_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")
