// Stopping the real server while clients of every kind are connected.

#include "raw_connection.h"
#include "server_process.h"

namespace kestrova::services::testing {
namespace {

TEST(ServerStop, TerminationClosesIdleAndSlowClientsAndExitsZero) {
  TempFolder folder;
  ServerSettings settings;
  UseBackend("sqlite", folder, settings);
  ServerProcess server(settings, folder, {"--stop-grace", "1", "--read-timeout", "30", "--keep-alive", "30"});
  ASSERT_GT(server.Port(), 0);
  RawConnection idle(server.Port(), 4000), slow(server.Port(), 4000);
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
  EXPECT_FALSE(late.Connected() && late.Send("GET /health HTTP/1.1\r\n\r\n") && late.Read().status == 200);
}

}  // namespace
}  // namespace kestrova::services::testing
