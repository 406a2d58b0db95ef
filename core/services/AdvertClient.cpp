#include "core/services/AdvertClient.h"

namespace openride::services {
namespace {

template <class T, class Call>
Task<T> backendTask(Call call) {
  TaskSource<T> answer;
  call([answer](Result<T> result) mutable { answer.deliver(std::move(result)); });
  return answer.task();
}

}  // namespace

Task<AdvertFill> AdvertClient::request(const AdvertRequest& request) {
  // The refusal is honoured here as well as by the services: the token does not even leave the game.
  const std::string token = request.nonPersonalised ? std::string() : signIn_.token();
  return backendTask<AdvertFill>(
      [&, token](BackendReply<AdvertFill> reply) { backend_.requestAdvert(token, request, std::move(reply)); });
}

Task<std::string> AdvertClient::picture(const std::string& path) {
  return backendTask<std::string>([&](BackendReply<std::string> reply) { backend_.advertPicture(path, std::move(reply)); });
}

Task<Done> AdvertClient::report(const std::string& unit, const std::string& creativeId, AdvertEventKind kind) {
  return backendTask<Done>(
      [&](BackendReply<Done> reply) { backend_.reportAdvert(unit, creativeId, kind, std::move(reply)); });
}

}  // namespace openride::services
