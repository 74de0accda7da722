# ffgl-host view: the live preview window (GLFW, Dear ImGui). Included from
# tools/CMakeLists.txt. view_pure holds what tests drive without a window.
find_package(glfw3 3.3 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

add_library(view_pure STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Widgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewPicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewState.cpp
)
target_include_directories(view_pure PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(view_pure PUBLIC host PkgConfig::STB)
zel_warnings(view_pure)

target_sources(ffgl-host PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/View.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewCompositor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewPanel.cpp
)
# The backends in Debian's libimgui.a load GL themselves, through libdl.
target_link_libraries(ffgl-host PRIVATE view_pure glfw PkgConfig::IMGUI ${CMAKE_DL_LIBS})
