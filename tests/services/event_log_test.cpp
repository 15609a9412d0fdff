/*
 * Runs EventLog on real descriptors, because how lines are gathered and prefixed shows only in
 * what arrives there. One test sends 200 lines through a socket pair and reads the far end; the
 * other writes to a temporary file while JOURNAL_STREAM does or does not name it. In both, the log
 * goes out of scope before the test closes the stream it was writing to.
 */
#include "services/event_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
  // A packet socket cuts off what does not fit the receive buffer, so 1 MiB leaves room for many
  // gathered lines in one message.
  std::vector<char> buffer(1 << 20);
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
    EXPECT_EQ(line["n"], expected++);
  }
  EXPECT_EQ(expected, 200);
}

// Under systemd the journal is told each line's level by a "<N>" prefix; anywhere else the
// lines stay plain JSON.
TEST(EventLog, LinesToTheJournalCarryTheirPriority) {
  for (bool journal : {true, false}) {
    const std::string path = ::testing::TempDir() + "event-log-journal.txt";
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    struct stat st {};
    ASSERT_EQ(fstat(fileno(out), &st), 0);
    // systemd puts the stream's device and inode in JOURNAL_STREAM. Adding one to the inode names
    // another file, so the variable is set but the prefixes must stay away.
    const std::string named = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + (journal ? 0 : 1));
    setenv("JOURNAL_STREAM", named.c_str(), 1);
    {
      EventLog log(out);
      log.Write("error", "storage");
      log.Write("warning", "geo");
      log.Write("info", "started");
    }
    unsetenv("JOURNAL_STREAM");
    std::fclose(out);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const char* prefixes[] = {"<3>", "<4>", "<6>"};
    for (std::size_t i = 0; i < 3; ++i) {
      // The syslog numbers are 3 for error, 4 for warning and 6 for info; the comparison with
      // `journal` demands the prefix in one round and its absence in the other.
      EXPECT_EQ(lines[i].rfind(prefixes[i], 0) == 0, journal) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].find('{')).front(), '{');
    }
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace kestrova::services
