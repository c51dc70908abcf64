# Proof of play for the fleet console (src/remote/fleet_console/play_*, reports): the SQLite
# store of the pages the boards showed, its feed from the broker and the reports over it. A
# library of its own, so that only the console links Debian's libsqlite3.
find_package(SQLite3 REQUIRED)
set(plays_srcs
  ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/play_store.cpp
  ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/play_feed.cpp
  ${CMAKE_SOURCE_DIR}/src/remote/fleet_console/reports.cpp)
add_library(kovane_fleet_plays STATIC ${plays_srcs})
target_include_directories(kovane_fleet_plays PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kovane_fleet_plays PUBLIC Threads::Threads nlohmann_json::nlohmann_json
  PRIVATE kovane_remote_files SQLite::SQLite3)

if(KOVANE_BENCH)
  # The store's speed, entries a second (scripts/bench-plays.sh).
  add_executable(kovane-plays-bench ${CMAKE_SOURCE_DIR}/bench/fleet/plays_bench.cpp)
  target_link_libraries(kovane-plays-bench PRIVATE kovane_fleet_plays)
endif()
