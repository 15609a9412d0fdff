/*
 * Drives sign-in, token checks and alias changes through the API and checks the status and JSON
 * that come back. A test signs a device in, then hands the returned token to later calls, so the
 * token is what ties requests to an account. The clock is the fixture's now_, which a test moves
 * by hand instead of sleeping. The suite runs against both sqlite and redis, so the two backends
 * must give the same answers.
 */
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

using ApiAccounts = ApiFixture;

TEST_P(ApiAccounts, FirstSignInCreatesAnAccountThatLaterSignInsFind) {
  auto first = Call("POST", "/v1/sign-in", R"({"device":"phone-1"})");
  ASSERT_EQ(first.status, 200);
  std::string token = first.body["token"];
  EXPECT_EQ(token.size(), 64u);  // 256 bits in hex
  // rfind with position 0 only tries a match at the very start, so 0 means the alias begins with
  // "Player" and npos means it does not.
  EXPECT_EQ(first.body["player"]["alias"].get<std::string>().rfind("Player", 0), 0u);

  auto again = Call("POST", "/v1/sign-in", R"({"device":"phone-1"})");
  EXPECT_EQ(again.body["player"]["id"], first.body["player"]["id"]);
  EXPECT_NE(again.body["token"], first.body["token"]);
  auto other = Call("POST", "/v1/sign-in", R"({"device":"phone-2"})");
  EXPECT_NE(other.body["player"]["id"], first.body["player"]["id"]);

  // Both tokens of the first device stay valid.
  EXPECT_EQ(Call("GET", "/v1/player", "", token).body["id"], first.body["player"]["id"]);
  EXPECT_EQ(Call("GET", "/v1/player", "", again.body["token"]).body["id"], first.body["player"]["id"]);
}

TEST_P(ApiAccounts, CallsWithoutAValidTokenAreRefused) {
  std::string token = SignIn("phone-1");
  std::string forged = token;
  // Swapping the first digit guarantees a different token that keeps its length and hex alphabet,
  // so the refusal comes from the token being unknown and not from its shape.
  forged[0] = forged[0] == 'a' ? 'b' : 'a';
  struct Case {
    const char* name;
    std::string authorization;
    const char* error;
  } cases[] = {
      {"missing", "", "missing token"},
      {"not bearer", "Basic " + token, "missing token"},
      {"forged", "Bearer " + forged, "invalid or expired token"},
      {"empty bearer", "Bearer ", "missing token"},
  };
  for (const auto& c : cases) {
    // Built by hand because the cases vary the whole authorization header, scheme included.
    ApiRequest request{"GET", "/v1/player", {}, c.authorization, "", "127.0.0.1", ""};
    auto response = api_->Handle(request);
    EXPECT_EQ(response.status, 401) << c.name;
    EXPECT_EQ(json::parse(response.body)["error"], c.error) << c.name;
  }
}

TEST_P(ApiAccounts, TokensExpire) {
  settings_.tokenDays = 2;
  std::string token = SignIn("phone-1");
  // Two days are 172800 seconds. At 172799 the token still works, and one second later it is
  // refused, so the moment of expiry already counts as expired.
  now_ += 2 * 24 * 3600 - 1;
  EXPECT_EQ(Call("GET", "/v1/player", "", token).status, 200);
  now_ += 1;
  auto expired = Call("GET", "/v1/player", "", token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error"], "invalid or expired token");
  // An expired token does not lock the device out: signing in again yields a working one.
  EXPECT_EQ(Call("GET", "/v1/player", "", SignIn("phone-1")).status, 200);
}

TEST_P(ApiAccounts, BadSignInBodiesAreRefused) {
  const char* bodies[] = {"", "{", "[]", R"({"device":7})", R"({"device":""})", R"({"devices":"x"})"};
  for (const char* body : bodies) {
    auto answer = Call("POST", "/v1/sign-in", body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_TRUE(answer.body["error"].is_string()) << body;
  }
  EXPECT_EQ(Call("POST", "/v1/sign-in", json{{"device", std::string(257, 'x')}}.dump()).status, 400);
  EXPECT_EQ(Call("GET", "/v1/sign-in").status, 405);
}

TEST_P(ApiAccounts, AliasCanBeChangedWithinLimits) {
  std::string token = SignIn("phone-1");
  auto changed = Call("POST", "/v1/player/alias", json{{"alias", "Zoë Rallye"}}.dump(), token);
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body["alias"], "Zoë Rallye");
  // This is the last alias accepted, so the final check expects it to survive every refusal below.
  EXPECT_EQ(Call("POST", "/v1/player/alias", json{{"alias", std::string(32, 'a')}}.dump(), token).status, 200);

  struct Case {
    const char* name;
    json body;
  } refused[] = {
      {"over the limit", {{"alias", std::string(33, 'a')}}},
      {"33 accented letters",
       {{"alias",
         [] {
           // In UTF-8 each of these letters takes two bytes, so the alias is 33 characters but 66
           // bytes.
           std::string s;
           for (int i = 0; i < 33; ++i) s += "é";
           return s;
         }()}}},
      {"newline", {{"alias", "Alex\nAdmin"}}},
      {"escape", {{"alias", "A\x1b[31m"}}},
      {"C1 control", {{"alias", "A\xc2\x85"}}},
      {"empty", {{"alias", ""}}},
      {"number", {{"alias", 12}}},
      {"missing", json::object()},
  };
  for (const auto& c : refused) {
    // dump() escapes the newline and the escape character, so the body stays valid JSON and it is
    // the alias itself that gets refused.
    auto answer = Call("POST", "/v1/player/alias", c.body.dump(), token);
    EXPECT_EQ(answer.status, 400) << c.name;
  }
  EXPECT_EQ(Call("GET", "/v1/player", "", token).body["alias"], std::string(32, 'a'));
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiAccounts, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
