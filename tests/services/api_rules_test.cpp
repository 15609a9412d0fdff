// What the API refuses that an honest client never sends: names that disguise themselves,
// scores no car can drive, paths that smuggle a slash.

#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

using ApiRules = ApiFixture;

TEST_P(ApiRules, AliasesThatHideOrReorderTextAreRefused) {
  std::string token = SignIn("phone-1");
  struct Case {
    // Names the case in a failure message, where the alias itself could be invisible or reorder
    // the text around it.
    const char* name;
    const char* alias;
  } refused[] = {
      {"right-to-left override", "Alex\u202Eelpmaxe"},
      {"left-to-right embedding", "\u202AAlex"},
      {"isolate", "Alex\u2067x\u2069"},
      {"zero-width space only", "\u200B\u200B"},
      {"joiners only", "\u200D\u200C\u2060"},
      {"line separator", "Alex\u2028Admin"},
      {"paragraph separator", "Alex\u2029"},
      {"spaces only", "   "},
      {"no-break and ideographic spaces", "\u00A0\u3000"},
      {"a bare combining mark", "\u0301"},
      {"right-to-left mark", "Alex\u200F"},
      {"left-to-right mark", "\u200EAlex"},
      {"arabic letter mark", "\u061CAlex"},
      {"zero-width space inside", "Al\u200Bex"},
      {"word joiner inside", "Al\u2060ex"},
      {"braille blanks only", "\u2800\u2800"},
  };
  for (const auto& c : refused) {
    auto answer = Call("POST", "/v1/player/alias", json{{"alias", c.alias}}.dump(), token);
    EXPECT_EQ(answer.status, 400) << c.name;
  }
  // rfind with position 0 is a prefix test. No refused alias starts with "Player", so the name the
  // account had before these posts is still in place.
  EXPECT_EQ(Call("GET", "/v1/player", "", token).body["alias"].get<std::string>().rfind("Player", 0), 0u);
  // Right-to-left letters are accepted as such: this mixes Latin and Arabic with no direction
  // controls.
  EXPECT_EQ(Call("POST", "/v1/player/alias", json{{"alias", "Zo\u00EB \u0639\u0644\u064A"}}.dump(), token).status, 200);
  EXPECT_EQ(Call("POST", "/v1/player/alias", json{{"alias", "Love \u2764\uFE0F"}}.dump(), token).status, 200)
      << "an emoji's variation selector is not a hidden character";
}

TEST_P(ApiRules, AliasesAreStoredComposed) {
  std::string token = SignIn("phone-1");
  // The e and the combining diaeresis U+0308 are sent as two code points and come back as the
  // single U+00EB.
  auto answer = Call("POST", "/v1/player/alias", json{{"alias", "Zoe\u0308"}}.dump(), token);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body["alias"], "Zo\u00EB");
  // 32 letters with a combining accent each are 64 code points as sent, 32 once composed.
  std::string decomposed;
  // In UTF-8 each pair takes three bytes as sent and two once composed, so the alias shrinks from
  // 96 bytes to 64.
  for (int i = 0; i < 32; ++i) decomposed += "e\u0301";
  EXPECT_EQ(Call("POST", "/v1/player/alias", json{{"alias", decomposed}}.dump(), token).status, 200);
}

TEST_P(ApiRules, ScoresOutsideTheBoardsRangeAreRefusedAndStoreNothing) {
  // Both ends of the range are allowed: 0 and 300 pass, 301 does not. A value outside it answers
  // 422, unlike the 400 for a malformed body.
  settings_.scoreRanges["Speed_BE"] = {0, 300};
  std::string token = SignIn("phone-1");
  struct Case {
    const char* board;
    std::int64_t value;
    int status;
  } cases[] = {
      {"Speed_BE", 301, 422}, {"Speed_BE", INT64_MAX, 422}, {"Speed_BE", 300, 200},
      {"Speed_BE", 0, 200},   {"Race_BE", 0, 422},  // no time is zero, range or none
      {"Race_BE", 1, 200},
  };
  for (const auto& c : cases) {
    auto answer = Report(token, c.board, c.value);
    EXPECT_EQ(answer.status, c.status) << c.board << " " << c.value;
  }
  auto me = Call("GET", "/v1/leaderboards/Speed_BE/me", "", token);
  // 300 was the higher of the two accepted speeds; a stored 301 would have replaced it.
  EXPECT_EQ(me.body["player"]["value"], 300);
  // Lower wins here, so a stored 0 would have beaten the 1.
  EXPECT_EQ(Call("GET", "/v1/leaderboards/Race_BE/me", "", token).body["player"]["value"], 1);
}

// The path is split at its literal slashes first, and each segment is decoded afterwards. An
// encoded slash therefore stays inside its segment: "Race_BE%2Ftop/me" asks for a board called
// "Race_BE/top", which does not exist. Other escapes decode as usual, %5F to an underscore and %74
// to a t, while invalid hex digits or an encoded NUL make the path malformed.
TEST_P(ApiRules, PathsAreRoutedBeforeTheirSegmentsAreDecoded) {
  std::string token = SignIn("phone-1");
  Report(token, "Race_BE", 5000);
  struct Case {
    const char* path;
    int status;
    // Null for the paths that succeed, where there is no error text to compare.
    const char* error;
  } cases[] = {
      {"/v1/leaderboards/Race_BE%2Ftop", 404, "not found"},
      {"/v1/leaderboards/Race_BE%2Ftop/me", 404, "unknown leaderboard"},
      {"/v1/leaderboards/Race%5FBE/top", 200, nullptr},
      {"/v1/leaderboards/Race_BE/%74op", 200, nullptr},
      {"/v1/leaderboards/%zz/top", 400, "malformed path"},
      {"/v1/leaderboards/Race_BE%00/top", 400, "malformed path"},
      {"/v1%2Fplayer", 404, "not found"},
  };
  for (const auto& c : cases) {
    auto answer = Call("GET", c.path, "", token);
    EXPECT_EQ(answer.status, c.status) << c.path;
    if (c.error) {
      EXPECT_EQ(answer.body["error"], c.error) << c.path;
    }
  }
  // HEAD is answered on GET routes too; /health needs no token.
  EXPECT_EQ(Call("HEAD", "/health").status, 200);
  EXPECT_EQ(Call("HEAD", "/v1/player", "", token).status, 200);
}

// Runs each rule against both backends, so a refusal cannot depend on which store is in use.
INSTANTIATE_TEST_SUITE_P(Backends, ApiRules, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
