# ffgl-host.exe info on DLLs that crash the process loading them: exit 4 with
# the stage and the exception named, not a crash of the tool; the intact
# plug-in still loads.
# Its messages go through a file, not a pipe: the services Wine starts with a
# server's first program inherit a pipe and hold it open long after the tool
# has exited, which would read as a hang of the tool.
function(expect module code pattern)
    get_filename_component(name ${module} NAME_WE)
    set(errFile "${CMAKE_CURRENT_BINARY_DIR}/probe-crash-${name}.stderr")
    execute_process(COMMAND ${RUN} ${TOOL} info ${module} RESULT_VARIABLE rc ERROR_FILE ${errFile}
                    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/probe-crash-${name}.stdout TIMEOUT 120)
    file(READ ${errFile} err)
    if(NOT rc EQUAL code OR NOT err MATCHES "${pattern}")
        message(FATAL_ERROR "info on ${module}: exit ${rc}, stderr: ${err}")
    endif()
endfunction()
expect(${IN_LOADER} 4 "the module crashed the system loader \\(exception 0x[0-9A-F]+\\)")
expect(${EXIT_IN_LOADER} 4 "the module made the system loader exit with status 1")
expect(${IN_CALL} 4 "the module crashed when first called \\(exception 0xC0000005\\)")
expect(${INTACT} 0 "")
