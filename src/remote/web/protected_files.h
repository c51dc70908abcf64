// The files the board was given as credentials, keys, its users or its journal. The console
// serves, lists, writes and removes only content (news, programmes, the schedule, the alert,
// settings); these it never reaches through a file route, wherever they lie: by their name in
// the board's folder (also before they exist, as the journal's next old copy) or as the same
// file under another name (a hard link).
#pragma once
#include <string>
#include <vector>

namespace remote::web {

class ProtectedFiles {
 public:
  // A file as the board was given it (relative to the board's working folder).
  void Add(const std::string& path);
  // The journal and its old copies (journal.h).
  void AddJournal(const std::string& path);
  // The --mqtt-auth file and the certificate, key and CA files it names. A file that cannot be
  // read keeps only its own name protected (the fleet link refuses to start on it anyway).
  void AddFleetCredentials(const std::string& auth_path);

  // True when path (a file of the board's folder, whose folder is a real path) is one of them.
  bool Covers(const std::string& path) const;

 private:
  struct File {
    std::string given;     // as given, for the identity check at each request
    std::string absolute;  // its folder's real path and its name
  };
  std::vector<File> files_;
};

}  // namespace remote::web
