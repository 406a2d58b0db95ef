#include "services/ServiceLog.h"

#include <cstdio>
#include <mutex>

#include "services/ServiceClock.h"
#include "core/services/IsoTime.h"

namespace openride::services {

void writeLogLine(const std::string& line) {
  static std::mutex mutex;
  const std::string stamped = formatIsoTime(nowMs()) + " " + line + "\n";
  std::lock_guard lock(mutex);
  std::fputs(stamped.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace openride::services
