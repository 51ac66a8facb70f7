#include "cloud/store/postgres_schema.h"

#include "cloud/store/pg_connection.h"
#include "cloud/store/store_business.h"

namespace cloud {

void PostgresSchema::ensure(PgConnection &connection) {
    PgTransaction transaction(connection);
    // Any number to take turns on; only this code uses it.
    connection.run("SELECT pg_advisory_xact_lock(7207460046)");
    // The layout's version (one row). A database made before it was recorded has the first.
    const bool made = connection.exec("SELECT to_regclass('zd_documents') IS NOT NULL").boolean(0, 0);
    connection.run(
        "CREATE TABLE IF NOT EXISTS zd_schema (one boolean PRIMARY KEY DEFAULT true CHECK (one), "
        "version integer NOT NULL)");
    const PgResult recorded = connection.exec("SELECT version FROM zd_schema");
    const int version = recorded.rows() ? static_cast<int>(recorded.integer(0, 0)) : made ? 1 : 0;
    if (version > kVersion)
        throw PgError(QStringLiteral("The database's tables are of a newer layout (%1) than this zentavo-cloud knows "
                                     "(%2): update this server to the version of the others.")
                          .arg(version)
                          .arg(kVersion),
                      QStringLiteral("ZD001"));
    connection.run(
        // Documents in the store's compact form, with their create and update times.
        "CREATE TABLE IF NOT EXISTS zd_documents (path text PRIMARY KEY, create_s bigint NOT NULL, "
        "create_ns bigint NOT NULL, update_s bigint NOT NULL, update_ns bigint NOT NULL, blob bytea NOT NULL);"
        // Each commit scope's last commit: its row lock orders the scope's commits.
        "CREATE TABLE IF NOT EXISTS zd_scopes (scope text PRIMARY KEY, seq bigint NOT NULL, commit_s bigint NOT NULL, "
        "commit_ns bigint NOT NULL);"
        // What each recent commit changed in each scope, for the servers that follow.
        "CREATE TABLE IF NOT EXISTS zd_scope_commits (scope text NOT NULL, seq bigint NOT NULL, "
        "commit_s bigint NOT NULL, commit_ns bigint NOT NULL, at_ms bigint NOT NULL, data bytea NOT NULL, "
        "PRIMARY KEY (scope, seq));"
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
        "INSERT INTO zd_scopes VALUES ('', 0, 0, 0) ON CONFLICT (scope) DO NOTHING");
    if (version == 1) {
        // One clock for every commit: its last time carries on in the top scope (commit times
        // keep rising), and its log goes (every server loads everything when it starts).
        connection.run(
            "UPDATE zd_scopes SET commit_s = c.commit_s, commit_ns = c.commit_ns FROM zd_clock c "
            "WHERE zd_scopes.scope = '' AND c.id = 1;"
            "DROP TABLE zd_clock; DROP TABLE zd_commits");
    }
    if (version < 3) {
        // Each document's commit scope (CommitScope::of), kept by the database itself (no writer
        // can forget it), so that a server loads one business with one indexed query; and the
        // business documents by city, for the queries of a city's collection. Adding the column
        // rewrites the table once: no statement limit for that.
        const QByteArray addBusiness =
            QByteArray(
                "SET LOCAL statement_timeout = 0;"
                "ALTER TABLE zd_documents ADD COLUMN IF NOT EXISTS business text GENERATED ALWAYS AS (") +
            StoreBusiness::sqlExpression() +
            ") STORED;"
            "CREATE INDEX IF NOT EXISTS zd_documents_business ON zd_documents (business);"
            // The businesses of one id, whatever their city (files kept by id).
            "CREATE INDEX IF NOT EXISTS zd_documents_business_id ON zd_documents ((split_part(business, '/', 2)));"
            "CREATE INDEX IF NOT EXISTS zd_documents_city ON zd_documents ((split_part(path, '/', 1))) "
            "WHERE split_part(path, '/', 3) = ''";
        connection.run(addBusiness.constData());
    }
    if (version != kVersion)
        connection.exec("INSERT INTO zd_schema (version) VALUES ($1) ON CONFLICT (one) DO UPDATE SET version = $1",
                        {PgParam::number(kVersion)});
    transaction.commit();
}

}  // namespace cloud
