#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "export --file FILE [--data DIR | --store URL] [--business PATH]" and
// "import --file FILE [--data DIR | --store URL]": a store's documents (all, or one business's)
// with their create and update times, moved between the embedded LevelDB folder and a
// PostgreSQL database either way. Both print the number of documents and a checksum of them;
// import reads what it wrote back and compares.
CliCommand exportCommand();
CliCommand importCommand();

}  // namespace cloud
