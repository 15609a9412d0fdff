/*
 * Turns a run's status into the word replies carry; a value outside the enum reads as pending.
 */
#include "services/run_store.h"

namespace kestrova::services {

const char* ToString(RunStatus status) {
  switch (status) {
    case RunStatus::Pending: return "pending";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
    case RunStatus::Unverifiable: return "unverifiable";
  }
  return "pending";
}

}  // namespace kestrova::services
