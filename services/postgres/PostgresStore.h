#pragma once
// The server's store on PostgreSQL, shared by any number of server instances.
// Each operation is one statement or one transaction on a pooled connection,
// so instances never need to agree on anything but the database.
#include <string>

#include "services/AdvertStore.h"
#include "services/ServiceStore.h"
#include "services/postgres/PostgresConnection.h"

namespace openride::services::postgres {

/// The newest schema this build knows; a database at a newer one is refused.
int knownSchemaVersion();

class PostgresStore final : public ServiceStore, public AdvertStore {
 public:
  /// Connects `connections` times and brings the schema up to date; throws
  /// PostgresError with the reason.
  PostgresStore(const std::string& location, const std::string& password, int connections);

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
  std::vector<Lobby> queryLobbies(const LobbyQuery& query, std::int64_t aliveSinceMs) override;
  int deleteLobbiesSilentSince(std::int64_t aliveSinceMs) override;

  void insertAllocation(const AllocationRecord& allocation) override;
  std::optional<AllocationRecord> findAllocation(const std::string& id, std::int64_t nowMs) override;
  std::optional<AllocationRecord> findByJoinCode(const std::string& code,
                                                 std::int64_t nowMs) override;
  void extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) override;
  void deleteAllocation(const std::string& hostId) override;
  std::vector<std::string> deleteExpiredAllocations(std::int64_t nowMs) override;

  // Defined in PostgresOperatorQueries.cpp.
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
  std::optional<AllocationRecord> loadAllocation(bool byJoinCode, const std::string& value,
                                                 std::int64_t nowMs);

  ConnectionPool pool_;
};

/// Brings the schema of the database behind `connection` up to knownSchemaVersion().
void migrateSchema(Connection& connection);

/// The lobby columns of lobbyColumns(kPostgresLobbySql) in row `row`.
Lobby readLobbyRow(const Rows& rows, int row);

}  // namespace openride::services::postgres
