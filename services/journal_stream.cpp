/*
 * Recognises the journal's stream by its device and inode, and maps log levels to journal priority
 * prefixes.
 */
#include "services/journal_stream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrova::services {

bool IsJournalStream(int fd) {
  const char* named = std::getenv("JOURNAL_STREAM");
  struct stat st {};
  if (!named || fstat(fd, &st) != 0) return false;
  // Compared as decimal text: device 8 and inode 123 must be named as 8:123.
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) == named;
}

const char* JournalPriorityPrefix(const char* level) {
  if (std::strcmp(level, "error") == 0) return "<3>";
  if (std::strcmp(level, "warning") == 0) return "<4>";
  if (std::strcmp(level, "debug") == 0) return "<7>";
  return "<6>";
}

}  // namespace kestrova::services
