// Downloads through libcurl from a small loopback server that misbehaves on
// purpose (a redirect loop, a body past the cap, a missing page), and the
// pictures' decoder on good and bad PNGs. Results arrive through the
// engine's completion queue, on the main thread, while frames keep running.
#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>

#include <chrono>
#include <thread>

#include "core/scene/Engine.h"
#include "core/web/WebClient.h"
#include "platform/curl/CurlWebClient.h"
#include "platform/png/PngPictureDecoder.h"

namespace openride::curl {
namespace {

// Encodes a solid picture as PNG bytes, every channel set to 200. The size isn't known beforehand,
// so libpng's simplified writer runs twice: with no buffer it only reports the size, then it fills
// a string of that length.
std::string pngOf(int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 200);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  // The second call stores the number of bytes it really wrote, so the string ends where the PNG
  // does.
  out.resize(size);
  return out;
}

// The server answers on its own thread while the test thread runs the engine's frames, so a reply
// can complete its task only when a test calls wait().
class CurlWebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    // 300 KiB against the client's 64 KiB limit, so the body is cut off as too large.
    server.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(300 * 1024, 'x'), "text/plain");
    });
    server.Get("/picture.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(pngOf(3, 2), "image/png");
    });
    // A valid PNG with an unusual width. Its pixels take 5000 * 1 * 4 = 20000 bytes before
    // compression, under the 64 KiB download limit, so a refusal has to come from the picture
    // step.
    server.Get("/wide.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(pngOf(5000, 1), "image/png");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      r.set_content("late", "text/plain");
    });
    server.Get("/lang", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content(q.get_header_value("Accept-Language"), "text/plain");
    });
    // Routes are set before the server listens, and the port is bound here rather than on the
    // thread, so at() has the real number before any request is made.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.setService<web::WebClient>(&client);
    engine.setService<web::PictureDecoder>(&decoder);
  }
  // stop() makes listen_after_bind() return, which lets join() finish. The join can't be dropped:
  // destroying a std::thread that is still joinable ends the program.
  void TearDown() override {
    server.stop();
    thread.join();
  }

  std::string at(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  /// Runs frames until the task completes (within 10 s of wall time); counts the frames.
  template <class T>
  Result<T> wait(const Task<T>& task, int* frames = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int n = 0;
    while (!task.done() && std::chrono::steady_clock::now() < until) {
      engine.runFrame(1.0f / 60);
      ++n;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The result is read only from a finished task. After the time limit the caller gets an error
    // in its place, so a lost completion fails the test instead of hanging it.
    if (frames) *frames = n;
    EXPECT_TRUE(task.done());
    return task.done() ? task.result() : Result<T>(Error{"test", "never completed"});
  }

  // Members are destroyed in reverse order, so the client and the decoder go before the engine
  // they are registered with.
  Engine engine;
  CurlWebClient client{web::WebLimits{64 * 1024, 3, 5}};
  png::PngPictureDecoder decoder;
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

TEST_F(CurlWebClientTest, TextArrivesOnTheMainThreadWhileFramesRun) {
  Task<std::string> text = web::Web::getText(at("/text"));
  EXPECT_FALSE(text.done()) << "fetched off the main thread, not during the call";
  int frames = 0;
  Result<std::string> r = wait(text, &frames);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r.value(), "hello");
  EXPECT_GE(frames, 1);
  Result<std::string> lang = wait(web::Web::getText(at("/lang"), {{"Accept-Language", "en"}}));
  EXPECT_EQ(lang.valueOr(""), "en");
}

// The kind tells a server that answered wrongly (endless redirects, 404) from a transfer that
// broke off (too large, nobody listening). No route exists for /missing, so the server itself
// answers 404.
TEST_F(CurlWebClientTest, MisbehavingAnswersAreRefusedWithTheirKind) {
  struct Case { const char* path; const char* kind; const char* says; };
  for (Case c : {Case{"/loop", web::kProtocolError, "redirects"}, Case{"/huge", web::kConnectionError, "larger than"},
                 Case{"/missing", web::kProtocolError, "HTTP 404"}}) {
    Result<std::string> r = wait(web::Web::getText(at(c.path)));
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().kind, c.kind) << c.path;
    EXPECT_NE(r.message().find(c.says), std::string::npos) << c.path << ": " << r.message();
  }
  server.stop();  // nobody listens any more
  Result<std::string> gone = wait(web::Web::getText(at("/text")));
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, web::kConnectionError);
  Result<std::string> file = wait(web::Web::getText("file:///etc/passwd"));
  EXPECT_FALSE(file) << "only web addresses are fetched";
}

// The server holds its answer for 1500 ms and the client is destroyed about 100 ms in. Waiting for
// the reply would take some 1400 ms more, well over the 700 ms allowed. The task outlives its
// client and must still complete, which wait() checks.
TEST_F(CurlWebClientTest, ClosingTheGameDoesNotWaitForASlowServer) {
  auto own = std::make_unique<CurlWebClient>(web::WebLimits{1024, 3, 30});
  Task<web::WebReply> pending = own->get({at("/slow"), {}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the request is under way
  const auto start = std::chrono::steady_clock::now();
  own.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
  Result<web::WebReply> r = wait(pending);
  EXPECT_FALSE(r) << "an abandoned request ends as an error, not a reply";
}

TEST_F(CurlWebClientTest, PicturesDecodeAndBadOnesAreRefused) {
  Result<gui::PicturePtr> good = wait(web::Web::getPicture(at("/picture.png")));
  ASSERT_TRUE(good) << good.message();
  EXPECT_EQ(good.value()->width, 3);
  EXPECT_EQ(good.value()->height, 2);
  EXPECT_EQ(good.value()->rgba.size(), 3u * 2 * 4);
  // Both downloads succeed and are small. The first body isn't a PNG at all, the second is one
  // that is 5000 pixels wide.
  for (const char* bad : {"/text", "/wide.png"}) {
    Result<gui::PicturePtr> r = wait(web::Web::getPicture(at(bad)));
    EXPECT_FALSE(r) << bad;
  }
}

}  // namespace
}  // namespace openride::curl
