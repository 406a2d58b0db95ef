/*
 * Wraps libpq so that SQL runs through Connection, results are owned by Rows, and failed commands
 * are thrown as PostgresError by checked(). Values travel as text in both directions: number() and
 * bytes() write them, and the Rows getters parse them back. A Transaction rolls back unless
 * commit() succeeded, and ConnectionPool gives its base class recoverIfBroken() as the way to
 * repair a connection.
 */
#include "services/postgres/PostgresConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace openride::services::postgres {
namespace {

std::string errorOf(pg_conn* connection) {
  // A null connection means that libpq could not allocate one, so there is no object to ask for a
  // message.
  std::string message = connection ? PQerrorMessage(connection) : "out of memory";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Fails unless `result` is a finished command or a set of rows.
PGresult* checked(pg_conn* connection, PGresult* result, const char* what) {
  // On success the result still belongs to the caller; on failure it is freed here. A null result
  // counts as a fatal error.
  const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  // Copied before PQclear, which frees the text inside the result.
  std::string message = result ? PQresultErrorMessage(result) : errorOf(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  PQclear(result);
  throw PostgresError(std::string("postgresql ") + what + ": " + message);
}

}  // namespace

Parameter number(std::int64_t value) { return std::to_string(value); }

// Writes PostgreSQL's hex form for bytea: the bytes 10 and 255 become \x0aff.
Parameter bytes(const std::vector<std::uint8_t>& value) {
  static const char* digits = "0123456789abcdef";
  std::string out = "\\x";
  out.reserve(2 + value.size() * 2);
  for (std::uint8_t b : value) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

Rows::~Rows() { PQclear(result_); }

int Rows::count() const { return PQntuples(result_); }

int Rows::affected() const {
  const char* text = PQcmdTuples(result_);
  // The text is empty for commands that do not report a row count, and that gives 0.
  return text && *text ? std::atoi(text) : 0;
}

// A NULL column reads as empty text here and as 0 in integer(); only isNull() tells them apart.
std::string Rows::text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t Rows::integer(int row, int column) const {
  return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}

// Reverses bytes(): \x0aff gives 0 * 16 + 10 = 10 and 15 * 16 + 15 = 255. A NULL column gives an
// empty vector.
std::vector<std::uint8_t> Rows::blob(int row, int column) const {
  const std::string hex = text(row, column);
  std::vector<std::uint8_t> out;
  if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x') return out;
  for (std::size_t i = 2; i + 1 < hex.size(); i += 2) {
    const int high = hexValue(hex[i]);
    const int low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) throw PostgresError("postgresql: bytea column is not in hex form");
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return out;
}

bool Rows::isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

Connection::Connection(const std::string& location, const std::string& password) {
  // The address is expanded as libpq's "dbname"; the password, if any, is a
  // keyword of its own and wins over one in the environment.
  const char* keys[] = {"dbname", password.empty() ? nullptr : "password", nullptr};
  // libpq stops at the first null keyword, so without a password the list ends after the address.
  const char* values[] = {location.c_str(), password.empty() ? nullptr : password.c_str(), nullptr};
  connection_ = PQconnectdbParams(keys, values, 1);
  // libpq returns an object even when connecting fails. It has to be finished here, because the
  // destructor does not run when a constructor throws, and its message must be copied first.
  if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
    std::string message = errorOf(connection_);
    PQfinish(connection_);
    connection_ = nullptr;
    throw PostgresError("cannot connect to PostgreSQL: " + message);
  }
  execute("SET client_min_messages = warning");
}

Connection::~Connection() { PQfinish(connection_); }

// Prepares each SQL text once per session and finds it again by the exact text. Names follow the
// map's size: s0, then s1.
std::string Connection::prepared(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  std::string name = std::to_string(statements_.size()).insert(0, 1, 's');
  PQclear(checked(connection_, PQprepare(connection_, name.c_str(), sql.c_str(), 0, nullptr), "prepare"));
  // Recorded only after the server accepted it, so a statement that failed to prepare is tried
  // again next time.
  statements_.emplace(sql, name);
  return name;
}

Rows Connection::run(const std::string& sql, const std::vector<Parameter>& params) {
  const std::string name = prepared(sql);
  std::vector<const char*> values;
  values.reserve(params.size());
  // The pointers refer to the strings in `params`, which must stay unchanged until the query
  // returns. An empty optional is sent as NULL.
  for (const Parameter& p : params) values.push_back(p ? p->c_str() : nullptr);
  return Rows(checked(connection_,
                      PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0),
                      "query"));
}

void Connection::execute(const std::string& sql) {
  PQclear(checked(connection_, PQexec(connection_, sql.c_str()), "command"));
}

void Connection::recoverIfBroken() {
  if (PQstatus(connection_) == CONNECTION_OK) {
    // A statement that failed inside a transaction leaves it aborted.
    if (PQtransactionStatus(connection_) == PQTRANS_INERROR) PQclear(PQexec(connection_, "ROLLBACK"));
    return;
  }
  PQreset(connection_);
  // The new session has none of the old prepared statements; with the old entries kept, run()
  // would use names the server does not know.
  statements_.clear();
}

ConnectionPool::ConnectionPool(const std::string& location, const std::string& password, int size)
    : LeasePool<Connection>([](Connection& connection) { connection.recoverIfBroken(); }) {
  // Connects all of them at once, so an unreachable server makes the constructor throw.
  for (int i = 0; i < size; ++i) add(std::make_unique<Connection>(location, password));
}

// Keeps only a reference, so the connection must outlive the transaction.
Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.execute("BEGIN");
}

Transaction::~Transaction() {
  if (done_) return;
  // A destructor that throws ends the program, so a failed rollback is dropped here.
  try {
    connection_.execute("ROLLBACK");
  } catch (const PostgresError&) {
  }
}

void Transaction::commit() {
  connection_.execute("COMMIT");
  // Set only after COMMIT went through; if it throws, the destructor still sends ROLLBACK.
  done_ = true;
}

}  // namespace openride::services::postgres
