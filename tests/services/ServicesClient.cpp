/*
 * Talks to a server on the loopback address over HTTP and turns each answer into a Reply with a
 * status and parsed JSON. The request methods share headers() and toReply(), and signIn() stores
 * the token that later requests carry. Call it first for routes that need a player, or use
 * setToken().
 */
#include "tests/services/ServicesClient.h"

#include <gtest/gtest.h>

namespace openride::services::testing {

std::string Reply::message() const {
  if (body.is_object() && body.contains("error")) return body["error"].value("message", "");
  return body.dump();
}

ServicesClient::ServicesClient(std::uint16_t port)
    : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  http_->set_connection_timeout(10);
  http_->set_read_timeout(30);
  http_->set_tcp_nodelay(true);
}

httplib::Headers ServicesClient::headers() const {
  if (token_.empty()) return {};
  return {{"Authorization", "Bearer " + token_}};
}

Reply ServicesClient::toReply(const httplib::Result& result) {
  Reply reply;
  // Without an HTTP response, as on a refused connection, the Reply keeps its default values.
  if (!result) return reply;
  reply.status = result->status;
  // With exceptions turned off, text that is not JSON gives a discarded value. An empty body would
  // too, so it becomes a plain null.
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  if (result->body.empty()) reply.body = nullptr;
  return reply;
}

void ServicesClient::signIn() {
  Reply reply = post("/v1/auth/anonymous", nlohmann::json::object());
  // A failed ASSERT leaves only this function: the caller goes on without a new token.
  ASSERT_EQ(reply.status, 200) << reply.message();
  playerId_ = reply.body.at("playerId").get<std::string>();
  token_ = reply.body.at("token").get<std::string>();
}

Reply ServicesClient::post(const std::string& path, const nlohmann::json& body) {
  return postRaw(path, body.dump());
}

// Sends the text as it stands, so a test can post a body that is not valid JSON.
Reply ServicesClient::postRaw(const std::string& path, const std::string& body) {
  return toReply(http_->Post(path.c_str(), headers(), body, "application/json"));
}

Reply ServicesClient::get(const std::string& path) {
  return toReply(http_->Get(path.c_str(), headers()));
}

Reply ServicesClient::del(const std::string& path) {
  return toReply(http_->Delete(path.c_str(), headers()));
}

nlohmann::json ServicesClient::createLobby(const std::string& name, int maxPlayers,
                                           bool isPrivate, nlohmann::json data) {
  Reply reply = post("/v1/lobbies", {{"name", name},
                                     {"maxPlayers", maxPlayers},
                                     {"isPrivate", isPrivate},
                                     {"data", data}});
  EXPECT_EQ(reply.status, 200) << reply.message();
  return reply.body;
}

}  // namespace openride::services::testing
