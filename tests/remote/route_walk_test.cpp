// The matching of a request's path against a table of routes, as both consoles walk theirs:
// each "{name}" part caught in order, a name with a slash in it told from a path no route has,
// the route of a method, and the routes a log-in slot may ask for.
#include "remote/web/route_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using remote::web::Access;
using remote::web::Guard;
using remote::web::RouteHead;

constexpr RouteHead kTable[] = {
    {"GET", "/", Access::Anyone, Guard::None},
    {"POST", "/login", Access::Anyone, Guard::Origin},
    {"GET", "/api/boards/{name}", Access::Viewer, Guard::None},
    {"GET", "/api/boards/{name}/screen.png", Access::Viewer, Guard::None},
    {"GET", "/api/content/{name}/news/{name}", Access::Operator, Guard::None},
    {"PUT", "/api/content/{name}/news/{name}", Access::Operator, Guard::Token},
};

TEST(RouteWalk, EachNamePartIsCaughtInOrderAndASlashInANameIsToldApart) {
  const struct {
    const char* path;
    size_t routes;
    std::vector<std::string> names;
    bool slash_in_name;
  } cases[] = {
      {"/", 1, {}, false},
      {"/api/boards/b1", 1, {"b1"}, false},
      // It would also be /api/boards/{name} with a slash in the name; the flag is read only
      // when no route has the path.
      {"/api/boards/b1/screen.png", 1, {"b1"}, true},
      {"/api/content/north/news/TIN.TXT", 2, {"north", "TIN.TXT"}, false},
      {"/api/content/north/news/a%2Fb", 0, {}, false},  // refused by SplitPath
      {"/api/content/north/news/a/b", 0, {}, true},
      {"/api/content/north/files/x", 0, {}, false},
      {"/api/boards", 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto parts = remote::web::SplitPath(c.path);
    if (!parts) {
      EXPECT_EQ(c.routes, 0u);
      continue;
    }
    const remote::web::PathRoutes found =
        remote::web::RoutesOfPathIn(std::span<const RouteHead>(kTable), *parts);
    EXPECT_EQ(found.routes.size(), c.routes);
    EXPECT_EQ(found.names, c.names);
    EXPECT_EQ(found.name, c.names.empty() ? "" : c.names.back());
    EXPECT_EQ(found.slash_in_name, c.slash_in_name);
  }
  const auto parts = remote::web::SplitPath("/api/content/north/news/TIN.TXT");
  const auto found = remote::web::RoutesOfPathIn(std::span<const RouteHead>(kTable), *parts);
  ASSERT_NE(remote::web::RouteOfMethod(found, "PUT"), nullptr);
  EXPECT_EQ(remote::web::RouteOfMethod(found, "PUT")->guard, Guard::Token);
  EXPECT_EQ(remote::web::RouteOfMethod(found, "DELETE"), nullptr);
}

TEST(RouteWalk, ALogInSlotMayAskOnlyForWhatAnyoneMayCall) {
  const std::span<const RouteHead> table(kTable);
  EXPECT_TRUE(remote::web::AnyoneMayCallIn(table, "POST", "/login"));
  EXPECT_TRUE(remote::web::AnyoneMayCallIn(table, "GET", "/"));
  EXPECT_FALSE(remote::web::AnyoneMayCallIn(table, "GET", "/login"));
  EXPECT_FALSE(remote::web::AnyoneMayCallIn(table, "GET", "/api/boards/b1"));
}

}  // namespace
