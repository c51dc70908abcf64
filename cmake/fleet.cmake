# The fleet link (src/remote/fleet): status and commands through an MQTT broker. It depends on
# the board link, libmosquitto and nlohmann-json only. Included at the end of CMakeLists.txt,
# after the test binaries exist, so that it can add itself to its own.
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
find_package(nlohmann_json 3 REQUIRED)

file(GLOB fleet_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/remote/fleet/*.cpp)
# Its credentials reader lives with the board's file helpers (cmake/remote.cmake).
list(REMOVE_ITEM fleet_srcs ${CMAKE_SOURCE_DIR}/src/remote/fleet/fleet_config.cpp)
add_library(kovane_fleet STATIC ${fleet_srcs})
target_include_directories(kovane_fleet PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The board's commands (board_sink.cpp) write the alert as the web console does, with the
# board's file helpers (kovane_formats, through kovane_remote_files, which holds the fleet's
# credentials reader), not the console's HTTP and crypto libraries.
target_link_libraries(kovane_fleet PUBLIC kovane_board_link Threads::Threads
  PRIVATE kovane_remote_files PkgConfig::MOSQUITTO nlohmann_json::nlohmann_json)

set_target_properties(kovane_fleet PROPERTIES POSITION_INDEPENDENT_CODE ON)  # the remote module

if(KOVANE_TESTS)
  # A fake board on the fleet link, for the broker tests (tests/fleet_broker.sh).
  add_executable(kovane-fleetdemo ${CMAKE_SOURCE_DIR}/tests/remote_fleet/tools/fleetdemo.cpp)
  target_link_libraries(kovane-fleetdemo PRIVATE kovane_fleet)
  if(TARGET test_remote_fleet)
    target_link_libraries(test_remote_fleet PRIVATE kovane_fleet nlohmann_json::nlohmann_json PkgConfig::MOSQUITTO)
    add_dependencies(test_remote_fleet kovane-fleetdemo)
  endif()
endif()

if(KOVANE_BENCH)
  # Many simulated boards against one broker (scripts/bench-fleet.sh).
  add_executable(kovane-fleet-bench ${CMAKE_SOURCE_DIR}/bench/fleet/fleet_bench.cpp)
  target_link_libraries(kovane-fleet-bench PRIVATE kovane_fleet PkgConfig::MOSQUITTO nlohmann_json::nlohmann_json)
endif()

install(PROGRAMS ${CMAKE_SOURCE_DIR}/contrib/kovane-sync DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/contrib/kovane-sync.service ${CMAKE_SOURCE_DIR}/contrib/kovane-sync.timer
  DESTINATION lib/systemd/system)
