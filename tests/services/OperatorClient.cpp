/*
 * Sends admin and console requests over loopback HTTP and flattens each answer into one reply
 * struct. The public credential fields are read anew for every request, so a test changes its
 * identity by assigning them; a successful login fills in two of them itself.
 */
#include "tests/services/OperatorClient.h"

namespace openride::services::testing {

std::string OperatorReply::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string OperatorReply::message() const {
  // A body that did not parse is not an object, so it falls through to the first 200 characters of
  // text.
  if (body.is_object() && body.contains("error")) return body["error"].value("message", "");
  return text.substr(0, 200);
}

OperatorClient::OperatorClient(std::uint16_t port)
    : http_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  http_->set_connection_timeout(10);
  http_->set_read_timeout(30);
}

httplib::Headers OperatorClient::headers() const {
  httplib::Headers out;
  if (!bearer.empty()) out.emplace("Authorization", "Bearer " + bearer);
  if (!cookie.empty()) out.emplace("Cookie", cookie);
  if (!consoleToken.empty()) out.emplace("X-Console-Token", consoleToken);
  return out;
}

OperatorReply OperatorClient::toReply(const httplib::Result& result) {
  OperatorReply reply;
  if (!result) return reply;
  reply.status = result->status;
  reply.text = result->body;
  reply.headers = result->headers;
  // Parsing without exceptions turns a page that is not JSON into a discarded value; the raw text
  // stays available.
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  return reply;
}

OperatorReply OperatorClient::get(const std::string& path) {
  return toReply(http_->Get(path.c_str(), headers()));
}

OperatorReply OperatorClient::del(const std::string& path) {
  return toReply(http_->Delete(path.c_str(), headers()));
}

OperatorReply OperatorClient::post(const std::string& path, const std::string& body) {
  return toReply(http_->Post(path.c_str(), headers(), body, "application/json"));
}

OperatorReply OperatorClient::login(const std::string& key) {
  OperatorReply reply = post("/console/login", nlohmann::json{{"key", key}}.dump());
  if (reply.status != 200) return reply;
  const std::string setCookie = reply.header("Set-Cookie");
  // Keeps only the name=value pair: "a=b; Path=/" becomes "a=b".
  cookie = setCookie.substr(0, setCookie.find(';'));
  consoleToken = reply.body.value("csrfToken", "");
  return reply;
}

}  // namespace openride::services::testing
