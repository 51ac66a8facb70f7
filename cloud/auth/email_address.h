#pragma once

#include <QtCore/QString>

namespace cloud {

// E-mail addresses name accounts and, lower-cased, the owner documents ("owners/<e-mail>"), so
// one normal form and one validity test serve sign-up, sign-in, the admin commands and the rules.
class EmailAddress {
public:
    // Trimmed and lower-cased.
    static QString normalize(const QString &email);
    // A normalised address that may name an account: exactly one "@" with text on both sides,
    // no "/" (it would change which document the address names), no white space or control
    // characters, at most 254 characters.
    static bool isValid(const QString &normalized);
};

}  // namespace cloud
