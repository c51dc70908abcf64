/*
 * Keeps one record per connection and decides from it who gets in, who is shut to make room and
 * whose wait has run out. A record waits from Open until Arrived, and again from Answered. Ending
 * one takes two steps: Cut marks it and gives its socket to the caller to shut, and the record
 * stays, left out of the counts, until Closed erases it. Nothing locks here, so calls on one table
 * must not overlap.
 */
#include "remote/web/connections.h"

namespace remote::web {

// With the default limits a wait begun at 5 s ends at 15 s, or at 7 s in a log-in slot.
ConnectionTable::Clock::time_point ConnectionTable::Deadline(const Connection& c) const {
  return c.since + (c.login_only ? limits_.grace : limits_.request_deadline);
}

// Open has already inserted the newcomer, so held counts it; its since is now, so a positive grace
// keeps it from being chosen itself.
std::map<ConnectionTable::Id, ConnectionTable::Connection>::iterator ConnectionTable::Oldest(
    const std::string& address, Clock::time_point now) {
  std::map<std::string, unsigned> held;
  for (const auto& [id, c] : connections_)
    if (!c.cut && !c.stream) ++held[c.address];
  auto best = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const Connection& c = it->second;
    if (c.cut || !c.waiting || now - c.since < limits_.grace) continue;
    if (!address.empty() && c.address != address) continue;
    if (best == connections_.end()) {
      best = it;
      continue;
    }
    // Across addresses the fuller one yields first, even if the other's connection has waited
    // longer; equal counts, as within one address, fall to the earlier since.
    const unsigned mine = held[c.address], theirs = held[best->second.address];
    if (mine > theirs || (mine == theirs && c.since < best->second.since)) best = it;
  }
  return best;
}

void ConnectionTable::Cut(std::map<Id, Connection>::iterator it, std::vector<int>* cut) {
  // The mark makes Oldest and Overdue pass it over, so its socket is not handed out twice.
  it->second.cut = true;
  cut->push_back(it->second.fd);
}

Admission ConnectionTable::Open(Id id, const std::string& address, int fd, Clock::time_point now,
                                std::vector<int>* cut) {
  unsigned total = 0, mine = 0, login_only = 0;
  for (const auto& [other, c] : connections_) {
    if (c.cut || c.stream) continue;
    if (c.login_only) {
      ++login_only;
      continue;
    }
    ++total;
    if (c.address == address) ++mine;
  }
  // Inserted after the counting: with a cap of 16, the 16th connection sees 15 and enters, the
  // 17th must find room.
  auto [it, fresh] = connections_.insert_or_assign(id, Connection{address, fd, true, now});
  (void)fresh;
  if (mine >= limits_.per_address) {
    const auto room = Oldest(address, now);
    if (room == connections_.end()) {
      Cut(it, cut);
      return Admission::Refused;
    }
    Cut(room, cut);
    return Admission::Admitted;
  }
  if (total < limits_.total) return Admission::Admitted;
  const auto room = Oldest("", now);
  if (room != connections_.end()) {
    Cut(room, cut);
    return Admission::Admitted;
  }
  if (login_only < limits_.login_slots) {
    it->second.login_only = true;
    return Admission::LoginOnly;
  }
  Cut(it, cut);
  return Admission::Refused;
}

void ConnectionTable::Arrived(Id id) {
  const auto it = connections_.find(id);
  if (it != connections_.end()) it->second.waiting = false;
}

bool ConnectionTable::Streaming(Id id) {
  const auto it = connections_.find(id);
  if (it == connections_.end() || it->second.cut) return false;
  unsigned total = 0, mine = 0;
  for (const auto& [other, c] : connections_) {
    if (c.cut || !c.stream) continue;
    ++total;
    if (c.address == it->second.address) ++mine;
  }
  // The asking connection is not marked as a stream yet, so these counts leave it out.
  if (total >= limits_.streams || mine >= limits_.streams_per_address) return false;
  it->second.stream = true;
  return true;
}

void ConnectionTable::Answered(Id id, Clock::time_point now) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  // login_only stays set, so a log-in slot's next request also has just the grace.
  it->second.waiting = true;
  it->second.since = now;
}

void ConnectionTable::Closed(Id id) { connections_.erase(id); }

bool ConnectionTable::LoginOnly(Id id) const {
  const auto it = connections_.find(id);
  return it != connections_.end() && it->second.login_only;
}

ConnectionTable::Clock::time_point ConnectionTable::DeadlineOf(Id id) const {
  const auto it = connections_.find(id);
  if (it == connections_.end() || it->second.cut || !it->second.waiting)
    return Clock::time_point::max();
  return Deadline(it->second);
}

std::vector<int> ConnectionTable::Overdue(Clock::time_point now, Clock::time_point* next) {
  std::vector<int> overdue;
  *next = Clock::time_point::max();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    Connection& c = it->second;
    if (c.cut || !c.waiting) continue;
    const Clock::time_point deadline = Deadline(c);
    if (deadline <= now) {
      Cut(it, &overdue);
    } else if (deadline < *next) {
      *next = deadline;
    }
  }
  return overdue;
}

}  // namespace remote::web
