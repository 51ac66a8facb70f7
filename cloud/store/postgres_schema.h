#pragma once

namespace cloud {

class PgConnection;

// The tables that the servers of one database share, made when missing (by the first server
// that starts; two starting at once take turns). The database records the version of their
// layout: an older one is brought up to this server's, and a newer one (made by a newer
// server) is refused, so that no server reads or writes tables it does not know.
// Version 2 gave each commit scope its own order (zd_scopes, zd_scope_commits) in place of the
// one clock (zd_clock, zd_commits), which a server of version 1 still running then no longer
// finds: it fails its commits rather than committing out of the others' order. Version 3 keys
// each document by its commit scope (a column the database computes), by which a server loads
// one business.
class PostgresSchema {
public:
    static constexpr int kVersion = 3;
    static void ensure(PgConnection &connection);  // throws PgError
};

}  // namespace cloud
