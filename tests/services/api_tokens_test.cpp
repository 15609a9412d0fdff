// Tokens and sign-ins under abuse: many sign-ins from one device or one address, sign-out,
// revocation seen through the cache, device hashes of earlier servers.

#include <fstream>

#include "services/secrets.h"
#include "services/token_cache.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

using ApiTokens = ApiFixture;

// Eight sign-ins against a limit of five leave tokens 0 to 2 dropped (8 - 5 = 3) and 3 to 7 valid.
// Were the count shared between devices, the phone-2 sign-in would push out token 3 as well.
TEST_P(ApiTokens, ADeviceKeepsOnlyItsNewestTokens) {
  // The loop bounds and the `i < 3` below are worked out for five, so another default stops the
  // test here.
  ASSERT_EQ(settings_.tokensPerDevice, 5);
  std::vector<std::string> tokens;
  for (int i = 0; i < 8; ++i) tokens.push_back(SignIn("phone-1"));
  std::string other = SignIn("phone-2");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Call("GET", "/v1/player", "", tokens[i]).status, i < 3 ? 401 : 200) << "token " << i;
  }
  EXPECT_EQ(Call("GET", "/v1/player", "", other).status, 200);
}

TEST_P(ApiTokens, ATokenInUseIsDroppedWhenNewerOnesReplaceIt) {
  std::string first = SignIn("phone-1");
  ASSERT_EQ(Call("GET", "/v1/player", "", first).status, 200);  // now cached
  // Five more make six tokens, one over the limit, so just the first is retired. The test does not
  // move the clock, so the 401 has to come from the drop reaching the cache, not from the entry
  // growing old.
  for (int i = 0; i < 5; ++i) SignIn("phone-1");
  EXPECT_EQ(Call("GET", "/v1/player", "", first).status, 401);
}

TEST_P(ApiTokens, SigningOutEndsThatTokenOnly) {
  std::string kept = SignIn("phone-1"), ended = SignIn("phone-1");
  ASSERT_EQ(Call("GET", "/v1/player", "", ended).status, 200);
  auto out = Call("POST", "/v1/sign-out", "", ended);
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body["signedOut"], true);
  EXPECT_EQ(Call("GET", "/v1/player", "", ended).status, 401);
  EXPECT_EQ(Call("POST", "/v1/sign-out", "", ended).status, 401);
  EXPECT_EQ(Call("GET", "/v1/player", "", kept).status, 200);
  // Sent with the token that still works, so that a 401 cannot hide the answer to the wrong
  // method.
  EXPECT_EQ(Call("GET", "/v1/sign-out", "", kept).status, 405);
}

TEST_P(ApiTokens, ARevocationByAnotherServerIsSeenOnceTheCacheEntryAges) {
  settings_.tokenCacheSeconds = 60;
  // Api is built again so that it starts with the 60 s set above. The lambda reads now_ at each
  // call, which lets the test move time afterwards.
  api_ = std::make_unique<Api>(*storage_, settings_, geo_, [this] { return now_; });
  std::string token = SignIn("phone-1");
  // This call also puts the token in the cache, at the time the 60 s are counted from. The id
  // travels as a JSON string and is turned back into a number for the storage.
  auto id = std::stoll(Call("GET", "/v1/player", "", token).body["id"].get<std::string>());
  storage_->RevokeToken(HashSecret(token), id);  // as another server sharing the storage would
  now_ += 1;
  if (GetParam() == "redis") {
    // Redis is the store several servers share: its revocations are followed every second.
    EXPECT_EQ(Call("GET", "/v1/player", "", token).status, 401);
    return;
  }
  // 1 + 58 = 59 s after the token was cached it is still believed; one second more makes 60, and
  // the storage is asked again.
  now_ += 58;
  EXPECT_EQ(Call("GET", "/v1/player", "", token).status, 200);
  now_ += 1;
  EXPECT_EQ(Call("GET", "/v1/player", "", token).status, 401);
}

TEST_P(ApiTokens, SignInsPerAddressAreLimitedPerMinute) {
  settings_.signInsPerMinute = 3;
  api_ = std::make_unique<Api>(*storage_, settings_, geo_, [this] { return now_; });
  now_ = 1'800'000'040;  // 20 s before a minute turns
  // Calls Handle directly so that each request can name its own peer and forwarded address. The
  // device is the same throughout, so what tells the sign-ins apart is the address.
  auto signIn = [&](const std::string& peer, const std::string& forwardedFor = "") {
    ApiRequest request{"POST", "/v1/sign-in", {}, "", forwardedFor, peer, R"({"device":"d"})"};
    return api_->Handle(request).status;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(signIn("192.0.2.1"), 200);
  EXPECT_EQ(signIn("192.0.2.1"), 429);
  EXPECT_EQ(signIn("192.0.2.2"), 200);
  // Behind the trusted proxy the client's own address counts, not the proxy's.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(signIn("10.1.1.1", "198.51.100." + std::to_string(i)), 200);
  EXPECT_EQ(signIn("2001:db8:1:2::5"), 200);
  // With ::5 above, ::6 and ::7 make three sign-ins from one /64, which is the limit; the next
  // differs in the lower 64 bits alone and is refused.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(signIn("2001:db8:1:2::" + std::to_string(6 + i)), 200);
  EXPECT_EQ(signIn("2001:db8:1:2:ffff::1"), 429);  // the same /64
  // 1'800'000'040 is 40 s into a minute, so 20 more start the next one, and the address refused
  // above has a fresh count.
  now_ += 20;
  EXPECT_EQ(signIn("192.0.2.1"), 200);
}

TEST_P(ApiTokens, DevicesStoredWithThePlainHashKeepTheirAccountAndMoveToTheKeyedOne) {
  // Puts an account straight into the storage under the unkeyed hash. The sign-in through the API
  // must find it there instead of making a new player.
  Player old = storage_->SignIn(HashSecret("device:phone-1"), "Veteran", HashSecret("old-token"), now_, now_ + 3600);
  auto first = Call("POST", "/v1/sign-in", R"({"device":"phone-1"})");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body["player"]["id"], std::to_string(old.id));
  EXPECT_EQ(first.body["player"]["alias"], "Veteran");
  // The plain hash no longer finds the account: a sign-in by it alone makes a new one.
  Player stranger = storage_->SignIn(HashSecret("device:phone-1"), "New", HashSecret("t2"), now_, now_ + 3600);
  EXPECT_NE(stranger.id, old.id);
  // The plain hash now belongs to the stranger, yet the device still gets its old id, so the keyed
  // hash is what finds it.
  EXPECT_EQ(Call("POST", "/v1/sign-in", R"({"device":"phone-1"})").body["player"]["id"], std::to_string(old.id));
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiTokens, ::testing::Values("sqlite", "redis"), BackendName);

TEST(TokenCache, AFullCacheDropsItsOldestEntriesNotAll) {
  TokenCache cache(60, 3);
  // Ids 1 to 4 are remembered at times 100 to 103 in a cache of three, so the fourth pushes out
  // hash-0.
  for (int i = 0; i < 4; ++i) cache.Remember("hash-" + std::to_string(i), {i + 1, 10'000}, 100 + i);
  EXPECT_FALSE(cache.Find("hash-0", 104));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(cache.Find("hash-" + std::to_string(i), 104), i + 1) << i;
  EXPECT_FALSE(cache.Find("hash-1", 161));  // believed 60 s, then asked again
  // Remembered at 103, this entry is 58 s old, while hash-1 from 101 has reached 60.
  EXPECT_EQ(cache.Find("hash-3", 161), 4);
}

TEST(ServerKey, IsMadeOnceOwnerOnlyAndReadBack) {
  TempFolder folder;
  std::string path = folder.File("services.key");
  std::string key = LoadOrCreateKey(path);
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(LoadOrCreateKey(path), key);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(KeyedHash(key, "device:a"), HashSecret("device:a"));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load reads it. A malformed file must throw, not be replaced by a new key.
  std::ofstream(folder.File("broken.key")) << "not a key\n";
  EXPECT_THROW(LoadOrCreateKey(folder.File("broken.key")), std::runtime_error);
}

TEST(ServerKey, AFileOthersCanReadOrWriteIsRefused) {
  TempFolder folder;
  std::string path = folder.File("given.key"), key = NewToken();
  CreateKeyFile(path, key);
  // Owner bits alone pass, even read-only; a single read or write bit for group or others is
  // enough to refuse the file.
  for (auto [mode, accepted] :
       std::vector<std::pair<std::filesystem::perms, bool>>{{std::filesystem::perms(0600), true},
                                                            {std::filesystem::perms(0400), true},
                                                            {std::filesystem::perms(0640), false},
                                                            {std::filesystem::perms(0604), false},
                                                            {std::filesystem::perms(0620), false},
                                                            {std::filesystem::perms(0644), false}}) {
    std::filesystem::permissions(path, mode);
    if (accepted) {
      EXPECT_EQ(LoadKey(path), key) << static_cast<int>(mode);
      continue;
    }
    // The message is checked as well, so that a refusal for some other reason than the mode does
    // not pass.
    try {
      LoadKey(path);
      ADD_FAILURE() << "accepted mode " << std::oct << static_cast<int>(mode);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("too open"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kestrova::services::testing
