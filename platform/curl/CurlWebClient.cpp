/*
 * Runs web requests through libcurl on one worker thread, so the caller does not wait for the
 * network. get queues a job and hands back its task, work takes the jobs one at a time in order,
 * and fetch does the blocking transfer and returns a reply or an error for the job to deliver. The
 * mutex guards the queue, while the stopping flag is atomic because a running transfer polls it
 * without the lock.
 */
#include "platform/curl/CurlWebClient.h"

#include <curl/curl.h>

#include <memory>

namespace openride::curl {

namespace {

struct Body {
  std::string text;
  std::size_t cap = 0;
  bool tooBig = false;
};

// Stops the transfer as soon as the body passes the cap: a huge answer costs
// at most the cap in memory, whatever its headers claimed.
std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (body.text.size() + n > body.cap) {
    body.tooBig = true;
    // Taking fewer bytes than offered makes libcurl abort with a plain write error; tooBig tells
    // fetch the real reason. With a cap of 10 and 8 bytes held, 2 more fit and 3 are refused.
    return 0;
  }
  body.text.append(data, n);
  return n;
}

// Called by libcurl while it waits, so closing the game never waits for a slow server.
int keepGoing(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return cancelled && static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

struct CurlStart {
  CurlStart() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlStart() { curl_global_cleanup(); }
};

}  // namespace

CurlWebClient::CurlWebClient(web::WebLimits limits) : limits_(limits) {
  // Initialised once, by the first client, and before its worker starts, so libcurl is ready ahead
  // of any transfer.
  static CurlStart started;
  worker_ = std::thread([this] { work(); });
}

CurlWebClient::~CurlWebClient() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot miss it between testing its condition and falling
    // asleep. A transfer already running sees it through keepGoing.
    stopping_ = true;
    jobs_.clear();  // nobody is left to take their results
  }
  wake_.notify_all();
  // The running job uses this object's members, so they must not go before the thread ends.
  worker_.join();
}

Task<web::WebReply> CurlWebClient::get(const web::WebRequest& request) {
  TaskSource<web::WebReply> result;  // made here, on the main thread, so it finds the completion queue
  {
    std::lock_guard lock(mutex_);
    // The request is captured by value because the job may run after the caller's own is gone.
    jobs_.push_back([this, result, request]() mutable { result.deliver(fetch(request, limits_, &stopping_)); });
  }
  wake_.notify_one();
  return result.task();
}

void CurlWebClient::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run with the lock released, so get can queue more during a slow transfer.
    job();
  }
}

Result<web::WebReply> CurlWebClient::fetch(const web::WebRequest& request, const web::WebLimits& limits,
                                           const std::atomic<bool>* cancelled) {
  const std::string where = "GET " + request.address + ": ";
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return Error{web::kConnectionError, where + "libcurl could not start a transfer"};
  CURL* h = easy.get();
  Body body;
  body.cap = limits.maxBodyBytes;
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // libcurl keeps only a pointer to this list, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);

  curl_easy_setopt(h, CURLOPT_URL, request.address.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  // Web pages only, also after a redirect: no file:, no other protocols.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.timeoutSeconds);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.timeoutSeconds);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // a worker thread must not take signals for its timeouts
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "OpenRide");
  // Progress calls are off by default; without this keepGoing would never run and a transfer could
  // not be cancelled.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, keepGoing);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled));

  const CURLcode code = curl_easy_perform(h);
  // Tested before the general error below, which would otherwise report a refusal by append as a
  // write error.
  if (body.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
    return Error{web::kConnectionError, where + "the answer is larger than " + std::to_string(limits.maxBodyBytes) +
                                            " bytes; refused"};
  }
  if (code == CURLE_TOO_MANY_REDIRECTS) {
    return Error{web::kProtocolError, where + "more than " + std::to_string(limits.maxRedirects) + " redirects"};
  }
  if (code != CURLE_OK) return Error{web::kConnectionError, where + curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    return Error{web::kProtocolError, where + "HTTP " + std::to_string(status), static_cast<int>(status)};
  }
  web::WebReply reply;
  reply.status = static_cast<int>(status);
  reply.body = std::move(body.text);
  char* type = nullptr;
  // The string belongs to the easy handle, and is null when the server named no type.
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) reply.contentType = type;
  return reply;
}

}  // namespace openride::curl
