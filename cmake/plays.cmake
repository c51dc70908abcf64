# Proof of play for the fleet console (src/remote/fleet_console/play_*, reports.*, globbed into
# its library): the SQLite store of the pages the boards showed, its feed from the broker and
# the reports over it. Only the console links Debian's libsqlite3.
find_package(SQLite3 REQUIRED)
target_link_libraries(kovane_remote_fleet_console PRIVATE SQLite::SQLite3)
if(KOVANE_TESTS AND TARGET test_remote_fleet_console)
  target_link_libraries(test_remote_fleet_console PRIVATE SQLite::SQLite3)
endif()

if(KOVANE_BENCH)
  # The store's speed, entries a second (scripts/bench-plays.sh).
  add_executable(kovane-plays-bench ${CMAKE_SOURCE_DIR}/bench/fleet/plays_bench.cpp)
  target_link_libraries(kovane-plays-bench PRIVATE kovane_remote_fleet_console)
endif()

if(KOVANE_FUZZ AND TARGET fuzz_played)
  target_link_libraries(fuzz_played PRIVATE kovane_remote_fleet_console)
endif()
