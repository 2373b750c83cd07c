#!/usr/bin/env bash
# Checks a Windows executable for what stops it on a user's machine: a DLL
# that is not part of Windows (the compiler's runtime, winpthreads), a
# function that Windows 7 does not export (the loader refuses the whole
# program then; such functions must be looked up at run time), a console
# subsystem for a windowed program (a black window beside ours) or a minimum
# Windows version above 7. --console: a command-line program, which must be one.
# Usage: imports_check.sh [--console] <objdump> <program.exe>
set -euo pipefail
subsystem='Windows GUI'
if [[ ${1:-} == --console ]]; then
  subsystem='Windows CUI'
  shift
fi
objdump=${1:?objdump}
program=${2:?program}

fail() {
  echo "FAIL: $(basename "$program"): $*" >&2
  exit 1
}

headers=$("$objdump" -p "$program") || fail "objdump could not read it"

# Windows' own DLLs, lower case; api-ms-win-crt-* is the universal C runtime.
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|oleaut32|advapi32|uxtheme|dwmapi|imm32|msimg32|usp10|version|winmm|gdiplus|ntdll|msvcrt|api-ms-win-crt-[a-z0-9-]+)\.dll$'

# Exported only by Windows 8 and later (shcore.dll as a whole is not allowed).
newer=(
  # Per-monitor scaling
  GetDpiForWindow GetDpiForSystem GetDpiFromDpiAwarenessContext GetSystemMetricsForDpi
  AdjustWindowRectExForDpi SystemParametersInfoForDpi EnableNonClientDpiScaling
  SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext SetProcessDpiAwarenessContext
  GetWindowDpiAwarenessContext GetAwarenessFromDpiAwarenessContext AreDpiAwarenessContextsEqual
  IsValidDpiAwarenessContext LogicalToPhysicalPointForPerMonitorDPI
  PhysicalToLogicalPointForPerMonitorDPI GetDpiForMonitor SetProcessDpiAwareness
  GetProcessDpiAwareness GetScaleFactorForMonitor OpenThemeDataForDpi
  # Pointer input
  EnableMouseInPointer GetPointerType GetPointerInfo
  # Kernel functions a C++ runtime may reach for
  GetSystemTimePreciseAsFileTime QueryUnbiasedInterruptTimePrecise CreateFile2 CopyFile2
  SetThreadDescription GetThreadDescription WaitOnAddress WakeByAddressSingle
  WakeByAddressAll GetCurrentThreadStackLimits InitializeSynchronizationBarrier
  EnterSynchronizationBarrier DeleteSynchronizationBarrier GetOverlappedResultEx
  PrefetchVirtualMemory SetProcessMitigationPolicy GetProcessMitigationPolicy
  CreateFileMappingFromApp VirtualAlloc2 MapViewOfFile3 SetDefaultDllDirectories
  AddDllDirectory RemoveDllDirectory GetCurrentPackageFullName GetCurrentPackageId
  GetPackageFamilyName GetFileInformationByName
)

# "DLL Name: X" opens each DLL's block; its functions follow as
# "<address> <hint> <name>" rows.
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
functions=$(awk '/^The / { in_dll = 0 }
                 /DLL Name:/ { in_dll = 1; next }
                 in_dll && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ { print $3 }
' <<<"$headers")

# A listing read wrongly would pass everything: every program imports
# KERNEL32.dll, and the C runtime's start-up takes GetLastError from it.
grep -qix 'kernel32\.dll' <<<"$dlls" || fail "no KERNEL32.dll in the import table (listing not understood?)"
grep -qx 'GetLastError' <<<"$functions" || fail "no GetLastError among the imports (listing not understood?)"

status=0
while read -r dll; do
  if ! grep -qiE "$allowed" <<<"$dll"; then
    echo "imports $dll, which is not part of Windows" >&2
    status=1
  fi
done <<<"$dlls"
for name in "${newer[@]}"; do
  if grep -qx -- "$name" <<<"$functions"; then
    echo "imports $name, which Windows 7 lacks: look it up at run time" >&2
    status=1
  fi
done

grep -q "^Subsystem[[:space:]].*($subsystem)" <<<"$headers" ||
  { echo "not a $subsystem program: $(grep '^Subsystem' <<<"$headers")" >&2; status=1; }
# Windows 7 is 6.1; a higher minimum makes its loader refuse the program.
for field in MajorOSystemVersion MajorSubsystemVersion; do
  major=$(awk -v f="$field" '$1 == f { print $2 }' <<<"$headers")
  minor=$(awk -v f="${field/Major/Minor}" '$1 == f { print $2 }' <<<"$headers")
  [[ -n $major && -n $minor ]] || { echo "no $field in the headers" >&2; status=1; continue; }
  if ((major > 6 || (major == 6 && minor > 1))); then
    echo "$field $major.$minor: newer than Windows 7 (6.1)" >&2
    status=1
  fi
done

((status == 0)) || fail "see above"
echo "PASS: $(wc -l <<<"$dlls") DLLs, $(wc -l <<<"$functions") functions, all of Windows 7"
