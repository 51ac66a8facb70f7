#pragma once

#include "features/settings/services/catalog_readers.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <variant>

namespace settings {

// What a copy is not given: for a value where "none" is a value of its own.
struct NotGiven {
    friend bool operator==(NotGiven, NotGiven) = default;
};

// The changes of ServiceQuestionAnswer::copyWith: a set option replaces the field, an unset one
// keeps it. `targetSegmentId` keeps the segment while NotGiven; `= std::nullopt` clears it.
// Members in alphabetical order, for designated initialisers.
struct ServiceQuestionAnswerChanges {
    std::optional<QString> detailsPrompt{};
    std::optional<LocalizedStrings> detailsPromptLocalized{};
    std::optional<int> extraDurationMin{};
    std::optional<double> extraPrice{};
    std::optional<bool> requiresDetails{};
    std::variant<NotGiven, std::optional<QString>> targetSegmentId{};
    std::optional<QString> text{};
    std::optional<LocalizedStrings> textLocalized{};
};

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
    // The id always stays.
    ServiceQuestionAnswer copyWith(const ServiceQuestionAnswerChanges &changes) const;

    friend bool operator==(const ServiceQuestionAnswer &, const ServiceQuestionAnswer &) = default;
};

// The changes of ServiceQuestion::copyWith: a set option replaces the field, an unset one keeps
// it. Members in alphabetical order, for designated initialisers.
struct ServiceQuestionChanges {
    std::optional<bool> allowMultiple{};
    std::optional<QList<ServiceQuestionAnswer>> answers{};
    std::optional<QString> description{};
    std::optional<LocalizedStrings> descriptionLocalized{};
    std::optional<QString> inputType{};
    std::optional<bool> questionVisible{};
    std::optional<QString> text{};
    std::optional<LocalizedStrings> textLocalized{};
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
    // The id always stays.
    ServiceQuestion copyWith(const ServiceQuestionChanges &changes) const;

    friend bool operator==(const ServiceQuestion &, const ServiceQuestion &) = default;
};

namespace detail {
// Questions and answers without a non-empty id and text are dropped; the stored order is kept.
QList<ServiceQuestion> questionList(const QVariant &v);
QList<ServiceQuestionAnswer> answerList(const QVariant &v);
}  // namespace detail

}  // namespace settings
