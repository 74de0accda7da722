# ffgl-host bench and its pieces. Included from tests/tools/CMakeLists.txt.
# Pure parts and the GL call counter in-process; the subcommand, with the pass
# bench merged, as a subprocess.
zel_test(bench_unit_tests ${CMAKE_CURRENT_LIST_DIR}/BenchUnitTest.cpp LABELS cpu LIBS bench_kit GTest::gtest_main)

zel_test(bench_counter_tests ${CMAKE_CURRENT_LIST_DIR}/BenchCounterTest.cpp
         LABELS gl LIBS bench_kit test_support GTest::gtest_main)
target_link_options(bench_counter_tests PRIVATE
                    "LINKER:--dynamic-list=${ZEL_GL_CALLS_EXPORTS}")

zel_test(bench_tool_tests ${CMAKE_CURRENT_LIST_DIR}/BenchToolTest.cpp
         LABELS gl slow LIBS nlohmann_json::nlohmann_json test_subprocess GTest::gtest_main)
add_dependencies(bench_tool_tests ffgl-host)
target_compile_definitions(bench_tool_tests PRIVATE FFGL_HOST="$<TARGET_FILE:ffgl-host>")
add_dependencies(bench_tool_tests Zel_Snow_FREE)
target_compile_definitions(bench_tool_tests PRIVATE ZEL_PLUGIN="$<TARGET_FILE:Zel_Snow_FREE>")
# bench/ is added after the tests; the name resolves at generation.
if(ZEL_BUILD_BENCH)
    add_dependencies(bench_tool_tests zel-bench-passes)
    target_compile_definitions(bench_tool_tests PRIVATE PASS_BENCH="$<TARGET_FILE:zel-bench-passes>")
endif()
