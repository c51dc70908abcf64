# The fleet console (kovane-fleet): a web console over the broker for every board. Its server
# is a library of its own on the board console's gate (kovane_remote) and libmosquitto; the
# program is src/app/fleet/main.cpp. Other parts of it add their sources to
# src/remote/fleet_console/ (globbed) and, for a library they need, a line below.
set(fleet_page_dir ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/page)
if(NOT EXISTS ${fleet_page_dir}/index.html)
  # Built before the page exists: a page that says so, the API unchanged.
  set(fleet_page_dir ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/page_missing)
endif()
# With the part it shares with the board console's page (src/remote/web/page/common.*).
set(fleet_page_files ${fleet_page_dir}/index.html ${fleet_page_dir}/fleet.js ${fleet_page_dir}/fleet.css
  ${page_dir}/common.js ${page_dir}/common.css ${page_dir}/editors.js)
add_custom_command(OUTPUT ${GEN}/fleet_page.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${GEN}/fleet_page.cpp
    "-DINPUTS=kFleetIndexHtml=${fleet_page_dir}/index.html\;kFleetJs=${fleet_page_dir}/fleet.js\;kFleetCss=${fleet_page_dir}/fleet.css\;kCommonJs=${page_dir}/common.js\;kCommonCss=${page_dir}/common.css\;kEditorsJs=${page_dir}/editors.js"
    -DHEADER=remote/fleet_console/console_impl.h -DNAMESPACE=remote::fleet_console
    -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${fleet_page_files} ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake)

file(GLOB fleet_console_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/*.cpp)
add_library(kovane_remote_fleet_console STATIC ${fleet_console_srcs} ${GEN}/fleet_page.cpp)
target_include_directories(kovane_remote_fleet_console PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kovane_remote_fleet_console PUBLIC kovane_remote kovane_remote_files
  nlohmann_json::nlohmann_json Threads::Threads PRIVATE PkgConfig::MOSQUITTO)

add_executable(kovane-fleet ${CMAKE_SOURCE_DIR}/src/app/fleet/main.cpp)
target_compile_definitions(kovane-fleet PRIVATE KOVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(kovane-fleet PRIVATE kovane_remote_fleet_console kovane_app_preview)
# Its previews run the board's renderer beside it.
if(TARGET kovane-render)
  add_dependencies(kovane-fleet kovane-render)
endif()
install(TARGETS kovane-fleet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(KOVANE_TESTS AND TARGET test_remote_fleet_console)
  add_dependencies(test_remote_fleet_console kovane-fleet kovane-passwd)
endif()
