#include "cloud/store/level_db_folder.h"

#include <leveldb/options.h>
#include <leveldb/status.h>

namespace cloud {

leveldb::Options LevelDbFolder::options() {
    leveldb::Options options;
    options.create_if_missing = true;
    options.max_open_files = 64;
    return options;
}

bool LevelDbFolder::isHeldElsewhere(const leveldb::Status &status) {
    // LevelDB names a failed lock "lock <file>"; every other failure on the LOCK file (it cannot
    // be made: a read-only file system, missing rights, a file where the folder should be)
    // names the file alone.
    return status.IsIOError() && status.ToString().rfind("IO error: lock ", 0) == 0;
}

}  // namespace cloud
