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
    LABELS cpu LIBS tools_render GTest::gtest_main)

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
