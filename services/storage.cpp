/*
 * Default answers for backends that do not override them: the standing is put together from
 * separate Entry, Top and Page calls, and the shared-store questions get fixed replies.
 */
#include "services/storage.h"

#include <algorithm>

namespace kestrova::services {

Standing Storage::EntryAndPage(const std::string& board, ScoreOrder order, std::int64_t player, PageAt at, int count) {
  Standing standing{Entry(board, order, player), {}};
  if (at == PageAt::Top) {
    standing.page = Top(board, order, count);
  } else if (standing.entry) {
    // Rank 10 with count 5 starts at 8; rank 2 would start at 0 and is raised to 1.
    std::int64_t first = std::max<std::int64_t>(1, standing.entry->rank - (count - 1) / 2);
    standing.page = Page(board, order, first, count);
  }
  return standing;
}

std::optional<std::int64_t> Storage::CountSignIn(const std::string&, std::int64_t) { return std::nullopt; }

std::int64_t Storage::RevocationVersion() { return 0; }

std::string Storage::DeviceKeyFingerprint(const std::string& proposed) { return proposed; }

std::string Storage::PlainDeviceKey() { return ""; }

void Storage::ForgetPlainDeviceKey() {}

}  // namespace kestrova::services
