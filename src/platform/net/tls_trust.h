#pragma once

#include <QtCore/QString>

namespace platform {

// Which servers the desk's connections trust (HTTPS requests, the live-updates channel, the
// upload client): the system's certificate authorities, and those of a file given on the
// command line (--ca FILE) or in the setting backend/caFile, for a shared server with a
// certificate of its own making.
class TlsTrust {
public:
    // Adds the PEM certificates of `file` to what every new connection of this process trusts.
    // False (with a reason in the user's words in *error) when the file holds none.
    static bool trustCertificatesIn(const QString &file, QString *error = nullptr);
};

}  // namespace platform
