#include "cloud/store/postgres_schema.h"

#include "cloud/store/pg_connection.h"

namespace cloud {

void PostgresSchema::ensure(PgConnection &connection) {
    PgTransaction transaction(connection);
    // Any number to take turns on; only this code uses it.
    connection.run("SELECT pg_advisory_xact_lock(7207460046)");
    connection.run(
        // Documents in the store's compact form, with their create and update times.
        "CREATE TABLE IF NOT EXISTS zd_documents (path text PRIMARY KEY, create_s bigint NOT NULL, "
        "create_ns bigint NOT NULL, update_s bigint NOT NULL, update_ns bigint NOT NULL, blob bytea NOT NULL);"
        // The last commit of all servers: its row lock orders their commits.
        "CREATE TABLE IF NOT EXISTS zd_clock (id int PRIMARY KEY, seq bigint NOT NULL, commit_s bigint NOT NULL, "
        "commit_ns bigint NOT NULL);"
        "INSERT INTO zd_clock VALUES (1, 0, 0, 0) ON CONFLICT (id) DO NOTHING;"
        // What each recent commit changed, for the servers that follow.
        "CREATE TABLE IF NOT EXISTS zd_commits (seq bigint PRIMARY KEY, commit_s bigint NOT NULL, "
        "commit_ns bigint NOT NULL, at_ms bigint NOT NULL, data bytea NOT NULL);"
        // Accounts, refresh tokens (by digest), verification codes (by digest).
        "CREATE TABLE IF NOT EXISTS zd_accounts (uid text PRIMARY KEY, email text NOT NULL UNIQUE, data text NOT NULL);"
        "CREATE TABLE IF NOT EXISTS zd_refresh_tokens (digest text PRIMARY KEY, uid text NOT NULL, auth_time bigint NOT NULL);"
        "CREATE INDEX IF NOT EXISTS zd_refresh_tokens_uid ON zd_refresh_tokens (uid);"
        "CREATE TABLE IF NOT EXISTS zd_oob_codes (digest text PRIMARY KEY, uid text NOT NULL, email text NOT NULL, "
        "expires_at bigint NOT NULL);"
        // Failed sign-ins per kind (account, address, network) and key.
        "CREATE TABLE IF NOT EXISTS zd_throttles (kind text NOT NULL, key text NOT NULL, failures bigint NOT NULL, "
        "first_failure_ms bigint NOT NULL, locked_until_ms bigint NOT NULL, PRIMARY KEY (kind, key));"
        // What every desk is told at start (maintenance, the lowest version).
        "CREATE TABLE IF NOT EXISTS zd_settings (name text PRIMARY KEY, value text NOT NULL);"
        // The layout's version (one row). A database made before it was recorded has the first.
        "CREATE TABLE IF NOT EXISTS zd_schema (one boolean PRIMARY KEY DEFAULT true CHECK (one), "
        "version integer NOT NULL);"
        "INSERT INTO zd_schema (version) VALUES (1) ON CONFLICT (one) DO NOTHING;");
    const int version = static_cast<int>(connection.exec("SELECT version FROM zd_schema").integer(0, 0));
    if (version > kVersion)
        throw PgError(QStringLiteral("The database's tables are of a newer layout (%1) than this zentavo-cloud knows "
                                     "(%2): update this server to the version of the others.")
                          .arg(version)
                          .arg(kVersion),
                      QStringLiteral("ZD001"));
    transaction.commit();
}

}  // namespace cloud
