#pragma once
// Log lines for the systemd journal. A service started by systemd has its standard error
// connected to the journal and is told so by JOURNAL_STREAM ("<device>:<inode>" of that
// stream); a line starting with "<N>" is then stored at syslog priority N, so `journalctl -p`
// and the journal's colours see the server's errors and warnings for what they are.

namespace kestrova::services {

// Whether `fd` is the stream JOURNAL_STREAM names.
bool IsJournalStream(int fd);
// "<3>" for "error", "<4>" for "warning", "<7>" for "debug", else "<6>" (info).
const char* JournalPriorityPrefix(const char* level);

}  // namespace kestrova::services
