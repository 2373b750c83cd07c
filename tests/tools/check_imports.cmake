# Fails unless PROGRAM imports nothing but Windows' own DLLs: the C++
# runtime, libgcc and winpthreads must be linked in, for the program to run
# from a folder of its own.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${result}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(system_dlls kernel32.dll msvcrt.dll ucrtbase.dll advapi32.dll user32.dll gdi32.dll
    shell32.dll ole32.dll oleaut32.dll shlwapi.dll comdlg32.dll windowscodecs.dll)
set(found "")
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  list(APPEND found ${dll})
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not part of Windows")
  endif()
endforeach()
if(NOT "kernel32.dll" IN_LIST found AND NOT "KERNEL32.dll" IN_LIST found)
  message(FATAL_ERROR "no imports read from ${PROGRAM}:\n${dump}")
endif()
message(STATUS "imports: ${found}")
