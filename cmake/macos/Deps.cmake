# The macOS build's third-party parts: the OpenGL framework and GLEW from its
# source. Cross-built here, the framework is our own text stub OpenGL.tbd: its
# install name and the GL 1.1 names the module links directly; GLEW finds
# every other entry point in the framework at run time (dlopen and dlsym).
# A native build on a Mac takes the SDK's framework instead.
if(ZEL_MACOS_CROSS)
    add_library(OpenGL::GL INTERFACE IMPORTED)
    set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES "${CMAKE_CURRENT_LIST_DIR}/OpenGL.tbd")
else()
    find_package(OpenGL REQUIRED)
endif()
include(GlewSource)
