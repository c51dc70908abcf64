# ---------------------------------------------------------------- remote services
# The web console: a library of its own that needs only the board link, the news converter and
# Debian's libmicrohttpd, libsodium and nlohmann-json, and the board's file formats (its files,
# the PNG encoder for the screen it serves); kovane-passwd.
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(nlohmann_json 3 REQUIRED)
# The board status (src/remote/board_status.cpp) is written as JSON there for the web and the fleet.
target_link_libraries(kovane_board_link PRIVATE nlohmann_json::nlohmann_json)

set(page_dir ${CMAKE_SOURCE_DIR}/src/remote/web/page)
set(page_files ${page_dir}/index.html ${page_dir}/app.js ${page_dir}/app.css ${page_dir}/common.js
  ${page_dir}/common.css ${page_dir}/editors.js)
add_custom_command(OUTPUT ${GEN}/web_page.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${GEN}/web_page.cpp
    "-DINPUTS=kIndexHtml=${page_dir}/index.html\;kAppJs=${page_dir}/app.js\;kAppCss=${page_dir}/app.css\;kCommonJs=${page_dir}/common.js\;kCommonCss=${page_dir}/common.css\;kEditorsJs=${page_dir}/editors.js"
    -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake)

# The board's files and its journal, which kovane writes without --web (app/kovane/board/
# page_log.cpp): a library of their own, free of the HTTP and crypto libraries, that the
# executable links. The rest of the console goes into the remote module (remote_module.cmake).
# The fleet's credentials reader is among them: the console keeps the files it names from
# being served, without the MQTT library.
set(remote_file_srcs ${CMAKE_SOURCE_DIR}/src/remote/web/journal.cpp ${CMAKE_SOURCE_DIR}/src/remote/web/names.cpp
  ${CMAKE_SOURCE_DIR}/src/remote/fleet/fleet_config.cpp)
add_library(kovane_remote_files STATIC ${remote_file_srcs})
target_include_directories(kovane_remote_files PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kovane_remote_files PUBLIC kovane_text kovane_formats
  PRIVATE nlohmann_json::nlohmann_json)

file(GLOB remote_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/remote/web/*.cpp)
list(REMOVE_ITEM remote_srcs ${remote_file_srcs})
add_library(kovane_remote STATIC ${remote_srcs} ${GEN}/web_page.cpp)
target_include_directories(kovane_remote PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kovane_remote PUBLIC kovane_remote_files kovane_board_link kovane_text PkgConfig::MICROHTTPD PkgConfig::SODIUM nlohmann_json::nlohmann_json
  kovane_formats Threads::Threads)
# All of them go into the remote module too.
set_target_properties(kovane_remote_files kovane_remote kovane_board_link
  PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_executable(kovane-passwd src/remote/passwd/main.cpp)
target_link_libraries(kovane-passwd PRIVATE kovane_remote)
install(TARGETS kovane-passwd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(KOVANE_TESTS AND TARGET test_remote)
  target_link_libraries(test_remote PRIVATE kovane_remote)
  add_dependencies(test_remote kovane-passwd)
endif()
