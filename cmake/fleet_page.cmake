# The fleet console's page (src/remote/fleet_console/page) with the part it shares with the
# board console's page (src/remote/web/page/common.*), built into a library of literals that
# the fleet console's server serves (remote/fleet_console/page_files.h).
set(fleet_page_dir ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/page)
set(fleet_page_files ${fleet_page_dir}/index.html ${fleet_page_dir}/fleet.js ${fleet_page_dir}/fleet.css
  ${page_dir}/common.js ${page_dir}/common.css)
add_custom_command(OUTPUT ${GEN}/fleet_page.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${GEN}/fleet_page.cpp -DNAMESPACE=remote::fleet_console
    -DHEADER=remote/fleet_console/page_files.h
    "-DINPUTS=kFleetIndexHtml=${fleet_page_dir}/index.html\;kFleetJs=${fleet_page_dir}/fleet.js\;kFleetCss=${fleet_page_dir}/fleet.css\;kCommonJs=${page_dir}/common.js\;kCommonCss=${page_dir}/common.css"
    -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${fleet_page_files} ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake)
add_library(kovane_fleet_page STATIC ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/page_files.cpp ${GEN}/fleet_page.cpp)
target_include_directories(kovane_fleet_page PUBLIC ${CMAKE_SOURCE_DIR}/src)
if(KOVANE_TESTS AND TARGET test_remote)
  target_link_libraries(test_remote PRIVATE kovane_fleet_page)
endif()
