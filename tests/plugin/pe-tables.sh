#!/usr/bin/env bash
# The Windows module's PE tables as objdump -p reads them: it exports exactly
# plugMain and SetLogCallback, and imports only system DLLs (no MinGW runtime
# DLL a user would have to put beside it).
set -euo pipefail
objdump="$1"
dll="$2"
tables="$("$objdump" -p "$dll")"

# "[   0] plugMain" lines of the export name table.
exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$tables" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$tables" | tr '[:upper:]' '[:lower:]' | sort -u)"
echo "exports: $exports"
echo "imports:" $imports

status=0
if [[ "$exports" != "SetLogCallback plugMain " ]]; then
    echo "FAIL: the exports must be exactly plugMain and SetLogCallback" >&2
    status=1
fi
[[ -n "$imports" ]] || { echo "FAIL: no import table read" >&2; status=1; }
while read -r name; do
    [[ -z "$name" ]] && continue
    case "$name" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll | opengl32.dll | user32.dll | gdi32.dll) ;;
    *)
        echo "FAIL: imports $name, not a system DLL" >&2
        status=1
        ;;
    esac
done <<<"$imports"
exit "$status"
