// The console's connections and who may hold them. A connection waits for a request until the
// request has arrived whole; one that waits past its deadline is cut, however slowly it keeps
// sending. One address holds at most per_address connections and all together at most total;
// a newcomer past either cap takes the place of the connection that has waited longest (of the
// fullest address, past the cap on all), so slow clients cannot keep others out, and when
// every place is busy a few more are kept for log-ins alone. Event streams have places of their
// own.
#pragma once
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace remote::web {

struct ConnectionLimits {
  unsigned total = 256;
  unsigned per_address = 16;
  unsigned login_slots = 4;  // beyond total, for a log-in when nothing can make room
  std::chrono::milliseconds request_deadline{10'000};  // for a whole request to arrive
  // A connection that has waited this long for its request may make room for a newcomer; a
  // client's request arrives well within it. It is also a log-in slot's deadline.
  std::chrono::milliseconds grace{2'000};
  // Event streams stand apart: answered, they are never cut to make room, so they count in
  // caps of their own and not in the others, which they would otherwise fill for good.
  unsigned streams = 256;
  unsigned streams_per_address = 16;
};

enum class Admission { Admitted, LoginOnly, Refused };

class ConnectionTable {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = const void*;

  explicit ConnectionTable(ConnectionLimits limits) : limits_(limits) {}

  // A new connection from address on socket fd. *cut receives the sockets to shut (those that
  // make room for it, or its own when it is refused).
  Admission Open(Id id, const std::string& address, int fd, Clock::time_point now,
                 std::vector<int>* cut);
  // Its request has arrived whole: no deadline while it is answered.
  void Arrived(Id id);
  // Its answer is an event stream: true when the streams' caps have room for it, and it leaves
  // the other caps; false (it stays as it was) when they are full.
  bool Streaming(Id id);
  // Its answer is sent; it waits for the next request from now on.
  void Answered(Id id, Clock::time_point now);
  void Closed(Id id);
  bool LoginOnly(Id id) const;
  // When the connection's wait for its request runs out (Clock::time_point::max() when it is
  // not waiting or not known).
  Clock::time_point DeadlineOf(Id id) const;
  // The sockets of connections past their deadline at now (each given once), and in *next the
  // time of the next deadline (Clock::time_point::max() when none).
  std::vector<int> Overdue(Clock::time_point now, Clock::time_point* next);
  size_t Count() const { return connections_.size(); }

 private:
  struct Connection {
    std::string address;
    int fd = -1;
    bool waiting = true;  // for a request that has not arrived whole
    Clock::time_point since;
    bool login_only = false;
    bool cut = false;     // shut by us; gone once the library closes it
    bool stream = false;  // answered with an event stream
  };
  Clock::time_point Deadline(const Connection& c) const;
  // The connection that has waited longest past the grace, of address when it is not empty,
  // else of the address holding the most; end() when none.
  std::map<Id, Connection>::iterator Oldest(const std::string& address, Clock::time_point now);
  void Cut(std::map<Id, Connection>::iterator it, std::vector<int>* cut);

  ConnectionLimits limits_;
  std::map<Id, Connection> connections_;
};

}  // namespace remote::web
