#pragma once
// The server's store in one SQLite database: a file that survives restarts, or
// ":memory:". Writes take turns on one connection behind one mutex, which
// SQLite needs anyway; reads of a file run on connections of their own in
// parallel, as WAL mode allows. Statements are
// compiled once and kept, and a listing reads its lobbies' members in the
// same query.
#include <mutex>
#include <string>

#include "services/AdvertStore.h"
#include "services/LeasePool.h"
#include "services/ServiceStore.h"
#include "services/SqliteDatabase.h"

namespace openride::services {

class SqliteStore final : public ServiceStore, public AdvertStore {
 public:
  /// `readers` connections serve reads of a database file beside the writer.
  explicit SqliteStore(const std::string& path, int readers = 4);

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
  void addAllocationRelays();
  /// The connection a read runs on: a free reader, or the writer under its lock.
  class Reading {
   public:
    explicit Reading(SqliteStore& store);
    SqliteDatabase& db() { return *db_; }

   private:
    std::unique_lock<std::mutex> lock_;
    std::optional<LeasePool<SqliteDatabase>::Lease> lease_;
    SqliteDatabase* db_ = nullptr;
  };

  std::optional<Lobby> loadLobby(SqliteDatabase& db, const std::string& id, std::int64_t aliveSinceMs);
  std::optional<AllocationRecord> loadAllocation(SqliteDatabase& db, const std::string& column,
                                                       const std::string& value,
                                                       std::int64_t nowMs);

  std::mutex mutex_;  // the writer's
  SqliteDatabase db_;
  LeasePool<SqliteDatabase> readers_;
};

}  // namespace openride::services
