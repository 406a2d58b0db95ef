#pragma once
// What the server keeps between requests, behind interfaces so that several
// server instances can share one store. Each operation is atomic on its
// own: a join that checks the player limit and adds the player cannot
// interleave with another join.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/AllocationRecord.h"
#include "services/LobbyQuery.h"
#include "core/services/LobbyRecords.h"

namespace openride::services {

/// Whom a token belongs to, and when it was handed out.
struct TokenHolder {
  std::string playerId;
  std::int64_t signedInMs = 0;
};

class AuthStore {
 public:
  virtual ~AuthStore() = default;
  virtual void addPlayer(const std::string& playerId, const std::vector<std::uint8_t>& tokenHash,
                         std::int64_t nowMs) = 0;
  virtual std::optional<TokenHolder> playerForToken(const std::vector<std::uint8_t>& tokenHash) = 0;
};

enum class JoinOutcome { Joined, AlreadyMember, Full, NotFound };

/// Lobbies whose last heartbeat is before `aliveSinceMs` count as gone everywhere.
class LobbyStore {
 public:
  virtual ~LobbyStore() = default;
  virtual void insertLobby(const Lobby& lobby) = 0;
  virtual std::optional<Lobby> findLobby(const std::string& id, std::int64_t aliveSinceMs) = 0;
  virtual JoinOutcome addMember(const std::string& lobbyId, const std::string& playerId,
                                std::int64_t aliveSinceMs) = 0;
  virtual bool removeMember(const std::string& lobbyId, const std::string& playerId) = 0;
  virtual bool deleteLobby(const std::string& id) = 0;
  virtual bool touchLobby(const std::string& id, std::int64_t nowMs, std::int64_t aliveSinceMs) = 0;
  virtual std::vector<std::string> lobbiesOf(const std::string& playerId,
                                             std::int64_t aliveSinceMs) = 0;
  /// At most query.count + 1 lobbies, so the caller can tell whether a next page exists.
  virtual std::vector<Lobby> queryLobbies(const LobbyQuery& query,
                                                std::int64_t aliveSinceMs) = 0;
  virtual int deleteLobbiesSilentSince(std::int64_t aliveSinceMs) = 0;
};

class AllocationStore {
 public:
  virtual ~AllocationStore() = default;
  virtual void insertAllocation(const AllocationRecord& allocation) = 0;
  virtual std::optional<AllocationRecord> findAllocation(const std::string& id,
                                                         std::int64_t nowMs) = 0;
  virtual std::optional<AllocationRecord> findByJoinCode(const std::string& code,
                                                         std::int64_t nowMs) = 0;
  /// Keeps host allocations (and their clients) alive until `untilMs`.
  virtual void extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) = 0;
  /// Removes a host allocation with its client allocations.
  virtual void deleteAllocation(const std::string& hostId) = 0;
  /// Removes every host allocation past its time, with its clients; returns their ids.
  virtual std::vector<std::string> deleteExpiredAllocations(std::int64_t nowMs) = 0;
};

/// A lobby as the operator sees it: every member with the time they joined.
struct OperatorLobby {
  Lobby lobby;
  /// Milliseconds since the Unix epoch, one per lobby.players entry (0: joined before this was kept).
  std::vector<std::int64_t> joinedMs;
};

struct OperatorLobbyPage {
  std::vector<OperatorLobby> lobbies;
  /// Lobbies matching the filter, on every page.
  std::int64_t total = 0;
};

/// One advert unit's counts, as the advert service adds them up.
struct AdvertCounts {
  std::string unit;
  std::int64_t requests = 0;
  std::int64_t fills = 0;
  std::int64_t impressions = 0;
  std::int64_t clicks = 0;
  std::int64_t rewards = 0;
};

/// Sign-ins in one minute; `minuteMs` is the minute's start.
struct MinuteCount {
  std::int64_t minuteMs = 0;
  std::int64_t count = 0;
};

/// What the operator's console reads, and the advert counters it shows.
class OperatorStore {
 public:
  virtual ~OperatorStore() = default;
  /// Live lobbies, newest first, whose name contains `nameContains` (any case; empty: all).
  virtual OperatorLobbyPage operatorLobbies(const std::string& nameContains, int offset, int count,
                                            std::int64_t aliveSinceMs) = 0;
  virtual std::int64_t signInsSince(std::int64_t sinceMs) = 0;
  /// Only minutes with sign-ins, oldest first.
  virtual std::vector<MinuteCount> signInsPerMinute(std::int64_t sinceMs) = 0;
  /// Every unit with counts, by unit name.
  virtual std::vector<AdvertCounts> advertCounts() = 0;
  /// Adds `delta`'s counts to its unit's (creating the unit).
  virtual void addAdvertCounts(const AdvertCounts& delta) = 0;
};

/// Everything one server keeps: SQLite in one file, or PostgreSQL shared by a fleet.
class ServiceStore : public AuthStore,
                     public LobbyStore,
                     public AllocationStore,
                     public OperatorStore {};

}  // namespace openride::services
