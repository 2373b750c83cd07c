# Runs the Windows test programs under Wine: a prefix of the build's own,
# created once by a fixture before any test starts (so that parallel first
# runs neither race to create it nor stop at set-up questions), Wine's
# messages off, and a Chinese locale so that the ANSI code page is 936 (GBK).
set(VORMALINE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(VORMALINE_TEST_ENVIRONMENT
    WINEPREFIX=${VORMALINE_WINE_PREFIX}
    WINEDEBUG=-all
    # No downloads of Mono or Gecko, and no dialog asking for them.
    WINEDLLOVERRIDES=mscoree,mshtml=
    LANG=zh_CN.UTF-8
    LC_ALL=zh_CN.UTF-8
    DISPLAY=)
set(VORMALINE_TEST_FIXTURE wine_prefix)

get_filename_component(wine_dir ${VORMALINE_WINE} DIRECTORY)
find_program(VORMALINE_WINESERVER NAMES wineserver HINTS ${wine_dir} REQUIRED)
add_test(NAME wine_prefix
         COMMAND sh -c "\"$1\" wineboot --init && \"$2\" --wait" sh ${VORMALINE_WINE}
                 ${VORMALINE_WINESERVER})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix
                     ENVIRONMENT "${VORMALINE_TEST_ENVIRONMENT}" TIMEOUT 300)
