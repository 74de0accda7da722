# ffgl-host render and gallery. Included from tests/tools/CMakeLists.txt.
# Pure parts in-process; the offline clock in-process against a probe module;
# the subcommands as subprocesses.
zel_test(render_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/RenderPixelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderTimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderParamsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderLabelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderVideoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPngTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutputFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberTest.cpp
    LABELS cpu LIBS tools_render GTest::gtest_main)

# The codec table and the plan of frames: pure, built from their sources
# alone so that the binary needs no GL.
zel_test(render_clip_tests
    ${CMAKE_CURRENT_LIST_DIR}/CodecsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipPlanTest.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/Codecs.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/ClipPlan.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/RenderTime.cpp
    LABELS cpu LIBS GTest::gtest_main)

add_library(render_clock_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/RenderClockProbe.cpp)
zel_warnings(render_clock_probe)
zel_test(render_clock_tests
    ${CMAKE_CURRENT_LIST_DIR}/RenderClockTest.cpp
    ${PROJECT_SOURCE_DIR}/tools/common/OfflineClock.cpp
    LABELS cpu LIBS GTest::gtest_main ${CMAKE_DL_LIBS})
add_dependencies(render_clock_tests render_clock_probe)
target_compile_definitions(render_clock_tests PRIVATE CLOCK_PROBE="$<TARGET_FILE:render_clock_probe>")
target_link_options(render_clock_tests PRIVATE "LINKER:--dynamic-list=${ZEL_OFFLINE_CLOCK_EXPORTS}")

zel_test(render_tool_tests ${CMAKE_CURRENT_LIST_DIR}/RenderToolTest.cpp LABELS gl LIBS tools_render test_subprocess GTest::gtest_main)
add_dependencies(render_tool_tests ffgl-host fake_ffgl fake_ffgl_noinit not_a_plugin)
target_compile_definitions(render_tool_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    FAKE_PLUGIN="$<TARGET_FILE:fake_ffgl>"
    FAKE_PLUGIN_NOINIT="$<TARGET_FILE:fake_ffgl_noinit>"
    NOT_A_PLUGIN="$<TARGET_FILE:not_a_plugin>")
add_dependencies(render_tool_tests Zel_Snow_FREE)
target_compile_definitions(render_tool_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")

# Clips: every codec decoded back by ffmpeg, loops, stills, pre-roll, sub-steps.
zel_test(render_clips_gl_tests ${CMAKE_CURRENT_LIST_DIR}/RenderClipsGLTest.cpp
    LABELS gl LIBS tools_render test_subprocess GTest::gtest_main)
add_dependencies(render_clips_gl_tests ffgl-host fake_ffgl)
target_compile_definitions(render_clips_gl_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    FAKE_PLUGIN="$<TARGET_FILE:fake_ffgl>")
add_dependencies(render_clips_gl_tests Zel_Snow_FREE)
target_compile_definitions(render_clips_gl_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")

# A loop's crossfade, look by look: each look's pre-roll is many seconds of
# plug-in time.
zel_test(render_loop_gl_tests ${CMAKE_CURRENT_LIST_DIR}/RenderLoopGLTest.cpp
    LABELS gl slow LIBS tools_render test_subprocess GTest::gtest_main)
add_dependencies(render_loop_gl_tests ffgl-host Zel_Snow_FREE)
target_compile_definitions(render_loop_gl_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")

# render and gallery under hostile input and interruption, one table of rows.
zel_test(hostile_render_tests ${CMAKE_CURRENT_LIST_DIR}/HostileRenderTest.cpp LABELS gl
    LIBS tools_render test_subprocess GTest::gtest_main)
add_dependencies(hostile_render_tests ffgl-host fake_ffgl)
target_compile_definitions(hostile_render_tests PRIVATE
    FFGL_HOST="$<TARGET_FILE:ffgl-host>"
    FAKE_PLUGIN="$<TARGET_FILE:fake_ffgl>")
