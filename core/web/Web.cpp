/*
 * Turns a web reply into the value game code asked for: a call starts a GET on the installed
 * client and returns the task of a second source, which the reply's continuation completes with
 * the body text or the decoded picture, or fails with an error.
 */
#include "core/web/WebClient.h"

#include <memory>

#include "core/scene/Engine.h"

namespace openride::web {

namespace {
template <class T>
T* installed() {
  return Engine::hasCurrent() ? Engine::current().service<T>() : nullptr;
}
}  // namespace

Task<std::string> Web::getText(const std::string& address, std::vector<std::pair<std::string, std::string>> headers) {
  WebClient* client = installed<WebClient>();
  if (!client) return Task<std::string>::ready(Error{kConnectionError, "GET " + address + ": no web client installed"});
  TaskSource<std::string> text;
  // The lambda's copy of the source shares the task's state, so completing it reaches the task
  // returned below even after this function has ended.
  client->get({address, std::move(headers)}).then([text](const Result<WebReply>& reply) mutable {
    if (reply) text.complete(reply.value().body);
    else text.fail(reply.error());
  });
  return text.task();
}

Task<gui::PicturePtr> Web::getPicture(const std::string& address) {
  WebClient* client = installed<WebClient>();
  if (!client) {
    return Task<gui::PicturePtr>::ready(Error{kConnectionError, "GET " + address + ": no web client installed"});
  }
  TaskSource<gui::PicturePtr> picture;
  client->get({address, {}}).then([picture, address](const Result<WebReply>& reply) mutable {
    if (!reply) return picture.fail(reply.error());
    // The decoder is looked up when the reply arrives, so a missing one shows only after the
    // download.
    PictureDecoder* decoder = installed<PictureDecoder>();
    if (!decoder) return picture.fail(kProtocolError, "picture " + address + ": no picture decoder installed");
    Result<gui::PicturePtr> decoded = decoder->decode(reply.value().body, address);
    if (decoded) picture.complete(decoded.value());
    else picture.fail(decoded.error());
  });
  return picture.task();
}

}  // namespace openride::web
