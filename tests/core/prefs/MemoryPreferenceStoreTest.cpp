/*
 * Runs the shared store contract against the in-memory store, then checks what the contract does
 * not cover: the key count, the independence of two instances and writes from several threads.
 */
#include "core/prefs/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/core/prefs/PreferenceStoreContract.h"

namespace openride::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Memory, PreferenceStoreContract,
                         testing::Values(StoreMaker{"Memory",
                                                    [](const std::string&) {
                                                      // The folder is ignored, so every open gives a new,
                                                      // empty store.
                                                      return std::make_unique<prefs::MemoryPreferenceStore>();
                                                    }}),
                         makerName);

TEST(MemoryPreferenceStore, SizeCountsKeysOfEveryType) {
  prefs::MemoryPreferenceStore store;
  EXPECT_EQ(store.size(), 0u);
  store.setInt("a", 1);
  store.setFloat("b", 1.0f);
  store.setString("c", "1");
  // Key "a" turns from an int into a string and must still count once, which keeps the size at 3.
  store.setString("a", "replaced");
  EXPECT_EQ(store.size(), 3u);
  store.deleteKey("b");
  EXPECT_EQ(store.size(), 2u);
  store.deleteAll();
  EXPECT_EQ(store.size(), 0u);
}

TEST(MemoryPreferenceStore, TwoStoresShareNothing) {
  prefs::MemoryPreferenceStore first, second;
  first.setInt("money", 5);
  EXPECT_FALSE(second.hasKey("money"));
}

TEST(MemoryPreferenceStore, ConcurrentWritersLoseNoKey) {
  prefs::MemoryPreferenceStore store;
  std::vector<std::thread> writers;
  // The thread number in each key keeps all 4 * 500 = 2000 keys distinct, so a smaller size means
  // a lost insert.
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&store, t] {
      for (int i = 0; i < 500; ++i) {
        std::string key = std::to_string(t);  // built by appending: GCC 12 -O3 warns falsely on "k" + ...
        key += '_';
        key += std::to_string(i);
        store.setInt(key, i);
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(store.size(), 2000u);
  EXPECT_EQ(store.getInt("3_499", 0), 499);
}

}  // namespace
}  // namespace openride::test
