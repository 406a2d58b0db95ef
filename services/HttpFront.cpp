/*
 * Accepts TCP connections and carries each through a cycle of waiting, reading a header, reading a
 * body, answering and waiting again. Loop owns the I/O context, the acceptor and the threads; each
 * accepted socket becomes a Session that keeps itself alive through its pending callbacks. A
 * complete request is copied into an HttpRequest for HttpApi, while broken or oversized ones are
 * refused here. Call listen() before start(); stop() ends the threads, and the destructor calls
 * it. Sessions share the per-address allowance, which has its own lock.
 */
#include "services/HttpFront.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/FormFields.h"
#include "services/HttpApi.h"
#include "services/ServiceSettings.h"

namespace openride::services {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Settings hold seconds as doubles, so fractions work: 0.5 becomes 500 ms.
std::chrono::steady_clock::duration seconds(double value) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(value));
}

/// Open connections per remote address. Shared by every loop thread.
class AddressAllowance {
 public:
  explicit AddressAllowance(int limit) : limit_(limit) {}

  // The check and the increment share one lock, so two threads cannot both take the last place.
  // With a limit of 2, a third open connection gets false and leaves the count at 2.
  bool take(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (open >= limit_) return false;
    ++open;
    return true;
  }
  // Each successful take() needs exactly one give(). The entry goes at zero, so the map does not
  // keep every address ever seen.
  void give(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(address);
    if (it != open_.end() && --it->second <= 0) open_.erase(it);
  }

 private:
  int limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> open_;
};

/// The target's path with %XX decoded; the query is not part of any route.
std::string decodedPath(beast::string_view target) {
  // The query is cut off before decoding, so an encoded %3F in the path is not mistaken for the
  // start of a query. With no '?', find() gives npos and substr() keeps the whole target.
  return percentDecode(std::string_view(target.data(), target.size()).substr(0, target.find('?')),
                       false);
}

// Splits at the first '?': "/a?b?c" gives "b?c", and a target without one gives an empty string.
std::string queryOf(beast::string_view target) {
  const std::size_t mark = target.find('?');
  return mark == beast::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
}

// After refusing a request whose rest is still arriving, the connection is
// read (and dropped) for a moment before closing: closing with unread bytes
// resets it, and the client would lose the refusal it has not read yet.
constexpr std::size_t kLingerBytes = 1024 * 1024;
// Lingering ends at whichever limit is reached first, the time or the bytes.
constexpr auto kLingerTime = 1s;

// One client connection. Every pending operation holds a shared_ptr to the session, and each
// callback starts the next step or closes; when no operation is pending the session is destroyed.
// The buffers, parser and response are members because asynchronous operations use them after the
// starting method has returned.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::string address, const HttpApi& api,
          const ServiceSettings& settings, AddressAllowance& allowance)
      : stream_(std::move(socket)),
        buffer_(settings.maxHeaderBytes + 64 * 1024),
        address_(std::move(address)),
        api_(api),
        settings_(settings),
        allowance_(allowance) {}
  // Returns the place that accept() took before creating the session, on whichever path the
  // connection ended.
  ~Session() { allowance_.give(address_); }

  void start() { awaitRequest(); }

 private:
  // Between requests only the idle time runs; a request's own time starts
  // with its first byte, so a kept-alive connection is not cut for pausing.
  void awaitRequest() {
    // A client may send its next request without waiting for the reply, and those bytes are then
    // already in the buffer. Waiting for more from the socket could stall until the idle time ran
    // out.
    if (buffer_.size() > 0) return readHeader();
    stream_.expires_after(seconds(settings_.idleTimeoutSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    // A Beast parser handles a single message, so each request gets a new one. buffer_ is kept,
    // since it may hold the start of this request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(settings_.maxHeaderBytes));
    parser_->body_limit(settings_.maxBodyBytes);
    stream_.expires_after(seconds(settings_.headerTimeoutSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->onHeader(ec);
                            });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return refuse(ec);
    const auto& header = parser_->get();
    // The field list has no constant-time size, hence the distance. Checked before the body is
    // read; as that body may still be arriving, the reply goes out without keep-alive.
    if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) >
        settings_.maxHeaderCount)
      return send(HttpApi::refusal(431, decodedPath(header.target()),
                                   "request has more than " +
                                       std::to_string(settings_.maxHeaderCount) + " header fields"),
                  false);
    // Starts the clock afresh for the body, with the same length as for the header.
    stream_.expires_after(seconds(settings_.headerTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->refuse(ec);
                       self->dispatch();
                     });
  }

  void dispatch() {
    auto& request = parser_->get();
    // Moving the body out leaves the method, target and fields intact for the uses below.
    HttpRequest plain{std::string(request.method_string()), decodedPath(request.target()),
                      std::string(request[http::field::authorization]), std::move(request.body()),
                      address_, queryOf(request.target()), {}};
    for (const auto& field : request)
      plain.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // handle() runs on the loop thread itself, so a slow handler holds up that thread until it
    // returns.
    send(api_.handle(plain), request.keep_alive());
  }

  void refuse(beast::error_code ec) {
    // Until the header is complete the target cannot be relied on, so the path stays empty and
    // only affects the error's kind.
    const std::string path = parser_ && parser_->is_header_done()
                                 ? decodedPath(parser_->get().target())
                                 : std::string();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return send(HttpApi::refusal(431, path,
                                   "request header larger than " +
                                       std::to_string(settings_.maxHeaderBytes) + " bytes"),
                  false);
    if (ec == http::error::body_limit)
      return send(HttpApi::refusal(413, path, "request body too large"), false);
    // The peer left, broke off or ran out of time: nobody to answer.
    const bool notParsable = ec.category() == http::make_error_code(http::error::bad_method).category();
    // These two belong to the parser's error category as well, but mean that the peer closed,
    // either between messages or in the middle of one. Socket errors and timeouts come from other
    // categories.
    if (!notParsable || ec == http::error::end_of_stream || ec == http::error::partial_message)
      return close();
    // After a parse error it is unknown where the next request would begin, so the connection
    // cannot be reused.
    send(HttpApi::refusal(400, path, "malformed request"), false);
  }

  void send(const HttpReply& reply, bool keepAlive) {
    response_ = {};
    // Answers in the request's own version; 11 means HTTP/1.1 and serves when no header was
    // parsed.
    response_.version(parser_ && parser_->is_header_done() ? parser_->get().version() : 11);
    response_.result(static_cast<unsigned>(reply.status));
    response_.keep_alive(keepAlive);
    // insert() keeps fields of the same name side by side, which several Set-Cookie headers need;
    // set() would replace them.
    for (const auto& [name, value] : reply.headers) response_.insert(name, value);
    if (!reply.body.empty()) {
      response_.set(http::field::content_type, reply.contentType);
      response_.body() = reply.body;
    }
    // Derives the length fields from the body, so it must follow the assignment above.
    response_.prepare_payload();
    stream_.expires_after(seconds(settings_.idleTimeoutSeconds));
    http::async_write(stream_, response_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                        if (ec) return self->close();
                        if (keepAlive) return self->awaitRequest();
                        self->linger();
                      });
  }

  void linger() {
    beast::error_code ignored;
    // Ends only the sending side: the client sees the end of the reply while its remaining bytes
    // can still be read.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    lingerUntil_ = std::chrono::steady_clock::now() + kLingerTime;
    drain();
  }

  void drain() {
    if (lingered_ >= kLingerBytes) return close();
    // A fixed point in time, not a span per read, so a client sending a few bytes at a time cannot
    // extend it. Full 16 KiB reads would reach the byte limit after 64 rounds.
    stream_.expires_at(lingerUntil_);
    stream_.async_read_some(net::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->lingered_ += n;
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::string address_;
  const HttpApi& api_;
  const ServiceSettings& settings_;
  AddressAllowance& allowance_;
  std::chrono::steady_clock::time_point lingerUntil_;
  std::size_t lingered_ = 0;
  char scratch_[16 * 1024];
};

}  // namespace

// Everything the threads share. The callbacks of accept() hold a plain pointer to it, so the
// threads must be joined before it is destroyed.
struct HttpFront::Loop {
  Loop(const HttpApi& api, const ServiceSettings& settings)
      : api(api), settings(settings), allowance(settings.connectionsPerAddress) {}

  void accept() {
    // Each socket gets its own strand, so one session's callbacks never run at the same time even
    // with several threads, and Session needs no lock. One accept is pending at a time; its
    // callback starts the next.
    acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted) return;
      if (ec) {
        // Out of descriptors, most likely: wait a little instead of spinning.
        retry.expires_after(100ms);
        retry.async_wait([this](beast::error_code waitError) {
          if (!waitError) accept();
        });
        return;
      }
      beast::error_code peerError;
      // Fails if the peer has already gone; the socket is then dropped and accepting goes on. The
      // port is left out of the address, so all connections from one host share a count.
      const auto peer = socket.remote_endpoint(peerError);
      if (!peerError) {
        std::string address = peer.address().to_string();
        // Past its allowance an address's new connection is closed at once.
        if (allowance.take(address))
          std::make_shared<Session>(std::move(socket), std::move(address), api, settings, allowance)
              ->start();
      }
      accept();
    });
  }

  const HttpApi& api;
  const ServiceSettings& settings;
  AddressAllowance allowance;  // outlives the sessions the context still holds
  net::io_context io;
  tcp::acceptor acceptor{io};
  net::steady_timer retry{io};
  std::vector<std::thread> threads;
};

HttpFront::HttpFront(const HttpApi& api, const ServiceSettings& settings)
    : loop_(std::make_unique<Loop>(api, settings)) {}

HttpFront::~HttpFront() { stop(); }

void HttpFront::listen(const std::string& host, std::uint16_t port) {
  beast::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) throw std::runtime_error("HTTP address must be an IP address, got " + host);
  const tcp::endpoint endpoint(address, port);
  auto& acceptor = loop_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen for HTTP on " + host + ":" + std::to_string(port) +
                             ": " + ec.message());
}

// Asks the socket, so after listening on port 0 it gives the port the system chose. Returns 0 if
// there is none to report.
std::uint16_t HttpFront::port() const {
  beast::error_code ec;
  const auto endpoint = loop_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpFront::start(int threads) {
  // Must come before the threads: run() returns at once when the context has no work. A thread
  // count of 0 or less still gives one thread.
  loop_->accept();
  for (int i = 0; i < std::max(1, threads); ++i)
    loop_->threads.emplace_back([loop = loop_.get()] { loop->io.run(); });
}

// Makes run() return without waiting for open connections; the sessions still held by pending
// callbacks go when the context is destroyed. Must not be called from a loop thread, which would
// have to join itself. A second call finds no threads left.
void HttpFront::stop() {
  if (!loop_) return;
  loop_->io.stop();
  for (auto& thread : loop_->threads) thread.join();
  loop_->threads.clear();
}

}  // namespace openride::services
