# The remote module (kovane-remote.so): the web console and the fleet link with their libraries,
# which kovane opens only for --web or --mqtt (src/app/kovane/remote_module.cpp), so that a
# board without them maps neither HTTP, TLS, crypto nor MQTT. Built like the window module: only
# the entry point is exported, the static libraries inside stay hidden, and it takes no symbol
# from the executable (--no-undefined): the board link it serves is handed to it, and the
# process's own link (remote::Link, src/remote/process_link.cpp) is never linked in
# (tests/e2e/remote_module.sh checks both).
add_library(kovane-remote MODULE ${CMAKE_SOURCE_DIR}/src/remote/module/entry.cpp)
set_target_properties(kovane-remote PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(kovane-remote PRIVATE kovane_remote kovane_fleet PkgConfig::MOSQUITTO)
target_link_options(kovane-remote PRIVATE "LINKER:--as-needed" "LINKER:--exclude-libs,ALL")
if(NOT KOVANE_SANITIZE AND NOT KOVANE_FUZZ)  # a sanitizer's runtime lives in the executable
  target_link_options(kovane-remote PRIVATE "LINKER:--no-undefined")
endif()
add_dependencies(kovane kovane-remote)
install(TARGETS kovane-remote LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kovane)
