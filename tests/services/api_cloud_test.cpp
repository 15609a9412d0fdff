/*
 * Checks the typed key-value store that the API keeps for each account: writing, reading
 * everything back, deleting, and refusing bad input. The token alone decides whose values a
 * request touches. Writes go through POST /v1/cloud and are verified by reading the whole set with
 * GET, except where a test fills the storage directly to reach the key limit.
 */
#include "services/request_checks.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

using ApiCloud = ApiFixture;

TEST_P(ApiCloud, StoresTypedValuesPerAccount) {
  std::string alice = SignIn("alice"), bob = SignIn("bob");
  auto set = [&](const std::string& token, const json& body) { return Call("POST", "/v1/cloud", body.dump(), token); };
  ASSERT_EQ(set(alice, {{"key", "Q17"}, {"type", "string"}, {"value", "OWNED"}}).status, 200);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992.
  // The comparison below therefore fails if the value passes through floating point anywhere on
  // its way.
  ASSERT_EQ(set(alice, {{"key", "Points"}, {"type", "long"}, {"value", 9007199254740993LL}}).status, 200);
  ASSERT_EQ(set(alice, {{"key", "Race"}, {"type", "double"}, {"value", 83.456}}).status, 200);
  // A second write to the same key replaces the first, so only 81.25 is expected back.
  ASSERT_EQ(set(alice, {{"key", "Race"}, {"type", "double"}, {"value", 81.25}}).status, 200);
  ASSERT_EQ(set(bob, {{"key", "Q17"}, {"type", "string"}, {"value", "bob's"}}).status, 200);

  auto values = Call("GET", "/v1/cloud", "", alice);
  ASSERT_EQ(values.status, 200);
  EXPECT_EQ(values.body["ready"], true);
  EXPECT_EQ(values.body["values"], json::parse(R"({
      "Q17": {"type": "string", "value": "OWNED"},
      "Points": {"type": "long", "value": 9007199254740993},
      "Race": {"type": "double", "value": 81.25}})"));

  EXPECT_EQ(Call("POST", "/v1/cloud/delete-all", "{}", alice).status, 200);
  EXPECT_TRUE(Call("GET", "/v1/cloud", "", alice).body["values"].empty());
  // Bob used the same key name as Alice, so this shows that her delete-all stayed within her own
  // account.
  EXPECT_EQ(Call("GET", "/v1/cloud", "", bob).body["values"]["Q17"]["value"], "bob's");
}

TEST_P(ApiCloud, BadValuesAreRefusedAndStoreNothing) {
  std::string token = SignIn("alice");
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"malformed", "{\"key\":"},
      {"key over the limit", json{{"key", std::string(129, 'k')}, {"type", "string"}, {"value", "v"}}.dump()},
      {"empty key", json{{"key", ""}, {"type", "string"}, {"value", "v"}}.dump()},
      {"control key", json{{"key", "a\tb"}, {"type", "string"}, {"value", "v"}}.dump()},
      {"key not text", json{{"key", 5}, {"type", "string"}, {"value", "v"}}.dump()},
      {"unknown type", json{{"key", "k"}, {"type", "bool"}, {"value", true}}.dump()},
      {"string as long", json{{"key", "k"}, {"type", "long"}, {"value", "5"}}.dump()},
      {"fraction as long", json{{"key", "k"}, {"type", "long"}, {"value", 5.5}}.dump()},
      {"text as double", json{{"key", "k"}, {"type", "double"}, {"value", "1.0"}}.dump()},
      {"infinite double", R"({"key":"k","type":"double","value":1e999})"},
      {"number as string", json{{"key", "k"}, {"type", "string"}, {"value", 5}}.dump()},
      {"long string", json{{"key", "k"}, {"type", "string"}, {"value", std::string(4097, 'v')}}.dump()},
      {"no value", json{{"key", "k"}, {"type", "string"}}.dump()},
  };
  // The cases share one account, so the single check for an empty store after the loop covers them
  // all. The infinite case is raw text because 1e999 is beyond the range of a double, and a json
  // value holding infinity would be dumped as null.
  for (const auto& c : cases) {
    auto answer = Call("POST", "/v1/cloud", c.body, token);
    EXPECT_EQ(answer.status, 400) << c.name;
    EXPECT_TRUE(answer.body["error"].is_string()) << c.name;
  }
  EXPECT_TRUE(Call("GET", "/v1/cloud", "", token).body["values"].empty());
  EXPECT_EQ(Call("GET", "/v1/cloud", "", "").status, 401);
}

TEST_P(ApiCloud, AnAccountHoldsABoundedNumberOfKeys) {
  std::string token = SignIn("alice");
  for (std::size_t i = 0; i < kMaxCloudKeys; ++i) {
    // Writes straight to storage for player 1, without going through the API's checks. The
    // assertion on playerId below confirms that this is Alice's account; otherwise her store would
    // not be full and the 409 would not follow.
    storage_->SetCloudValue(1, "key" + std::to_string(i), std::int64_t(i));
  }
  std::string playerId = Call("GET", "/v1/player", "", token).body["id"];
  ASSERT_EQ(playerId, "1");
  auto extra = Call("POST", "/v1/cloud", json{{"key", "one-more"}, {"type", "long"}, {"value", 1}}.dump(), token);
  EXPECT_EQ(extra.status, 409);
  // key7 already exists, so overwriting it adds no key and must work even when the account is
  // full.
  auto overwrite = Call("POST", "/v1/cloud", json{{"key", "key7"}, {"type", "long"}, {"value", 70}}.dump(), token);
  EXPECT_EQ(overwrite.status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiCloud, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
