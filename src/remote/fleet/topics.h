// The fleet's topic tree. A board speaks only under kovane/ID/ (the broker's ACL allows no more)
// and listens on its own and the fleet-wide command topic.
//   kovane/ID/status   the status record, retained
//   kovane/ID/online   retained: "1" connected, "0" stopped in order, "offline" vanished (Last Will)
//   kovane/ID/cmd      commands to this board
//   kovane/all/cmd     commands to every board
//   kovane/ID/reply    one reply per command
//   kovane/ID/screen   retained: a 160x120 PNG thumbnail of the screen, when it changed, at most
//                      one every 5 s
//   kovane/ID/picture  the full screen as a PNG, in answer to the command "picture"
//   kovane/ID/played   QoS 1: one record per page that ended (played.h)
#pragma once
#include <string>

namespace remote::fleet {

inline std::string BoardTopic(const std::string& board_id, const char* leaf) {
  return "kovane/" + board_id + "/" + leaf;
}
inline constexpr const char* kAllCommandsTopic = "kovane/all/cmd";
inline constexpr const char* kOnline = "1";
inline constexpr const char* kStopped = "0";
inline constexpr const char* kVanished = "offline";

}  // namespace remote::fleet
