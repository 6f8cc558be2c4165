/*
 * Holds at most one attach failure under a mutex: a newer report overwrites an unread one, and
 * taking it empties the slot.
 */
#include "crt/attach_report.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex report_mutex;
std::optional<AttachFailure> last_failure;

}  // namespace

void ReportAttachFailure(AttachFailure failure) {
  const std::lock_guard lock(report_mutex);
  last_failure = std::move(failure);
}

std::optional<AttachFailure> TakeAttachFailure() {
  const std::lock_guard lock(report_mutex);
  return std::exchange(last_failure, std::nullopt);
}

}  // namespace platform
