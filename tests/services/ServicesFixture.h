#pragma once
// A fresh server process per test, stopped with SIGTERM at the end: every test
// also checks that the server shuts down cleanly after what it did.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"

namespace openride::services::testing {

class ServicesFixture : public ::testing::Test {
 protected:
  virtual std::vector<std::string> serverArgs() const { return {}; }

  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(serverArgs());
    ASSERT_TRUE(server_->started()) << "server did not start:\n" << server_->log();
  }

  void TearDown() override {
    if (server_ && server_->started()) {
      EXPECT_EQ(server_->stop(SIGTERM), 0) << "server did not exit cleanly:\n" << server_->log();
    }
  }

  /// A new signed-in player.
  std::unique_ptr<ServicesClient> player() {
    auto client = std::make_unique<ServicesClient>(server_->httpPort());
    client->signIn();
    return client;
  }

  std::unique_ptr<ServerProcess> server_;
};

}  // namespace openride::services::testing
