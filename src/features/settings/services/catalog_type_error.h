#pragma once

#include "shared/base/app_error.h"

#include <QtCore/QString>

namespace settings {

// A catalog document holds a value of the wrong kind under a key whose kind is fixed (a text
// where a text belongs, a number, a flag). The readers refuse the whole document rather than
// guess, so that an editor never writes back a catalog it misread.
class CatalogTypeError : public base::AppError {
public:
    // `path`: where the value lies ("services.s1.price"); `expected`: what belongs there.
    CatalogTypeError(QString path, QString expected, QString found);

    const QString &path() const { return m_path; }
    const QString &expected() const { return m_expected; }
    const QString &found() const { return m_found; }

    // The same error, located inside `outer` ("services.s1" + "price").
    CatalogTypeError within(const QString &outer) const;

private:
    QString m_path;
    QString m_expected;
    QString m_found;
};

}  // namespace settings
