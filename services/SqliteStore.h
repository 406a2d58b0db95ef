#pragma once
// The server's store in one SQLite database: a file that survives restarts, or
// ":memory:". One connection behind one mutex: the HTTP workers and the relay
// thread take turns, which SQLite needs anyway for writes.
#include <mutex>
#include <string>

#include "services/AdvertStore.h"
#include "services/ServiceStore.h"
#include "services/SqliteDatabase.h"

namespace openride::services {

class SqliteStore final : public AuthStore,
                          public LobbyStore,
                          public AllocationStore,
                          public OperatorStore,
                          public AdvertStore {
 public:
  explicit SqliteStore(const std::string& path);

  void addPlayer(const std::string& playerId, const std::vector<std::uint8_t>& tokenHash,
                 std::int64_t nowMs) override;
  std::optional<TokenHolder> playerForToken(const std::vector<std::uint8_t>& tokenHash) override;

  void insertLobby(const Lobby& lobby) override;
  std::optional<Lobby> findLobby(const std::string& id, std::int64_t aliveSinceMs) override;
  JoinOutcome addMember(const std::string& lobbyId, const std::string& playerId,
                        std::int64_t aliveSinceMs) override;
  bool removeMember(const std::string& lobbyId, const std::string& playerId) override;
  bool deleteLobby(const std::string& id) override;
  bool touchLobby(const std::string& id, std::int64_t nowMs, std::int64_t aliveSinceMs) override;
  std::vector<std::string> lobbiesOf(const std::string& playerId,
                                     std::int64_t aliveSinceMs) override;
  std::vector<Lobby> queryLobbies(const LobbyQuery& query,
                                        std::int64_t aliveSinceMs) override;
  int deleteLobbiesSilentSince(std::int64_t aliveSinceMs) override;

  void insertAllocation(const AllocationRecord& allocation) override;
  std::optional<AllocationRecord> findAllocation(const std::string& id, std::int64_t nowMs) override;
  std::optional<AllocationRecord> findByJoinCode(const std::string& code,
                                                 std::int64_t nowMs) override;
  void extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) override;
  void deleteAllocation(const std::string& hostId) override;
  std::vector<std::string> deleteExpiredAllocations(std::int64_t nowMs) override;

  // Defined in SqliteOperatorQueries.cpp (the advert rows in SqliteAdvertQueries.cpp).
  OperatorLobbyPage operatorLobbies(const std::string& nameContains, int offset, int count,
                                    std::int64_t aliveSinceMs) override;
  std::int64_t signInsSince(std::int64_t sinceMs) override;
  std::vector<MinuteCount> signInsPerMinute(std::int64_t sinceMs) override;
  std::vector<AdvertCounts> advertCounts() override;
  void addAdvertCounts(const AdvertCounts& delta) override;
  std::string lastAdvertServed(const std::string& playerId, const std::string& unit) override;
  void rememberAdvertServed(const std::string& playerId, const std::string& unit,
                            const std::string& creativeId, std::int64_t nowMs) override;

 private:
  void createSchema();
  void addMemberJoinTimes();
  std::optional<Lobby> loadLobbyLocked(const std::string& id, std::int64_t aliveSinceMs);
  void loadMembersLocked(Lobby& lobby);
  std::optional<AllocationRecord> loadAllocationLocked(const std::string& column,
                                                       const std::string& value,
                                                       std::int64_t nowMs);

  std::mutex mutex_;
  SqliteDatabase db_;
};

}  // namespace openride::services
