#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace cloud {

// The one secret that every server of a shared database reads from a file the operator makes
// (`--signing-key-file`): ID tokens and upload addresses are signed under keys derived from it,
// one per purpose, so that a token signed by one server is good on all and neither key can
// stand in for the other.
class SigningSecret {
public:
    static constexpr qsizetype kMinimumBytes = 32;

    // The file's contents (a final line break aside); nullopt with the reason when the file
    // cannot be read, is too short, or others than its owner may read it.
    static std::optional<QByteArray> read(const QString &file, QString *error);
    static QByteArray derive(const QByteArray &secret, const char *purpose);
};

}  // namespace cloud
