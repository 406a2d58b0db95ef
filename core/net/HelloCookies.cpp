/*
 * Makes and checks cookies that carry their own issue time, so the host needs to remember nothing.
 * Bytes 0 to 3 hold the time in the clear and the keyed hash follows; issue() and valid() both get
 * that hash from hashOf(), which ties the time to one peer and one client key. screen() parses the
 * Hello first, then either admits it on a valid cookie or answers it with a new one.
 */
#include "core/net/HelloCookies.h"

#include <algorithm>

namespace openride::net {

Mac16 HelloCookies::hashOf(std::uint64_t peer, const PublicKey& clientKey, std::uint32_t issued) const {
  std::uint8_t input[8 + 4 + 32];
  for (int i = 0; i < 8; ++i) input[i] = static_cast<std::uint8_t>(peer >> (8 * i));
  for (int i = 0; i < 4; ++i) input[8 + i] = static_cast<std::uint8_t>(issued >> (8 * i));
  std::copy(clientKey.begin(), clientKey.end(), input + 12);
  return cipher_->keyedHash(key_, input, sizeof input);
}

void HelloCookies::issue(std::uint64_t peer, const PublicKey& clientKey, std::uint32_t now, Cookie& out) const {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(now >> (8 * i));
  const Mac16 mac = hashOf(peer, clientKey, now);
  std::copy(mac.begin(), mac.end(), out + 4);
}

bool HelloCookies::valid(std::uint64_t peer, const PublicKey& clientKey, const std::uint8_t* cookie,
                         std::uint32_t now) const {
  std::uint32_t issued = 0;
  for (int i = 0; i < 4; ++i) issued |= std::uint32_t(cookie[i]) << (8 * i);
  // A cookie issued at 10 passes while now is 10 to 15 and fails at 16. One dated after now is
  // refused before the unsigned subtraction can wrap.
  if (issued > now || now - issued > kLifetimeSeconds) return false;
  const Mac16 mac = hashOf(peer, clientKey, issued);
  std::uint8_t differ = 0;  // every byte compared, so timing tells nothing of the hash
  for (std::size_t i = 0; i < mac.size(); ++i) differ |= mac[i] ^ cookie[4 + i];
  return differ == 0;
}

HelloCookies::Screened HelloCookies::screen(std::uint64_t peer, const std::uint8_t* data, std::size_t size,
                                            std::uint32_t now) const {
  Screened s;
  SecureSession::HelloParts hello;
  if (!SecureSession::readHello(data, size, hello)) return s;
  if (hello.cookie && valid(peer, hello.clientKey, hello.cookie, now)) {
    s.verdict = Verdict::Admitted;
    return s;
  }
  // No larger than the Hello that asked for it, so the host amplifies nothing.
  Cookie cookie;
  issue(peer, hello.clientKey, now, cookie);
  s.verdict = Verdict::Answered;
  s.reply = SecureSession::cookieDatagram(cookie);
  return s;
}

}  // namespace openride::net
