#pragma once

namespace cloud {

class PgConnection;

// The tables that the servers of one database share, made when missing (by the first server
// that starts; two starting at once take turns).
class PostgresSchema {
public:
    static void ensure(PgConnection &connection);  // throws PgError
};

}  // namespace cloud
