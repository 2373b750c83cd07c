# The portable zip for Windows: `cmake --build build-windows --target package`
# writes vormaline-<version>-win64.zip, one folder vormaline-<version>/ that a
# user unpacks anywhere, holding the programs and a short README. The zip is
# made by CMake itself (cmake -E tar), so no zip program is needed; its entries
# carry one fixed time, so the same build gives the same zip.
#
# Every program of the zip, one target a line.
set(VORMALINE_PACKAGE_PROGRAMS
    vormaline
    vormaline-sheet)

set(VORMALINE_PACKAGE_NAME vormaline-${PROJECT_VERSION})
set(VORMALINE_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${VORMALINE_PACKAGE_NAME}-win64.zip)
set(stage ${CMAKE_BINARY_DIR}/package)
# The user README, UTF-8 with a byte-order mark and CR LF line ends, so that
# every Notepad since Windows 7 shows its Chinese.
set(readme ${CMAKE_BINARY_DIR}/package-README.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${readme} @ONLY NEWLINE_STYLE CRLF)

set(copy_programs)
foreach(program IN LISTS VORMALINE_PACKAGE_PROGRAMS)
  # A copy without symbols: what users download; the build's own keeps them.
  list(APPEND copy_programs
       COMMAND ${CMAKE_STRIP} -o ${stage}/${VORMALINE_PACKAGE_NAME}/$<TARGET_FILE_NAME:${program}>
               $<TARGET_FILE:${program}>)
endforeach()

add_custom_command(
  OUTPUT ${VORMALINE_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${VORMALINE_PACKAGE_NAME}
  ${copy_programs}
  COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${stage}/${VORMALINE_PACKAGE_NAME}/README.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VORMALINE_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
          ${CMAKE_COMMAND} -E tar cf ${VORMALINE_PACKAGE_ZIP} --format=zip "--mtime=2000-01-01 00:00:00 UTC"
          ${VORMALINE_PACKAGE_NAME}
  DEPENDS ${VORMALINE_PACKAGE_PROGRAMS} ${readme}
  COMMENT "Packing ${VORMALINE_PACKAGE_NAME}-win64.zip"
  VERBATIM)
add_custom_target(package DEPENDS ${VORMALINE_PACKAGE_ZIP})
