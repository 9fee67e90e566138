# The web build in headless Chromium: built once beside this build, then
# each page served by kewo-serve and driven over the DevTools protocol.
add_test(NAME web_build COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/build.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(web_build PROPERTIES TIMEOUT 1200 FIXTURES_SETUP web SKIP_RETURN_CODE 77)
foreach(c test-snap key-exit idle-cpu no-freeze classic-menu classic-game classic-chart classic-paint classic-pages classic-bands classic-clock
        classic-sprites classic-tune classic-vesa classic-modex classic-flip16 spin pixels stdout
        speaker page-keys cmake-web script-key)
  add_test(NAME web_${c} COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/web_tests.py ${c}
           ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web ${CMAKE_SOURCE_DIR})
  # Chromium needs room on a loaded machine: one page test at a time.
  set_tests_properties(web_${c} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED web RESOURCE_LOCK chromium)
endforeach()
