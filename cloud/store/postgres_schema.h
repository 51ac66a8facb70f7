#pragma once

namespace cloud {

class PgConnection;

// The tables that the servers of one database share, made when missing (by the first server
// that starts; two starting at once take turns). The database records the version of their
// layout: an older one is brought up to this server's, and a newer one (made by a newer
// server) is refused, so that no server reads or writes tables it does not know.
class PostgresSchema {
public:
    static constexpr int kVersion = 1;
    static void ensure(PgConnection &connection);  // throws PgError
};

}  // namespace cloud
