// The include rules on single lines: each forbidden direction is caught with
// its file, line and rule, and the allowed ones pass.
#include <gtest/gtest.h>

#include "tests/core/layers/IncludeRules.h"

namespace openride::layers {
namespace {

TEST(IncludeRulesTest, ParsesQuotedAndAngledIncludesOnly) {
  auto quoted = parseInclude("#include \"core/scene/Engine.h\"");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->target, "core/scene/Engine.h");
  EXPECT_FALSE(quoted->angled);
  auto angled = parseInclude("  #  include <nlohmann/json.hpp>  // the parser");
  ASSERT_TRUE(angled);
  EXPECT_EQ(angled->target, "nlohmann/json.hpp");
  EXPECT_TRUE(angled->angled);
  EXPECT_FALSE(parseInclude("// #include \"platform/sdl/SdlWindow.h\" is how app/ opens it"));
  EXPECT_FALSE(parseInclude("int include = 3;"));
}

TEST(IncludeRulesTest, ForbiddenDirectionsAreNamedWithTheirRule) {
  struct Case {
    const char* file;
    const char* line;
    const char* expected;  // empty: allowed
  };
  const Case cases[] = {
      // game/ sees core/ only.
      {"game/bike/fisicaBIKES.cpp", "#include \"core/physics/RigidBody.h\"", ""},
      {"game/bike/fisicaBIKES.cpp", "#include \"platform/bullet/BulletPhysics.h\"",
       "game/bike/fisicaBIKES.cpp:7: game/ may not include platform/bullet/BulletPhysics.h (game/ sees only core/)"},
      {"game/ui/Menu.cpp", "#include \"app/Platform.h\"", "game/ may not include app/Platform.h"},
      {"game/ui/Menu.cpp", "#include \"services/LobbyService.h\"", "game/ may not include services/LobbyService.h"},
      {"game/controls/KeyBinding.h", "#include <nlohmann/json.hpp>",
       "game/ may not include <nlohmann/json.hpp> (nlohmann-json is included only in core/reflect/*.cpp"},
      {"game/controls/KeyBinding.h", "#include \"core/reflect/SceneJson.h\"",
       "game/ may not include core/reflect/SceneJson.h (scene files are JSON inside core/reflect only"},
      // Adverts: the placements see the advertising interface, the house adverts the services client.
      {"game/ads/Banner.cpp", "#include \"core/ads/AdvertLayer.h\"", ""},
      {"game/ads/Banner.cpp", "#include \"platform/houseads/HouseAdsLayer.h\"",
       "game/ may not include platform/houseads/HouseAdsLayer.h"},
      {"game/ads/Rewarded.cpp", "#include \"core/services/AdvertClient.h\"",
       "(the game reaches adverts only through core/ads: only core/services/"},
      {"platform/houseads/HouseAdsLink.h", "#include \"core/services/AdvertClient.h\"", ""},
      {"platform/houseads/HouseAdsLink.cpp", "#include <httplib.h>",
       "(cpp-httplib is included only in platform/httplib/)"},
      // core/ sees core/ and the standard library; JSON only in reflect's sources.
      {"core/net/NetManager.cpp", "#include <vector>", ""},
      {"core/net/NetManager.cpp", "#include \"game/bike/fisicaBIKES.h\"",
       "core/ may not include game/bike/fisicaBIKES.h (core/ sees only core/ and the standard library)"},
      {"core/net/Transport.h", "#include <sys/socket.h>", "core/ may not include <sys/socket.h>"},
      {"core/reflect/SceneFiles.cpp", "#include <nlohmann/json.hpp>", ""},
      {"core/reflect/SceneFiles.cpp", "#include \"core/reflect/SceneJson.h\"", ""},
      {"core/reflect/FieldCodec.h", "#include <nlohmann/json.hpp>", "core/ may not include <nlohmann/json.hpp>"},
      {"core/anim/AnimationClipFiles.cpp", "#include \"core/reflect/SceneJson.h\"",
       "core/ may not include core/reflect/SceneJson.h"},
      {"core/physics/RigidBody.cpp", "#include <btBulletDynamicsCommon.h>",
       "(Bullet is included only in platform/bullet/)"},
      // A platform folder sees core/ and its own library.
      {"platform/bullet/BulletWorld.h", "#include <BulletDynamics/Dynamics/btRigidBody.h>", ""},
      {"platform/bullet/BulletWorld.h", "#include \"platform/bullet/BodyRecord.h\"", ""},
      {"platform/sdl/SdlWindow.h", "#include \"platform/gl/GlRenderer.h\"",
       "platform/sdl/ may not include platform/gl/GlRenderer.h (a platform folder sees core/ and its own library)"},
      {"platform/httplib/ServicesConnection.cpp", "#include \"services/ServicesServer.h\"",
       "platform/httplib/ may not include services/ServicesServer.h"},
      {"platform/enet/EnetTransport.cpp", "#include \"game/bike/fisicaBIKES.h\"", "platform/enet/ may not include"},
      {"platform/enet/EnetTransport.cpp", "#include <SDL2/SDL.h>",
       "platform/enet/ may not include <SDL2/SDL.h> (SDL is included only in platform/sdl/)"},
      {"platform/gl/GlRenderer.cpp", "#include <stb/stb_image_write.h>", ""},
      // The services server serves with Boost.Beast and keeps its data with SQLite and libsodium.
      {"services/HttpFront.cpp", "#include <boost/beast/http.hpp>", ""},
      {"services/HttpApi.cpp", "#include <httplib.h>", "(cpp-httplib is included only in platform/httplib/)"},
      {"services/SqliteDatabase.cpp", "#include <sqlite3.h>", ""},
      {"services/HttpApi.cpp", "#include \"platform/httplib/HttpServicesBackend.h\"", "services/ may not include"},
      {"services/HttpApi.cpp", "#include <enet/enet.h>", "(ENet is included only in platform/enet/)"},
      // app/ wires the layers but includes no library of a platform folder.
      {"app/DesktopPlatform.cpp", "#include \"platform/sdl/SdlWindow.h\"", ""},
      {"app/ServicesConnection.cpp", "#include \"services/ServicesServer.h\"", ""},
      {"app/DesktopPlatform.cpp", "#include <SDL2/SDL.h>", "app/ may not include <SDL2/SDL.h>"},
      {"app/Platform.cpp", "#include \"tests/support/TempFolder.h\"", "app/ may not include tests/support/TempFolder.h"},
      // Tests and benchmarks drive the real parts.
      {"tests/platform/sqlite/StoreTest.cpp", "#include <sqlite3.h>", ""},
      {"tests/core/anim/ClipTest.cpp", "#include \"RigFixture.h\"", ""},
      {"core/anim/Animator.cpp", "#include <gtest/gtest.h>", "(GoogleTest is included only by tests and benchmarks)"},
      // OpenSSL serves the relay benchmark's TURN client alone, not even other tests.
      {"bench/services/TurnClient.cpp", "#include <openssl/hmac.h>", ""},
      {"services/AuthService.cpp", "#include <openssl/evp.h>",
       "services/ may not include <openssl/evp.h> (OpenSSL is included only in bench/services/)"},
      {"tests/services/RelayTest.cpp", "#include <openssl/evp.h>", "(OpenSSL is included only in bench/services/)"},
      // A header of no known library is refused until the table names it.
      {"platform/gl/GlFont.cpp", "#include <freetype/freetype.h>", "a header of no known library"},
  };
  for (const Case& c : cases) {
    // Seven lines before it, so that the line number is checked too.
    const std::string text = std::string("\n\n\n\n\n\n") + c.line + "\n";
    auto found = checkSource(c.file, text);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(found.empty()) << c.file << ": " << c.line << " was refused: " << (found.empty() ? "" : found[0]);
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.line << " was not refused";
    EXPECT_EQ(found[0].rfind(std::string(c.file) + ":7: ", 0), 0u) << found[0];
    EXPECT_NE(found[0].find(c.expected), std::string::npos) << "expected `" << c.expected << "` in " << found[0];
  }
}

}  // namespace
}  // namespace openride::layers
