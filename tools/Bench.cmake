# ffgl-host bench: frame costs against reference passes, with GL call counts.
# Included from tools/CMakeLists.txt. bench_kit is what the pass bench in
# bench/ shares: timing, reference passes, statistics, the report and the GL
# call counter, whose interposed entry points the executable must export.
add_library(bench_kit STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BenchTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchReference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchStats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchReport.cpp
    ${PROJECT_SOURCE_DIR}/host/GlCallCounter.cpp
)
target_include_directories(bench_kit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_kit PUBLIC host nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
zel_warnings(bench_kit)

target_sources(ffgl-host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Bench.cpp)
target_link_libraries(ffgl-host PRIVATE bench_kit)
# Beside the offline clock's one symbol, only the counter's GL entry points.
target_link_options(ffgl-host PRIVATE "LINKER:--dynamic-list=${CMAKE_CURRENT_LIST_DIR}/BenchGlCalls.exports")
set_property(TARGET ffgl-host APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/BenchGlCalls.exports)
