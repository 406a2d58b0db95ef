#pragma once
// Web downloads through libcurl on one worker thread of their own, so a slow
// or unreachable address never holds up a frame; each result goes back to
// the main thread through the engine's completion queue.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/web/WebClient.h"

namespace openride::curl {

class CurlWebClient : public web::WebClient {
 public:
  explicit CurlWebClient(web::WebLimits limits = {});
  ~CurlWebClient() override;
  CurlWebClient(const CurlWebClient&) = delete;
  CurlWebClient& operator=(const CurlWebClient&) = delete;

  Task<web::WebReply> get(const web::WebRequest& request) override;

  /// One request, on the calling thread: what the worker runs. It ends early,
  /// with an error, once `cancelled` (when given) turns true.
  static Result<web::WebReply> fetch(const web::WebRequest& request, const web::WebLimits& limits,
                                     const std::atomic<bool>* cancelled = nullptr);

 private:
  void work();

  web::WebLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace openride::curl
