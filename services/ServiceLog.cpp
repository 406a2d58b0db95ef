#include "services/ServiceLog.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "services/ServiceClock.h"
#include "core/services/IsoTime.h"

namespace openride::services {
namespace {

// Lines wait here for the writer thread, so a request never waits on stderr
// (a slow terminal or a full pipe); past this many waiting lines, new ones
// are counted instead of kept, and the count is written when there is room.
constexpr std::size_t kMostWaitingLines = 65536;

class LogWriter {
 public:
  LogWriter() : thread_([this] { run(); }) {}
  ~LogWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void add(std::string line) {
    {
      std::lock_guard lock(mutex_);
      if (waiting_.size() >= kMostWaitingLines) {
        ++dropped_;
        return;
      }
      waiting_.push_back(std::move(line));
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty() && stopping_) return;
      std::deque<std::string> batch;
      batch.swap(waiting_);
      const std::size_t dropped = dropped_;
      dropped_ = 0;
      lock.unlock();
      std::string text;
      for (const std::string& line : batch) text += line;
      if (dropped)
        text += formatIsoTime(nowMs()) + " log: " + std::to_string(dropped) + " lines dropped\n";
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> waiting_;
  std::size_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace

void writeLogLine(const std::string& line) {
  // Built on first use and finished (every line written) when the program ends.
  static LogWriter writer;
  writer.add(formatIsoTime(nowMs()) + " " + line + "\n");
}

}  // namespace openride::services
