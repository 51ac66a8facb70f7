#pragma once

// Which businesses an owner access record ("owners/<e-mail>") names. The staff screens and the
// backend's rules decide alike whether a person's record belongs to one business only: only
// then may that business's owner change the person's name, phone and account switch.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace base {

class OwnerRecordBusinesses {
public:
    // Trimmed, without one trailing "/" (the form in which records store their paths).
    static QString normalizePath(const QString &path);
    // The business paths the record names, normalised, each once, in the order met: the text
    // elements of "assignedBusinesses", then the text "businessPath" of the map elements of
    // "accessLevels". Empty paths and elements of other kinds are left out.
    static QStringList named(const QVariantMap &record);
    // Whether the record names a business other than `businessPath`.
    static bool namesOtherThan(const QVariantMap &record, const QString &businessPath);
};

}  // namespace base
