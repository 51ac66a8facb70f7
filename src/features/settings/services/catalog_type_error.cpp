/*
 * Builds the user-facing message of a misread catalog value and lengthens its path as the error
 * passes outward through the readers.
 */
#include "features/settings/services/catalog_type_error.h"

namespace settings {

namespace {
QString messageFor(const QString &path, const QString &expected, const QString &found) {
    return QStringLiteral("Neispravan zapis kataloga: vrijednost \"%1\" mora biti %2, a pronađen je %3.")
        .arg(path, expected, found);
}
}  // namespace

// The base is initialised before the members, so the message is built before the strings are moved
// away.
CatalogTypeError::CatalogTypeError(QString path, QString expected, QString found)
    : base::AppError(messageFor(path, expected, found), Kind::Plain),
      m_path(std::move(path)),
      m_expected(std::move(expected)),
      m_found(std::move(found)) {}

CatalogTypeError CatalogTypeError::within(const QString &outer) const {
    if (outer.isEmpty()) return *this;
    // An index joins without a dot: "[2]" within "items" gives "items[2]", while "price" within
    // "s1" gives "s1.price".
    const QString joined = m_path.startsWith(QLatin1Char('[')) ? outer + m_path : outer + QLatin1Char('.') + m_path;
    return CatalogTypeError(joined, m_expected, m_found);
}

}  // namespace settings
