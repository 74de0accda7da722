# ffgl-host.exe info on DLLs that crash the process loading them: exit 4 with
# the stage and the exception named, not a crash of the tool; the intact
# plug-in still loads.
function(expect module code pattern)
    execute_process(COMMAND ${RUN} ${TOOL} info ${module} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET
                    TIMEOUT 120)
    if(NOT rc EQUAL code OR NOT err MATCHES "${pattern}")
        message(FATAL_ERROR "info on ${module}: exit ${rc}, stderr: ${err}")
    endif()
endfunction()
expect(${IN_LOADER} 4 "the module crashed the system loader \\(exception 0x[0-9A-F]+\\)")
expect(${EXIT_IN_LOADER} 4 "the module made the system loader exit with status 1")
expect(${IN_CALL} 4 "the module crashed when first called \\(exception 0xC0000005\\)")
expect(${INTACT} 0 "")
