#pragma once

#include <QtCore/QString>

namespace leveldb {
class Status;
struct Options;
}  // namespace leveldb

namespace cloud {

// What the backend's LevelDB databases share: how they are opened and how a failure to open
// one is told to people.
class LevelDbFolder {
public:
    // Options for a database the backend holds open for its whole run: it reads everything at
    // start, so few table files need to stay open (the descriptors serve connections instead).
    static leveldb::Options options();
    // Another process (or another open database of this one) holds the folder. Only the lock
    // itself fails so: a folder that cannot be written, or is no folder, fails otherwise.
    static bool isHeldElsewhere(const leveldb::Status &status);
};

}  // namespace cloud
