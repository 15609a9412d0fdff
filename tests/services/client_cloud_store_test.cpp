/*
 * Runs the client's cloud store against a running test server and checks that values follow the
 * account from one client to another. A store must be initialized before it accepts writes. After
 * that, a write is readable locally at once and sent in the background, so the tests wait for
 * PendingWrites to reach zero before they look from elsewhere.
 */
#include "client_fixture.h"

namespace kestrova::services::testing {
namespace {

using ClientCloudStore = ClientTest;

// Initializes the store and returns what the ready listener heard.
std::optional<bool> Initialize(Client& client) {
  // Stays empty until the listener is called, which keeps "no answer yet" apart from a reported
  // failure.
  std::optional<bool> ready;
  // Added before Initialize so the result cannot be missed, and removed before returning because
  // it holds a reference to the local ready.
  int id = client.cloud.AddReadyListener([&](bool success) { ready = success; });
  client.cloud.Initialize();
  EXPECT_TRUE(RunUntil([&] { return ready.has_value(); }));
  client.cloud.RemoveReadyListener(id);
  return ready;
}

TEST_P(ClientCloudStore, ValuesFollowTheAccountToAnotherDevice) {
  MemoryTokenStore tokens;
  Client phone(server_->Url(), web_, tokens, "phone");
  EXPECT_FALSE(phone.cloud.IsInitialized());
  phone.cloud.SetLong("Points", 5);  // ignored before initialisation
  ASSERT_EQ(Initialize(phone), true);
  EXPECT_TRUE(phone.cloud.IsInitialized());
  EXPECT_FALSE(phone.cloud.HasKey("Points"));

  phone.cloud.SetString("Q17", "OWNED");
  phone.cloud.SetLong("Points", 9007199254740993LL);
  phone.cloud.SetDouble("Race", 83.25);
  // Two writes to one key must arrive in order, since the tablet expects the later 81.5.
  phone.cloud.SetDouble("Race", 81.5);
  EXPECT_EQ(phone.cloud.GetLong("Points"), 9007199254740993LL);  // at once, before the server confirms
  ASSERT_TRUE(RunUntil([&] { return phone.cloud.PendingWrites() == 0; }));

  MemoryTokenStore otherTokens;
  // The separate token store means this client has to sign in itself, and the shared device name
  // leads it to the same account.
  Client tablet(server_->Url(), web_, otherTokens, "phone");  // same device identity, fresh install
  ASSERT_EQ(Initialize(tablet), true);
  EXPECT_EQ(tablet.cloud.GetString("Q17"), "OWNED");
  EXPECT_EQ(tablet.cloud.GetLong("Points"), 9007199254740993LL);
  EXPECT_EQ(tablet.cloud.GetDouble("Race"), 81.5);
  EXPECT_EQ(tablet.cloud.GetLong("Q17", -1), -1);  // another type answers the default
  EXPECT_EQ(tablet.cloud.GetString("Missing", "none"), "none");

  tablet.cloud.DeleteAll();
  // The deletion must reach the server before this write, or the third client would not find
  // After.
  tablet.cloud.SetString("After", "yes");
  ASSERT_TRUE(RunUntil([&] { return tablet.cloud.PendingWrites() == 0; }));
  MemoryTokenStore thirdTokens;
  Client third(server_->Url(), web_, thirdTokens, "phone");
  ASSERT_EQ(Initialize(third), true);
  EXPECT_FALSE(third.cloud.HasKey("Q17"));
  EXPECT_EQ(third.cloud.GetString("After"), "yes");
}

TEST_P(ClientCloudStore, AFailedInitialisationReportsNotReady) {
  MemoryTokenStore tokens;
  // Nothing is expected to listen on port 1, so the connection fails and the listener must still
  // hear false.
  Client client("http://127.0.0.1:1", web_, tokens, "phone", {2, 0.01});
  EXPECT_EQ(Initialize(client), false);
  EXPECT_FALSE(client.cloud.IsInitialized());
}

TEST_P(ClientCloudStore, ARefusedWriteIsDroppedAndLaterWritesGoOn) {
  MemoryTokenStore tokens;
  Client phone(server_->Url(), web_, tokens, "phone");
  ASSERT_EQ(Initialize(phone), true);
  LogCapture log;
  phone.cloud.SetString(std::string(200, 'k'), "too long a key");
  phone.cloud.SetString("Fine", "yes");
  // The refused write also has to leave the queue, or the count would never reach zero.
  ASSERT_TRUE(RunUntil([&] { return phone.cloud.PendingWrites() == 0; }));
  EXPECT_TRUE(log.Contains("Cloud store: write refused: key is longer than 128 bytes"));
  // Reads the server's storage directly, so the client's local copy cannot influence the result.
  auto values = server_->Store().GetCloudValues(std::stoll(phone.services.GetLocalPlayer().id));
  EXPECT_EQ(values.size(), 1u);
  EXPECT_TRUE(values.contains("Fine"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientCloudStore, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
