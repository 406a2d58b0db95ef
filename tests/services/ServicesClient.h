#pragma once
// A test's view of the HTTP API: one signed-in player over cpp-httplib's client.
#include <httplib.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace openride::services::testing {

struct Reply {
  int status = 0;  // 0 when the server did not answer
  nlohmann::json body;
  /// The error message of an error reply, for failure output.
  std::string message() const;
};

class ServicesClient {
 public:
  explicit ServicesClient(std::uint16_t port);

  /// Signs in anonymously; afterwards every call carries the token.
  void signIn();
  const std::string& playerId() const { return playerId_; }
  const std::string& token() const { return token_; }
  void setToken(std::string token) { token_ = std::move(token); }

  Reply post(const std::string& path, const nlohmann::json& body);
  Reply postRaw(const std::string& path, const std::string& body);
  Reply get(const std::string& path);
  Reply del(const std::string& path);

  /// Creates a lobby and returns it (fails the test when refused).
  nlohmann::json createLobby(const std::string& name, int maxPlayers, bool isPrivate = false,
                             nlohmann::json data = nlohmann::json::object());

 private:
  Reply toReply(const httplib::Result& result);
  httplib::Headers headers() const;

  std::unique_ptr<httplib::Client> http_;
  std::string playerId_;
  std::string token_;
};

}  // namespace openride::services::testing
