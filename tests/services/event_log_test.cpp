/*
 * Checks that the event log gathers many lines into few writes without losing or reordering any.
 * The log writes into one end of a socket pair; the test then reads the messages from the other
 * end, counts them and parses the joined text line by line.
 */
#include "services/event_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrova::services {
namespace {

// On a packet socket every write() arrives as one message, so the messages count the
// system calls the log made.
TEST(EventLog, GathersLinesIntoFewWritesAndKeepsTheirOrder) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
  std::FILE* out = fdopen(pair[0], "w");
  ASSERT_NE(out, nullptr);
  {
    EventLog log(out);
    for (int i = 0; i < 200; ++i) log.Write("info", "request", {{"n", i}});
    log.Flush();
  }
  std::fclose(out);
  std::vector<std::string> messages;
  // A packet socket drops whatever part of a message does not fit, so the buffer is far larger
  // than a gathered write should be.
  std::vector<char> buffer(1 << 20);
  // MSG_DONTWAIT ends the loop once the queued messages are read, instead of blocking.
  for (ssize_t n; (n = recv(pair[1], buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;) {
    messages.emplace_back(buffer.data(), static_cast<std::size_t>(n));
  }
  close(pair[1]);
  EXPECT_LT(messages.size(), 20u);
  std::string text;
  for (const auto& m : messages) text += m;
  int expected = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    auto line = nlohmann::json::parse(text.substr(start, end - start));
    // Counting up from 0 catches lost, repeated and swapped lines alike.
    EXPECT_EQ(line["n"], expected++);
  }
  EXPECT_EQ(expected, 200);
}

}  // namespace
}  // namespace kestrova::services
