#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace calendar {

// Numbers in these details keep their kind: an invalid QVariant is "none", otherwise the value
// is a qint64 or a double (a price of 12 is not shown as 12.0).

// One answer of the client's questionnaire.
struct ReservationServiceAnswerDetail {
    QString answer;
    QVariant extraPrice;  // number or none

    friend bool operator==(const ReservationServiceAnswerDetail &, const ReservationServiceAnswerDetail &) = default;
};

// One resource or details field of a booked service with its value on this reservation.
struct ReservationServiceResourceFieldDetail {
    QString label;                               // never empty
    QString type = QStringLiteral("text");       // lower-cased, not trimmed
    std::optional<QString> selectedOptionLabel;  // trimmed, never empty
    QString textValue;                           // as stored
    QVariant numberValue;                        // number or none

    QString displayValue() const;
    bool hasValue() const;

    friend bool operator==(const ReservationServiceResourceFieldDetail &,
                           const ReservationServiceResourceFieldDetail &) = default;
};

// One booked service of a reservation.
struct ReservationServiceDetail {
    QString name;    // never empty
    QVariant price;  // number or none
    std::optional<int> durationMin;
    QList<ReservationServiceAnswerDetail> questionnaireAnswers;
    QList<ReservationServiceResourceFieldDetail> resourceFields;

    bool hasQuestionnaireAnswers() const { return !questionnaireAnswers.isEmpty(); }
    bool hasResourceFields() const { return !resourceFields.isEmpty(); }

    friend bool operator==(const ReservationServiceDetail &, const ReservationServiceDetail &) = default;
};

// The services a reservation document books, in its order, with what the client answered and
// what was filled in. Never fails: what cannot be used is skipped; documents that only list
// service names give bare services.
QList<ReservationServiceDetail> parseReservationServiceDetails(const QVariantMap &reservation);

namespace detail {
// A number as it is, or a text holding a number (white space around it allowed, a decimal
// point, no decimal comma); anything else: none.
QVariant asNum(const QVariant &v);
// An integer as it is, another number cut to its whole part, or a text holding a whole number.
std::optional<qint64> asInt(const QVariant &v);
// The text form of a number: digits for an integer, a real number with its decimal part.
QString numberText(const QVariant &n);
}  // namespace detail

}  // namespace calendar
