// The fleet link's options: broker URLs, board ids, and the credentials file's checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "remote/fleet/fleet_config.h"

namespace {

using remote::fleet::BrokerUrl;

struct UrlCase {
  const char* url;
  bool ok;
  const char* host;
  int port;
  bool tls;
};

TEST(BrokerUrlTest, SchemesPortsAndBadForms) {
  const UrlCase cases[] = {
      {"mqtts://broker.lan", true, "broker.lan", 8883, true},
      {"mqtt://broker.lan", true, "broker.lan", 1883, false},
      {"mqtts://10.0.0.5:9000/", true, "10.0.0.5", 9000, true},
      {"mqtts://[::1]:8884", true, "::1", 8884, true},
      {"mqtts://[::1]", true, "::1", 8883, true},
      {"http://broker.lan", false, "", 0, false},
      {"mqtts://", false, "", 0, false},
      {"mqtts://broker.lan:", false, "", 0, false},
      {"mqtts://broker.lan:0", false, "", 0, false},
      {"mqtts://broker.lan:65536", false, "", 0, false},
      {"mqtts://broker.lan:88a", false, "", 0, false},
      {"mqtts://[::1", false, "", 0, false},
      {"mqtts://board:secret@broker.lan", false, "", 0, false},
      {"mqtts://broker.lan/some/path", false, "", 0, false},
  };
  for (const UrlCase& c : cases) {
    std::string error;
    auto url = remote::fleet::ParseBrokerUrl(c.url, &error);
    ASSERT_EQ(url.has_value(), c.ok) << c.url << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.url;
      EXPECT_EQ(error.find("secret"), std::string::npos)
          << "a message showed a password: " << error;
      continue;
    }
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->tls, c.tls) << c.url;
  }
}

TEST(BoardIdTest, OneTopicLevelOfSafeCharacters) {
  for (const char* good : {"b1", "hall-2", "Ward_7", "x"})
    EXPECT_TRUE(remote::fleet::ValidBoardId(good, nullptr)) << good;
  // '/', '+' and '#' would reach other boards' topics or match as wildcards in the ACL.
  for (const char* bad : {"", "all", "a/b", "+", "#", "b 1", "b1/#", "ü",
                          "12345678901234567890123456789012345678901234567890123456789012345"}) {
    std::string error;
    EXPECT_FALSE(remote::fleet::ValidBoardId(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

class CredentialsTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text, mode_t mode) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
  }
  void SetUp() override {
    char tmpl[] = "/tmp/kovane-fleet-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(CredentialsTest, UserAndPasswordWithCommentsAndBlanks) {
  auto path = Write(
      "auth", "# board 7\nusername b7\n\npassword  pa ss\t\ncafile /etc/kovane/ca.crt\n", 0600);
  std::string error;
  auto c = remote::fleet::LoadCredentials(path, &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->username, "b7");
  EXPECT_EQ(c->password, "pa ss");
  EXPECT_EQ(c->cafile, "/etc/kovane/ca.crt");
}

TEST_F(CredentialsTest, RefusedFilesNeverShowTheSecret) {
  struct Case {
    const char* text;
    mode_t mode;
    const char* says;
  };
  const Case cases[] = {
      {"username b7\npassword hunter2\n", 0644, "chmod 600"},
      {"username b7\npassword hunter2\n", 0640, "chmod 600"},
      {"username b7\npasword hunter2\n", 0600, "unknown key 'pasword'"},
      {"password hunter2\n", 0600, "needs a username"},
      {"username b7\npassword\n", 0600, "'password' has no value"},
      {"certfile /x/b7.crt\n", 0600, "both certfile and keyfile"},
  };
  for (const Case& c : cases) {
    auto path = Write("auth", c.text, c.mode);
    std::string error;
    EXPECT_FALSE(remote::fleet::LoadCredentials(path, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(remote::fleet::LoadCredentials(dir_ + "/missing", &error));
}

TEST_F(CredentialsTest, AClientKeyMustBeTheOwnersOnly) {
  auto key = Write("b7.key", "KEY", 0644);
  auto path = Write("auth", "certfile " + dir_ + "/b7.crt\nkeyfile " + key + "\n", 0600);
  std::string error;
  EXPECT_FALSE(remote::fleet::LoadCredentials(path, &error));
  EXPECT_NE(error.find("the key file"), std::string::npos) << error;
  chmod(key.c_str(), 0600);
  EXPECT_TRUE(remote::fleet::LoadCredentials(path, &error)) << error;
}

TEST_F(CredentialsTest, CertificatesNeedTls) {
  auto path = Write("auth", "username b7\ncafile /etc/kovane/ca.crt\n", 0600);
  std::string error;
  EXPECT_FALSE(remote::fleet::MakeFleetConfig("mqtt://broker.lan", "b7", path, &error));
  EXPECT_NE(error.find("mqtts://"), std::string::npos) << error;
  auto config = remote::fleet::MakeFleetConfig("mqtts://broker.lan", "b7", path, &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->board_id, "b7");
  EXPECT_FALSE(remote::fleet::MakeFleetConfig("mqtts://broker.lan", "b/7", path, &error));
}

}  // namespace
