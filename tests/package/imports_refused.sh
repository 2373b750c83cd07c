#!/usr/bin/env bash
# The import check fails on the offending program and names every fault.
# Usage: imports_refused.sh <imports_check.sh> <objdump> <offender.exe>
set -uo pipefail
output=$(bash "$1" "$2" "$3" 2>&1)
status=$?
echo "$output"
((status != 0)) || { echo "FAIL: the check passed a program that breaks every rule" >&2; exit 1; }
missing=0
for fault in 'imports libwinpthread-1.dll, which is not part of Windows' \
             'imports shcore.dll, which is not part of Windows' \
             'imports GetDpiForWindow, which Windows 7 lacks' \
             'imports GetDpiForMonitor, which Windows 7 lacks' \
             'not a Windows GUI program' \
             'MajorOSystemVersion 10.0: newer than Windows 7 (6.1)' \
             'MajorSubsystemVersion 10.2: newer than Windows 7 (6.1)'; do
  grep -qiF -- "$fault" <<<"$output" || { echo "FAIL: not reported: $fault" >&2; missing=1; }
done
((missing == 0)) && echo "PASS"
