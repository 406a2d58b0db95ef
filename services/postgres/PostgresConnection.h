#pragma once
// Connections to PostgreSQL through libpq. Every value goes in as a bound
// parameter of a prepared statement; each connection compiles a statement's
// text once and keeps it for its life.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/LeasePool.h"

struct pg_conn;
struct pg_result;

namespace openride::services::postgres {

class PostgresError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A parameter in PostgreSQL's text form; empty for NULL.
using Parameter = std::optional<std::string>;

Parameter number(std::int64_t value);
/// bytea in its hex text form.
Parameter bytes(const std::vector<std::uint8_t>& value);

class Rows {
 public:
  explicit Rows(pg_result* result) : result_(result) {}
  ~Rows();
  Rows(Rows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  Rows& operator=(Rows&&) = delete;

  int count() const;
  /// Rows an INSERT, UPDATE or DELETE touched.
  int affected() const;
  std::string text(int row, int column) const;
  std::int64_t integer(int row, int column) const;
  std::vector<std::uint8_t> blob(int row, int column) const;
  bool isNull(int row, int column) const;

 private:
  pg_result* result_;
};

class Connection {
 public:
  /// `location` is a postgresql:// address; `password`, when not empty, is
  /// handed to libpq apart from it, so it never is part of a printed address.
  Connection(const std::string& location, const std::string& password);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Runs `sql` with `params` as a kept prepared statement.
  Rows run(const std::string& sql, const std::vector<Parameter>& params = {});
  /// Runs fixed SQL of our own (schema, transactions); never outside text.
  void execute(const std::string& sql);
  /// Reconnects a connection that the server dropped; its statements are compiled anew.
  void recoverIfBroken();

 private:
  std::string prepared(const std::string& sql);

  pg_conn* connection_ = nullptr;
  std::unordered_map<std::string, std::string> statements_;  // text -> name
};

/// A fixed number of connections shared by the threads of one server.
class ConnectionPool : public LeasePool<Connection> {
 public:
  ConnectionPool(const std::string& location, const std::string& password, int size);
};

/// Rolls back at the end of its scope unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace openride::services::postgres
