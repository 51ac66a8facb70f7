#pragma once

#include "features/settings/slots/services/catalog_readers.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// One answer of a questionnaire question; choosing it may add time and money to the booking
// or lead to a segment of the service.
struct ServiceQuestionAnswer {
    QString id;
    QString text;
    LocalizedStrings textLocalized;
    bool requiresDetails = false;
    QString detailsPrompt;
    LocalizedStrings detailsPromptLocalized;
    int extraDurationMin = 0;
    double extraPrice = 0;
    std::optional<QString> targetSegmentId;

    static ServiceQuestionAnswer fromMap(const QVariantMap &m);
    // The sparse form.
    QVariantMap toMap() const;

    friend bool operator==(const ServiceQuestionAnswer &, const ServiceQuestionAnswer &) = default;
};

struct ServiceQuestion {
    static inline const QString kChoice = QStringLiteral("choice");
    static inline const QString kText = QStringLiteral("text");

    QString id;
    QString text;
    LocalizedStrings textLocalized;
    QString description;
    LocalizedStrings descriptionLocalized;
    QString inputType = kChoice;  // "choice" or "text"
    bool questionVisible = true;
    bool allowMultiple = false;
    QList<ServiceQuestionAnswer> answers;

    bool isTextQuestion() const { return inputType == kText; }

    static ServiceQuestion fromMap(const QVariantMap &m);
    // The sparse form (also the stored form of the health-card questionnaire).
    QVariantMap toMap() const;

    friend bool operator==(const ServiceQuestion &, const ServiceQuestion &) = default;
};

namespace detail {
// Questions and answers without a non-empty id and text are dropped; the stored order is kept.
QList<ServiceQuestion> questionList(const QVariant &v);
QList<ServiceQuestionAnswer> answerList(const QVariant &v);
}  // namespace detail

}  // namespace settings
