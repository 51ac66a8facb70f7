#pragma once

#include "features/settings/services/catalog_readers.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

namespace settings {

// Catalog texts in every language the desk shows, asked of the server function
// "translateBusinessServiceText". A failed or unusable answer never fails the caller: the text
// itself serves every language then, in Serbian Cyrillic letters for "sr-Cyrl".
class ServicesTranslationService {
public:
    // How the server function is reached: the name and the arguments, answering the result map.
    using Caller = std::function<QCoro::Task<QVariantMap>(QString name, QVariantMap args)>;

    // Calls through the desk's functions client.
    ServicesTranslationService();
    explicit ServicesTranslationService(Caller caller);

    // Locale tag -> text for the trimmed text; empty for a blank text (and then no call).
    QCoro::Task<LocalizedStrings> translateName(base::BusinessPath business, QString text) const;

private:
    Caller m_call;
};

}  // namespace settings
