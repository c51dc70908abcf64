// The fleet's content: a folder's draft published whole (the boards' folder becomes a link to
// a complete new release in one rename), a failed publish leaving the published folder as it
// was, the previous releases kept, and every request naming something beyond the content's
// folders refused with no file changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "remote/fleet_console/content.h"
#include "remote/fleet_console/content_api.h"
#include "remote/fleet_console/publish.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using remote::fleet_console::ContentApi;
using remote::fleet_console::ContentRoot;
using remote::fleet_console::FolderRefusal;
using remote::fleet_console::Publish;
using remote::fleet_console::Published;

// Every path under root with its kind and bytes or link text: what "no file changed" compares.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) all[rel] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) all[rel] = kovane_test::ReadFile(entry.path().string());
    else all[rel] = "(folder)";
  }
  return all;
}

struct Site {
  std::string dir = kovane_test::TempDir();
  std::string outside = kovane_test::TempDir();  // a folder of the machine beyond the content
  std::string content = dir + "/content";

  Site() {
    fs::create_directories(content + "/hall-1");
    kovane_test::WriteFile(content + "/hall-1", "BANTIN.CT", "NEWS1.TXT\r\n");
    kovane_test::WriteFile(content + "/hall-1", "NEWS1.TXT", "one\r\n");
    kovane_test::WriteFile(outside, "SECRET.TXT", "secret\r\n");
  }
  ContentRoot Root() const {
    std::string error;
    std::optional<ContentRoot> root = ContentRoot::Open(content, &error);
    EXPECT_TRUE(root) << error;
    return *root;
  }
  ContentApi Api() const { return ContentApi(Root(), {}, {}); }
  std::string Shown(const std::string& name) const {
    return kovane_test::ReadFile(content + "/hall-1/" + name);
  }
};

remote::web::Request Put(const std::string& body) {
  remote::web::Request r;
  r.method = "PUT";
  r.body = body;
  return r;
}
remote::web::Request Post(const std::string& body) {
  remote::web::Request r = Put(body);
  r.method = "POST";
  return r;
}

// The content screen's schedule editor reads the text as one types: the board's reader answers
// with the week or the refused line, and neither the draft's schedule nor the published folder
// changes.
TEST(FleetContent, AScheduleCheckReadsTheTextAndWritesNothing) {
  Site site;
  const ContentApi api = site.Api();
  ASSERT_EQ(api.Draft(Put("T2-T6 07:00-18:00 BANTIN.CT\n"), {"hall-1", "schedule"}).status, 200);
  const auto before = Snapshot(site.content);
  const remote::web::Response good =
      api.Draft(Post("T7-CN 08:00-12:00 BANTIN.CT\n"), {"hall-1", "schedule/check"});
  ASSERT_EQ(good.status, 200) << good.body;
  const nlohmann::json read = nlohmann::json::parse(good.body);
  ASSERT_EQ(read["rules"].size(), 1u);
  EXPECT_EQ(read["rules"][0]["programme"], "BANTIN.CT");
  const remote::web::Response bad =
      api.Draft(Post("T2-T6 07:00-18:00 BANTIN.CT\nFunday 12:00-13:00 BANTIN.CT\n"),
                {"hall-1", "schedule/check"});
  EXPECT_EQ(bad.status, 422) << bad.body;
  const nlohmann::json refusal = nlohmann::json::parse(bad.body);
  EXPECT_EQ(refusal["error"], "bad_rule");
  EXPECT_EQ(refusal["line"], 2);
  EXPECT_EQ(Snapshot(site.content), before);
}

TEST(FleetContent, APublishSwapsTheFolderForAWholeNewReleaseAndKeepsThePrevious) {
  Site site;
  const ContentApi api = site.Api();
  ASSERT_EQ(api.Draft(Put("hai\n"), {"hall-1", "news", "NEWS1.TXT"}).status, 200);
  ASSERT_EQ(api.Draft(Put("ba\n"), {"hall-1", "news", "NEWS2.TXT"}).status, 200);
  ASSERT_EQ(
      api.Draft(Put(R"(["NEWS1.TXT", "NEWS2.TXT"])"), {"hall-1", "programmes", "BANTIN.CT"}).status,
      200);
  // Edits stay in the draft until the publish: the boards' folder still holds the old whole.
  EXPECT_EQ(site.Shown("NEWS1.TXT"), "one\r\n");
  EXPECT_FALSE(fs::exists(site.content + "/hall-1/NEWS2.TXT"));

  const ContentRoot root = site.Root();
  const Published first = Publish(root, "hall-1");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.unchanged);
  EXPECT_TRUE(fs::is_symlink(site.content + "/hall-1"));
  EXPECT_EQ(root.ReleaseOf("hall-1"), first.release);
  EXPECT_EQ(site.Shown("NEWS1.TXT"), "hai\r\n");
  EXPECT_EQ(site.Shown("NEWS2.TXT"), "ba\r\n");
  EXPECT_EQ(site.Shown("BANTIN.CT"), "NEWS1.TXT\r\nNEWS2.TXT");
  // The release names itself for the boards' copies; the editors never see the mark.
  EXPECT_EQ(site.Shown(".release"), first.release + "\n");
  EXPECT_FALSE(fs::exists(site.content + "/.drafts/hall-1/.release"));
  // The plain folder it replaced is a release of its own, for rollback.
  const std::string releases = site.content + "/.releases/hall-1";
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(releases)) kept.push_back(e.path().filename());
  ASSERT_EQ(kept.size(), 2u);
  for (const std::string& name : kept) {
    if (name != first.release) {
      EXPECT_EQ(kovane_test::ReadFile(releases + "/" + name + "/NEWS1.TXT"), "one\r\n");
    }
  }
  EXPECT_FALSE(fs::exists(site.content + "/.hall-1.new"));

  // Nothing new: no new release.
  const Published again = Publish(root, "hall-1");
  EXPECT_TRUE(again.ok && again.unchanged);
  EXPECT_EQ(again.release, first.release);

  // Many publishes keep the newest few, the one in use among them.
  std::string last;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(
        api.Draft(Put("lan " + std::to_string(i) + "\n"), {"hall-1", "news", "NEWS1.TXT"}).status,
        200);
    const Published p = Publish(root, "hall-1");
    ASSERT_TRUE(p.ok && !p.unchanged) << p.error;
    EXPECT_GT(p.release, first.release);
    last = p.release;
  }
  EXPECT_EQ(site.Shown("NEWS1.TXT"), "lan 3\r\n");
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(releases)) {
    ++count;
    EXPECT_NE(e.path().filename().string().rfind(".partial-", 0), 0u);
  }
  EXPECT_EQ(count, static_cast<size_t>(remote::fleet_console::kReleasesKept));
  EXPECT_TRUE(fs::exists(releases + "/" + last));
}

TEST(FleetContent, AFailedPublishLeavesThePublishedFolderAndNoNewRelease) {
  struct Fault {
    const char* what;
    void (*make)(const std::string& content);
  };
  const Fault faults[] = {
      {"the releases' folder cannot be made",
       [](const std::string& c) { kovane_test::WriteFile(c, ".releases", "in the way"); }},
      {"the release cannot be made",
       [](const std::string& c) {
         fs::create_directories(c + "/.releases");
         kovane_test::WriteFile(c + "/.releases", "hall-1", "in the way");
       }},
      {"the link cannot be put in place",
       [](const std::string& c) {
         fs::create_directories(c + "/.hall-1.new/full");  // a folder where the new link goes
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    Site site;
    const ContentApi api = site.Api();
    ASSERT_EQ(api.Draft(Put("hai\n"), {"hall-1", "news", "NEWS1.TXT"}).status, 200);
    fault.make(site.content);
    const auto published_before = Snapshot(site.content + "/hall-1");
    const Published p = Publish(site.Root(), "hall-1");
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.error.empty());
    EXPECT_EQ(Snapshot(site.content + "/hall-1"), published_before);
    EXPECT_FALSE(fs::is_symlink(site.content + "/hall-1"));
    if (fs::is_directory(site.content + "/.releases/hall-1")) {
      EXPECT_TRUE(fs::is_empty(site.content + "/.releases/hall-1")) << "a release left behind";
    }
    // The draft keeps the edit for the next try.
    EXPECT_EQ(kovane_test::ReadFile(site.content + "/.drafts/hall-1/NEWS1.TXT"), "hai\r\n");
  }
}

TEST(FleetContent, FoldersBeyondTheContentAreRefusedAndNothingChanges) {
  Site site;
  fs::create_symlink(site.outside, site.content + "/evil");  // a link out
  fs::create_symlink("hall-1", site.content + "/twin");      // to another folder
  fs::create_directories(site.content + "/.drafts/hall-1");  // a draft is no folder
  kovane_test::WriteFile(site.content, "NOTES.TXT", "a file, no folder");
  fs::create_directories(site.content + "/.releases/hall-1/X");
  fs::create_symlink(".releases/hall-1/X/..", site.content + "/up");  // climbs out of a release
  const ContentApi api = site.Api();
  struct Case {
    std::string folder;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"..", 400, "bad_folder_name"},
      {".", 400, "bad_folder_name"},
      {".drafts", 400, "bad_folder_name"},
      {".releases", 400, "bad_folder_name"},
      {"", 400, "bad_folder_name"},
      {site.outside, 400, "bad_folder_name"},  // absolute (a decoded %2F)
      {"hall-1/../..", 400, "bad_folder_name"},
      {"evil", 403, "folder_leads_out"},
      {"twin", 403, "folder_leads_out"},
      {"up", 403, "folder_leads_out"},
      {"nothere", 404, "no_such_folder"},
      {"NOTES.TXT", 404, "no_such_folder"},
  };
  const auto before = Snapshot(site.dir);
  const auto outside_before = Snapshot(site.outside);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_NE(site.Root().Check(c.folder), FolderRefusal::None);
    for (const remote::web::Response& r :
         {api.Publish(c.folder, {}), api.Draft(Put("x\n"), {c.folder, "news", "NEWS1.TXT"}),
          api.Draft(Put("x\n"), {c.folder, "schedule"})}) {
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(nlohmann::json::parse(r.body).value("error", ""), c.code);
    }
  }
  // File names within a good folder are the board console's checks.
  for (const std::string name : {"..", ".hidden", "../NEWS1.TXT", "SCHEDULE.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(api.Draft(Put("x\n"), {"hall-1", "news", name}).status, 400);
  }
  EXPECT_EQ(Snapshot(site.outside), outside_before);
  // Only the draft of hall-1 was made (by the last requests); nothing else changed.
  auto after = Snapshot(site.dir);
  for (auto it = after.begin(); it != after.end();)
    it = it->first.starts_with("content/.drafts/hall-1/") ? after.erase(it) : std::next(it);
  EXPECT_EQ(after, before);
}

TEST(FleetContent, TheListSaysEachFoldersReleaseAndWhetherItsDraftDiffers) {
  Site site;
  fs::create_directories(site.content + "/lobby");
  kovane_test::WriteFile(site.content + "/lobby", "NEWS1.TXT", "lobby\r\n");
  fs::create_symlink(site.outside, site.content + "/evil");
  const ContentApi api = site.Api();
  ASSERT_EQ(api.Draft(Put("hai\n"), {"hall-1", "news", "NEWS1.TXT"}).status, 200);
  const auto boards_of = [](const std::string& folder) {
    return folder == "lobby" ? std::vector<std::string>{"lobby-1", "lobby-2"}
                             : std::vector<std::string>{folder};
  };
  nlohmann::json list = nlohmann::json::parse(api.List(boards_of).body)["folders"];
  ASSERT_EQ(list.size(), 2u);  // evil is none of the fleet's
  EXPECT_EQ(list[0]["name"], "hall-1");
  EXPECT_TRUE(list[0]["changed"].get<bool>());
  EXPECT_TRUE(list[0]["release"].is_null());
  EXPECT_EQ(list[1]["boards"], nlohmann::json({"lobby-1", "lobby-2"}));
  EXPECT_FALSE(list[1]["draft"].get<bool>());

  const nlohmann::json answer = nlohmann::json::parse(api.Publish("hall-1", boards_of).body);
  EXPECT_EQ(answer["boards"], nlohmann::json({"hall-1"}));
  list = nlohmann::json::parse(api.List(boards_of).body)["folders"];
  EXPECT_EQ(list[0]["release"], answer["release"]);
  EXPECT_FALSE(list[0]["changed"].get<bool>());
}

}  // namespace
