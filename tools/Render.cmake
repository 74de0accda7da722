# ffgl-host render and gallery. Included from tools/CMakeLists.txt.
# render_pure holds what unit tests drive without a GL context.
add_library(render_pure STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ParamArgs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderArgs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPixels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderVideo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GalleryFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GallerySheet.cpp
)
target_include_directories(render_pure PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(render_pure PUBLIC host)
zel_warnings(render_pure)

target_sources(ffgl-host PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Render.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderSession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderProgress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Gallery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OfflineClock.cpp
)
target_link_libraries(ffgl-host PRIVATE render_pure)
# The offline clock's clock_gettime must bind for the loaded module and for
# libstdc++; exporting only that symbol keeps the tool's other symbols from
# interposing on a plug-in's.
set(ZEL_OFFLINE_CLOCK_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/OfflineClock.exports CACHE INTERNAL "")
target_link_options(ffgl-host PRIVATE "LINKER:--dynamic-list=${ZEL_OFFLINE_CLOCK_EXPORTS}")
set_property(TARGET ffgl-host APPEND PROPERTY LINK_DEPENDS ${ZEL_OFFLINE_CLOCK_EXPORTS})
