#pragma once
// The operator's side of the server for a test: the admin JSON with the key
// as a bearer, or a browser-like session (cookie plus the page's token).
#include <httplib.h>

#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/services/ServicesFixture.h"
#include "tests/support/TempFolder.h"

namespace openride::services::testing {

struct OperatorReply {
  int status = 0;  // 0 when the server did not answer
  nlohmann::json body;
  std::string text;
  httplib::Headers headers;
  std::string header(const std::string& name) const;
  std::string message() const;
};

class OperatorClient {
 public:
  explicit OperatorClient(std::uint16_t port);

  /// Each call sends exactly these: an empty value leaves the field out.
  std::string bearer;
  std::string cookie;
  std::string consoleToken;

  OperatorReply get(const std::string& path);
  OperatorReply del(const std::string& path);
  OperatorReply post(const std::string& path, const std::string& body);
  /// Logs in with `key`; on success keeps the session's cookie and token.
  OperatorReply login(const std::string& key);

 private:
  httplib::Headers headers() const;
  static OperatorReply toReply(const httplib::Result& result);
  std::unique_ptr<httplib::Client> http_;
};

/// A server with the console on: its key comes from a file, as the help advises.
class OperatorFixture : public ServicesFixture {
 protected:
  static constexpr const char* kKey = "operator-key-for-tests-0123456789";

  std::vector<std::string> serverArgs() const override {
    return {"--operator-key-file", keyFile_};
  }
  void SetUp() override {
    std::ofstream(keyFile_) << kKey << "\n";
    ServicesFixture::SetUp();
  }
  /// An operator client with the key.
  std::unique_ptr<OperatorClient> withKey() {
    auto client = std::make_unique<OperatorClient>(server_->httpPort());
    client->bearer = kKey;
    return client;
  }

  test::TempFolder folder_{"console"};
  std::string keyFile_ = folder_ / "operator.key";
};

}  // namespace openride::services::testing
