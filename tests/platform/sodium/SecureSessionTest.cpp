// The encrypted connection type's datagram layer on real libsodium: keys
// agreed per connection, every datagram sealed, tampering and replays caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/net/HelloCookies.h"
#include "core/net/SecureSession.h"
#include "platform/sodium/SodiumCipherSuite.h"

namespace openride::net {
namespace {

using Outcome = SecureSession::Outcome;
using sodium::SodiumCipherSuite;

// Joins a client and a host session on one cipher suite and passes datagrams between them by hand,
// with no network. The client's Hello goes to the host, whose reply goes back to the client; after
// that both are established and either side can seal what the other opens. Every receive reports
// an Outcome, and the tests check that a refused datagram leaves the session usable. HelloCookies
// is tested as a step before the host session: it answers a Hello with a cookie and admits it once
// the client has sent that cookie back.
struct Pair {
  sodium::SodiumCipherSuite cipher;
  SecureSession client{cipher, SecureSession::Role::Client};
  SecureSession host{cipher, SecureSession::Role::Host};

  // Call this before sealing anything. A failed ASSERT only leaves agree itself, so the test goes
  // on with sessions that may not be established.
  void agree() {
    const auto hello = client.hello();
    auto atHost = host.receive(hello.data(), hello.size());
    ASSERT_EQ(atHost.outcome, Outcome::Handshake);
    auto atClient = client.receive(atHost.reply.data(), atHost.reply.size());
    ASSERT_EQ(atClient.outcome, Outcome::Handshake);
    ASSERT_TRUE(client.established());
    ASSERT_TRUE(host.established());
  }
};

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SecureSession, SealedDatagramsOpenOnlyOnTheOtherSide) {
  Pair p;
  ASSERT_TRUE(p.cipher.ready());
  p.agree();
  const auto text = bytes("enet datagram");
  const auto sealed = p.client.seal(text.data(), text.size());
  // Sealing adds a fixed number of bytes, which overhead() reports, so a sender can work out the
  // sealed size beforehand.
  EXPECT_EQ(sealed.size(), text.size() + p.client.overhead());
  // The plaintext does not show through.
  EXPECT_EQ(std::search(sealed.begin(), sealed.end(), text.begin(), text.end()), sealed.end());

  auto opened = p.host.receive(sealed.data(), sealed.size());
  ASSERT_EQ(opened.outcome, Outcome::Data);
  EXPECT_EQ(opened.plaintext, text);

  const auto back = p.host.seal(text.data(), text.size());
  EXPECT_EQ(p.client.receive(back.data(), back.size()).outcome, Outcome::Data);
  // A datagram the client sealed is not one the client accepts: each direction has its own key.
  const auto own = p.client.seal(text.data(), text.size());
  EXPECT_EQ(p.client.receive(own.data(), own.size()).outcome, Outcome::Forged);
}

TEST(SecureSession, TamperedReplayedAndStrangeDatagramsAreTold) {
  Pair p;
  p.agree();
  const auto text = bytes("value update");
  const auto sealed = p.client.seal(text.data(), text.size());

  struct Case {
    const char* what;
    std::size_t flip;  // byte to flip
  };
  // The 12 bytes of text are followed by a 16-byte tag, so 20 from the end lies in the ciphertext
  // (28 to 17 from the end) and 1 from the end in the tag. Byte 4 lies in the header, which
  // travels readable but is covered by the check as well.
  const Case flips[] = {{"a flipped ciphertext byte", sealed.size() - 20},
                        {"a flipped tag byte", sealed.size() - 1},
                        {"a changed counter", 4}};
  for (const Case& c : flips) {
    auto tampered = sealed;
    tampered[c.flip] ^= 0x01;
    EXPECT_EQ(p.host.receive(tampered.data(), tampered.size()).outcome, Outcome::Forged) << c.what;
  }
  // The order matters: a forged datagram must not use up its counter, or the genuine one arriving
  // after the three forgeries would be taken for a replay. Only the second genuine copy is one.
  EXPECT_EQ(p.host.receive(sealed.data(), sealed.size()).outcome, Outcome::Data);
  EXPECT_EQ(p.host.receive(sealed.data(), sealed.size()).outcome, Outcome::Replayed);

  const std::vector<std::uint8_t> enetInTheClear{0x80, 0x00, 0x12, 0x34, 0x01};
  // The first byte is not that of a session datagram, so it is told apart from a forgery.
  EXPECT_EQ(p.host.receive(enetInTheClear.data(), enetInTheClear.size()).outcome, Outcome::Malformed);
  auto cut = sealed;
  // Three bytes after the header cannot even hold the tag, so the length alone rules it out.
  cut.resize(SecureSession::kSealedHeader + 3);
  EXPECT_EQ(p.host.receive(cut.data(), cut.size()).outcome, Outcome::Malformed);
}

TEST(SecureSession, ALostWelcomeIsAnsweredAgainAndAStrangersHelloChangesNothing) {
  Pair p;
  const auto hello = p.client.hello();
  auto first = p.host.receive(hello.data(), hello.size());
  // The same Hello must get the same Welcome. With fresh host keys in the second one, a client
  // that had already taken the first would no longer match the host.
  auto again = p.host.receive(hello.data(), hello.size());
  EXPECT_EQ(again.outcome, Outcome::Handshake);
  EXPECT_EQ(again.reply, first.reply);
  ASSERT_EQ(p.client.receive(again.reply.data(), again.reply.size()).outcome, Outcome::Handshake);

  SecureSession stranger(p.cipher, SecureSession::Role::Client);
  const auto otherHello = stranger.hello();
  auto r = p.host.receive(otherHello.data(), otherHello.size());
  // An agreed host keeps its keys when another client's Hello arrives, and sends nothing back.
  EXPECT_EQ(r.outcome, Outcome::Ignored);
  EXPECT_TRUE(r.reply.empty());

  const auto text = bytes("still agreed");
  const auto sealed = p.client.seal(text.data(), text.size());
  EXPECT_EQ(p.host.receive(sealed.data(), sealed.size()).outcome, Outcome::Data);
}

TEST(SecureSession, EachConnectionAgreesItsOwnKeys) {
  sodium::SodiumCipherSuite cipher;
  SecureSession hostA(cipher, SecureSession::Role::Host), hostB(cipher, SecureSession::Role::Host);
  SecureSession clientA(cipher, SecureSession::Role::Client), clientB(cipher, SecureSession::Role::Client);
  for (auto [client, host] : {std::pair{&clientA, &hostA}, std::pair{&clientB, &hostB}}) {
    const auto hello = client->hello();
    auto reply = host->receive(hello.data(), hello.size()).reply;
    client->receive(reply.data(), reply.size());
  }
  const auto text = bytes("for A only");
  const auto sealed = clientA.seal(text.data(), text.size());
  // Both pairs share the cipher suite and the datagram is intact, so the keys alone make the
  // difference.
  EXPECT_EQ(hostB.receive(sealed.data(), sealed.size()).outcome, Outcome::Forged);
  EXPECT_EQ(hostA.receive(sealed.data(), sealed.size()).outcome, Outcome::Data);
}

/// Libsodium as a machine without some of its ciphers sees it: a peer that
/// offers only `offered` (the processor's AES instructions cannot be taken away).
class OfferingOnly : public SodiumCipherSuite {
 public:
  explicit OfferingOnly(std::uint8_t offered) : offered_(offered) {}
  // Changes only what is announced; the inherited ciphers all still work, so the tests exercise
  // the choice and not a lack of ability.
  std::uint8_t aeadsOffered() const override { return offered_; }

 private:
  std::uint8_t offered_;
};

TEST(SecureSession, TheHostSealsWithTheFastestCipherBothEndsOffer) {
  SodiumCipherSuite full;
  ASSERT_TRUE(full.aeadsOffered() & aeadBit(Aead::XChaCha20Poly1305));
  // libsodium has AES-256-GCM only where the processor supports it, so the expected choice for two
  // full suites is worked out at run time.
  const bool aes = full.aeadsOffered() & aeadBit(Aead::Aes256Gcm);
  OfferingOnly chachaOnly(aeadBit(Aead::XChaCha20Poly1305));
  struct Case {
    const char* what;
    // References, because a copy would lose the overridden offer.
    CipherSuite& client;
    CipherSuite& host;
    Aead agreed;
  };
  const Case cases[] = {
      {"both have everything", full, full, aes ? Aead::Aes256Gcm : Aead::XChaCha20Poly1305},
      {"a client without AES", chachaOnly, full, Aead::XChaCha20Poly1305},
      {"a host without AES", full, chachaOnly, Aead::XChaCha20Poly1305},
  };
  for (const Case& c : cases) {
    SecureSession client(c.client, SecureSession::Role::Client), host(c.host, SecureSession::Role::Host);
    const auto hello = client.hello();
    auto welcome = host.receive(hello.data(), hello.size());
    ASSERT_EQ(welcome.outcome, Outcome::Handshake) << c.what;
    ASSERT_EQ(client.receive(welcome.reply.data(), welcome.reply.size()).outcome, Outcome::Handshake) << c.what;
    EXPECT_EQ(client.aead(), c.agreed) << c.what;
    EXPECT_EQ(host.aead(), c.agreed) << c.what;
    const auto text = bytes("both ways");
    // Naming the same cipher is not enough: text sealed on each side has to open on the other.
    const auto there = client.seal(text.data(), text.size());
    const auto back = host.seal(text.data(), text.size());
    EXPECT_EQ(host.receive(there.data(), there.size()).plaintext, text) << c.what;
    EXPECT_EQ(client.receive(back.data(), back.size()).plaintext, text) << c.what;
  }
}

TEST(SecureSession, AWelcomeNamingACipherTheClientDidNotOfferIsRefused) {
  SodiumCipherSuite full;
  OfferingOnly chachaOnly(aeadBit(Aead::XChaCha20Poly1305));
  SecureSession client(chachaOnly, SecureSession::Role::Client), host(full, SecureSession::Role::Host);
  // A host that offers nothing a client has agrees on nothing either.
  OfferingOnly none(0);
  SecureSession deaf(none, SecureSession::Role::Host);
  const auto hello = client.hello();
  // With no cipher in common the host refuses the Hello and does not fall back to one that was not
  // offered.
  EXPECT_EQ(deaf.receive(hello.data(), hello.size()).outcome, Outcome::Malformed);
  EXPECT_FALSE(deaf.established());

  auto welcome = host.receive(hello.data(), hello.size()).reply;
  ASSERT_FALSE(welcome.empty());
  // AES exists but was not offered by this client; 0 and 7 are refused in the same way. The
  // Welcome names its cipher in the last byte.
  for (std::uint8_t named : {std::uint8_t(Aead::Aes256Gcm), std::uint8_t{0}, std::uint8_t{7}}) {
    auto forged = welcome;
    forged.back() = named;
    EXPECT_EQ(client.receive(forged.data(), forged.size()).outcome, Outcome::Malformed) << int(named);
    EXPECT_FALSE(client.established()) << int(named);
  }
  // The three refusals left the client waiting, so the genuine Welcome still completes the
  // agreement.
  EXPECT_EQ(client.receive(welcome.data(), welcome.size()).outcome, Outcome::Handshake);
  EXPECT_EQ(client.aead(), Aead::XChaCha20Poly1305);
}

TEST(HelloCookies, OnlyAFreshCookieForTheSameAddressAndKeyAdmitsAHello) {
  sodium::SodiumCipherSuite cipher;
  HelloCookies cookies(cipher);
  SecureSession client(cipher, SecureSession::Role::Client);
  constexpr std::uint64_t kAddress = 0x7f000001'9c40;
  // The caller passes the time in seconds, so the test can age a cookie without waiting.
  constexpr std::uint32_t kNow = 1000;

  // A first Hello is answered, and the answer is no larger than the Hello.
  const auto first = client.hello();
  auto answer = cookies.screen(kAddress, first.data(), first.size(), kNow);
  ASSERT_EQ(answer.verdict, HelloCookies::Verdict::Answered);
  // The sender's address is not proven yet; a larger answer would let small Hellos under a
  // borrowed address cause more traffic than they cost.
  EXPECT_LE(answer.reply.size(), first.size());
  // The client echoes it at once.
  auto echoed = client.receive(answer.reply.data(), answer.reply.size());
  ASSERT_EQ(echoed.outcome, Outcome::Handshake);
  // The client keeps the cookie: from now on hello() includes it, so a repeated Hello carries it
  // too.
  EXPECT_EQ(echoed.reply, client.hello());
  EXPECT_EQ(cookies.screen(kAddress, echoed.reply.data(), echoed.reply.size(), kNow + 1).verdict,
            HelloCookies::Verdict::Admitted);

  SecureSession other(cipher, SecureSession::Role::Client);
  auto stolen = other.hello();
  // The cookie is the tail of the Hello, so a genuine one can be moved behind another client's
  // key.
  stolen.insert(stolen.end(), echoed.reply.end() - SecureSession::kCookieBytes, echoed.reply.end());
  auto flipped = echoed.reply;
  flipped.back() ^= 1;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> hello;
    std::uint64_t from;
    std::uint32_t at;
  };
  const Case refused[] = {
      {"from another address", echoed.reply, kAddress + 1, kNow},
      {"with another client key", stolen, kAddress, kNow},
      {"a changed hash", flipped, kAddress, kNow},
      {"expired", echoed.reply, kAddress, kNow + HelloCookies::kLifetimeSeconds + 1},
      {"issued in the future", echoed.reply, kAddress, kNow - 1},
  };
  // Each case changes one thing from the admitted Hello. The verdict is Answered, not a silent
  // drop, so a client whose cookie has merely expired gets a new one and can try again.
  for (const Case& c : refused) {
    EXPECT_EQ(cookies.screen(c.from, c.hello.data(), c.hello.size(), c.at).verdict, HelloCookies::Verdict::Answered)
        << c.what;
  }
  // Each instance has its own key, so cookies do not carry over to another one; the client is
  // simply answered afresh.
  HelloCookies otherProcess(cipher);
  EXPECT_EQ(otherProcess.screen(kAddress, echoed.reply.data(), echoed.reply.size(), kNow).verdict,
            HelloCookies::Verdict::Answered)
      << "the key is this process's own";

  // One byte alone, the right first byte with too little after it, and a datagram of another kind:
  // none of them earns an answer.
  const std::vector<std::uint8_t> noise[] = {{0x01}, {SecureSession::kMagic, 1, 1}, {0x80, 0x00, 0x12, 0x34}};
  for (const auto& n : noise) {
    EXPECT_EQ(cookies.screen(kAddress, n.data(), n.size(), kNow).verdict, HelloCookies::Verdict::NotAHello);
  }
}

}  // namespace
}  // namespace openride::net
