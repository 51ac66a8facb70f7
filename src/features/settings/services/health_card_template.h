#pragma once

#include "features/settings/services/catalog_readers.h"
#include "features/settings/services/service_question.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace settings {

inline const QString kHealthCardTitle = QStringLiteral("Zdravstveni karton");

// The one health-card questionnaire of a business (the document "services"/"healthCard").
struct HealthCardTemplate {
    QString title;  // trimmed
    LocalizedStrings titleLocalized;
    QList<ServiceQuestion> questions;

    // A title and at least one question.
    bool isEnabled() const { return !title.trimmed().isEmpty() && !questions.isEmpty(); }

    // Throws CatalogTypeError when a value has the wrong kind.
    static HealthCardTemplate fromMap(const QVariantMap &m);
    // The stored form without its time: "title" always, "titleLocalized" and "questions" when
    // not empty, each question in its sparse form.
    QVariantMap toMap() const;

    friend bool operator==(const HealthCardTemplate &, const HealthCardTemplate &) = default;
};

// The text for the language tag `tag` ("en", "sr-Latn"), else the stored one.
inline QString textForLanguage(const LocalizedStrings &localized, const QString &tag, const QString &stored) {
    const QString text = localized.value(tag).trimmed();
    return text.isEmpty() ? stored : text;
}

}  // namespace settings
