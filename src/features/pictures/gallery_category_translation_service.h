#pragma once

#include "platform/functions/functions_client.h"
#include "shared/base/business_path.h"
#include "shared/base/translation_texts.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

namespace pictures {

// The localised names of a gallery category, asked of the server function
// "translateBusinessServiceText" through the platform's functions client. It never fails:
// without usable translations the name itself serves every language.
class GalleryCategoryTranslationService {
public:
    GalleryCategoryTranslationService();

    const platform::FunctionsClient &functions() const { return m_functions; }

    // Empty for a blank text, without a call.
    QCoro::Task<base::LocalizedStrings> translate(base::BusinessPath business, QString text) const;

    static base::LocalizedStrings normalize(const QVariant &value);
    static base::LocalizedStrings fallback(const QString &text);
    static QString toSerbianCyrillic(const QString &text);

private:
    platform::FunctionsClient m_functions;
};

}  // namespace pictures
