#pragma once
// The operator's console over HTTP: the page at /console (a login form until
// a session is open), its login, logout and session token, and the admin JSON
// under /v1/admin. A script sends "Authorization: Bearer OPERATOR_KEY"; the
// page sends its session cookie, plus its session's token as X-Console-Token
// on every POST and DELETE, so another site cannot make a logged-in browser
// change anything.
#include <string>

#include "services/HttpApi.h"

namespace openride::services {

class AdminApi;
class OperatorAccess;

class ConsoleFront {
 public:
  static constexpr const char* kCookieName = "openride_console";

  ConsoleFront(OperatorAccess& access, AdminApi& admin) : access_(access), admin_(admin) {}

  /// Paths under /console and /v1/admin.
  static bool owns(const std::string& path);
  /// Never throws.
  HttpReply handle(const HttpRequest& request) const;

 private:
  HttpReply route(const HttpRequest& request) const;
  HttpReply page(const HttpRequest& request) const;
  HttpReply login(const HttpRequest& request) const;
  HttpReply logout(const HttpRequest& request) const;
  HttpReply admin(const HttpRequest& request) const;
  /// Lets a script with the key or a page with its session through; a 401 or 403 otherwise.
  void admit(const HttpRequest& request, bool changesState) const;

  OperatorAccess& access_;
  AdminApi& admin_;
};

}  // namespace openride::services
