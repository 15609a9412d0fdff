// Stopping the real server while clients of every kind are connected.

#include <filesystem>

#include "fake_game.h"
#include "raw_connection.h"
#include "server_process.h"

namespace kestrova::services::testing {
namespace {

TEST(ServerStop, TerminationClosesIdleAndSlowClientsAndExitsZero) {
  TempFolder folder;
  ServerSettings settings;
  UseBackend("sqlite", folder, settings);
  // The read timeout and the keep-alive are 30 s, far past the 3 s checked below, so clients
  // closed in time were closed by the stop and not by either timeout.
  ServerProcess server(settings, folder, {"--stop-grace", "1", "--read-timeout", "30", "--keep-alive", "30"});
  ASSERT_GT(server.Port(), 0);
  RawConnection idle(server.Port(), 4000), slow(server.Port(), 4000);
  // The header announces 20 body bytes and only 5 follow, so this request is still unfinished when
  // the signal comes.
  ASSERT_TRUE(slow.Send("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n{\"dev"));
  RawConnection served(server.Port());
  served.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_EQ(served.Read().status, 200);

  auto start = std::chrono::steady_clock::now();
  server.Signal(SIGTERM);
  EXPECT_TRUE(idle.ClosedByServer());  // idle connections go at once
  EXPECT_TRUE(slow.ClosedByServer());  // an unfinished request gets the grace period, no more
  EXPECT_EQ(server.WaitFor(std::chrono::seconds(4)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  RawConnection late(server.Port(), 500);
  // The chain stops at the first step that fails, so a refused connection, a failed send or an
  // answer other than 200 each count as stopped.
  EXPECT_FALSE(late.Connected() && late.Send("GET /health HTTP/1.1\r\n\r\n") && late.Read().status == 200);
}

// A verifying server, its fake game's scratch folder, and one signed-in racer.
class VerifyingServer : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBackend("sqlite", folder_, settings_);
    settings_.leaderboards = {{"Q1_Loop_Race_BE", ScoreOrder::LowerIsBetter}};
    std::filesystem::create_directories(scratch_);
  }
  // Folder and settings are the fixture's, so a second call in the same test starts a server on
  // the same data as the first.
  std::unique_ptr<ServerProcess> Start() {
    return std::make_unique<ServerProcess>(settings_, folder_,
                                           std::vector<std::string>{"--game", game_, "--verifier-scratch", scratch_,
                                                                    "--stop-grace", "1", "--verifiers", "1"});
  }
  // Posts a run of the fake game; the racer's token.
  std::string PostRun(int port, unsigned seed) {
    httplib::Client client("127.0.0.1", port);
    auto signIn = client.Post("/v1/sign-in", R"({"device":"racer"})", "application/json");
    EXPECT_TRUE(signIn && signIn->status == 200);
    // EXPECT does not end the function, so a missing answer is tested again before it is read; the
    // token is then empty.
    std::string token = signIn ? nlohmann::json::parse(signIn->body).value("token", "") : "";
    nlohmann::json post = {{"value", FakeValue(300)}, {"run", FakeRun("Q1_Loop_Race", 300, seed)}};
    auto res = client.Post("/v1/leaderboards/Q1_Loop_Race_BE/scores", {{"Authorization", "Bearer " + token}},
                           post.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return token;
  }

  // Declared before game_ and scratch_, whose initializers use it: members are built in the order
  // of declaration.
  TempFolder folder_;
  ServerSettings settings_;
  std::string game_ = WriteFakeGame(folder_);
  std::string scratch_ = folder_.File("scratch");
};

TEST_F(VerifyingServer, TerminationDuringAVerificationExitsZeroAndTheRunIsJudgedAfterTheRestart) {
  auto server = Start();
  ASSERT_GT(server->Port(), 0);
  std::string token = PostRun(server->Port(), 50);  // five seconds of simulation
  // The signal must come while a game process exists, otherwise no verification would be
  // interrupted.
  ASSERT_TRUE(FirstGamePid(scratch_));
  auto start = std::chrono::steady_clock::now();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->WaitFor(std::chrono::seconds(4)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // The new server starts before the assignment destroys the old ServerProcess, so the wait for
  // the old one's exit has to come first.
  server = Start();
  httplib::Client client("127.0.0.1", server->Port());
  nlohmann::json run;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Only a pending status keeps the loop going: any other ends it at once and is judged by the
  // check below, and 30 s of pending fails there too.
  do {
    auto me = client.Get("/v1/leaderboards/Q1_Loop_Race_BE/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(me);
    run = nlohmann::json::parse(me->body)["run"];
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (run["status"] == "pending" && std::chrono::steady_clock::now() < end);
  EXPECT_EQ(run["status"], "verified") << run;
}

TEST_F(VerifyingServer, AKilledServerTakesItsSimulationWithIt) {
  auto server = Start();
  ASSERT_GT(server->Port(), 0);
  PostRun(server->Port(), kHangingSeed);
  auto pid = FirstGamePid(scratch_);
  ASSERT_TRUE(pid);
  // SIGKILL cannot be caught, so no shutdown code of the server runs and the simulation must end
  // without its help.
  server->Signal(SIGKILL);
  server->Wait();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (Running(*pid) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Running(*pid)) << "the simulation outlived its server";
}

}  // namespace
}  // namespace kestrova::services::testing
