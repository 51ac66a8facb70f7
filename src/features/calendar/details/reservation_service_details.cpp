/*
 * Turns the loosely typed map of a reservation into typed service details, and tells which value
 * of a field is to be shown. Parsing goes from services to their answers and fields, skipping
 * elements of the wrong shape, trimming names and labels, and sending prices through a reader that
 * keeps integers and real numbers apart. The plain list of service names is consulted only if no
 * usable service was found. A field keeps its option, text and number side by side, and its type
 * selects among them when it is read.
 */
#include "features/calendar/details/reservation_service_details.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>

namespace calendar {

using base::asList;
using base::asMap;
using base::isNone;
using base::textForm;

namespace detail {

// Whole numbers are tried first because the pattern for real numbers matches them too and would
// turn "12" into a double. So "12" gives the integer 12, "12.0" and "1e3" give doubles, and "12,5"
// gives none.
QVariant asNum(const QVariant &v) {
    if (docs::isInteger(v)) return QVariant::fromValue(qint64(v.toLongLong()));
    if (docs::isDouble(v)) return QVariant::fromValue(v.toDouble());
    if (v.typeId() != QMetaType::QString) return {};
    const QString text = v.toString().trimmed();
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (const auto n = base::parseIntegerText(text)) return QVariant::fromValue(*n);
    if (real.match(text).hasMatch()) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        // A text can fit the pattern and still be too large for a double, such as "1e999"; that
        // counts as none.
        if (ok) return QVariant::fromValue(d);
    }
    return {};
}

// Numbers and texts are treated differently: the number 30.5 is cut to 30, while the text "30.5"
// is not a whole number and gives none.
std::optional<qint64> asInt(const QVariant &v) {
    if (base::isNumber(v)) return base::truncatedNumber(v);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return base::parseIntegerText(v.toString());
}

QString numberText(const QVariant &n) { return n.isValid() ? textForm(n) : QString(); }

}  // namespace detail

namespace {

const QString kSelect = QStringLiteral("select");
const QString kNumber = QStringLiteral("number");

// Expects a label that is already trimmed and not empty. All three kinds of value are read
// whatever the type says.
ReservationServiceResourceFieldDetail fieldFrom(const QVariantMap &m, const QString &label) {
    ReservationServiceResourceFieldDetail f;
    f.label = label;
    const QVariant type = m.value(QStringLiteral("type"));
    // Lower-casing lets "Select" match kSelect. A type with blanks around it matches neither
    // constant and is handled as text.
    f.type = isNone(type) ? QStringLiteral("text") : textForm(type).toLower();
    const QString optionLabel = textForm(m.value(QStringLiteral("selectedOptionLabel"))).trimmed();
    // Left unset instead of empty, so a blank label compares equal to a missing one.
    if (!optionLabel.isEmpty()) f.selectedOptionLabel = optionLabel;
    f.textValue = textForm(m.value(QStringLiteral("textValue")));
    f.numberValue = detail::asNum(m.value(QStringLiteral("numberValue")));
    return f;
}

std::optional<int> durationOf(const QVariantMap &service) {
    for (const char *key : {"durationMin", "duration", "durationMinutes"}) {
        const QVariant v = service.value(QString::fromLatin1(key));
        if (isNone(v)) continue;
        // The first key that holds something decides, even when it is not a whole number.
        const auto n = detail::asInt(v);
        // Checked before narrowing: 3000000000 fits a qint64 but not an int, and gives no duration
        // instead of a wrapped one.
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
        return int(*n);
    }
    return std::nullopt;
}

}  // namespace

QString ReservationServiceResourceFieldDetail::displayValue() const {
    if (type == kSelect) return selectedOptionLabel ? selectedOptionLabel->trimmed() : QString();
    if (type == kNumber) return detail::numberText(numberValue);
    return textValue.trimmed();
}

// Follows the same branches as displayValue() and has to be changed with it. A number of 0 counts
// as a value; only an invalid one does not.
bool ReservationServiceResourceFieldDetail::hasValue() const {
    if (type == kSelect) return selectedOptionLabel && !selectedOptionLabel->trimmed().isEmpty();
    if (type == kNumber) return numberValue.isValid();
    return !textValue.trimmed().isEmpty();
}

QList<ReservationServiceDetail> parseReservationServiceDetails(const QVariantMap &reservation) {
    QList<ReservationServiceDetail> out;
    if (const auto services = asList(reservation.value(QStringLiteral("services")))) {
        for (const QVariant &element : *services) {
            const auto service = asMap(element);
            if (!service) continue;
            ReservationServiceDetail d;
            d.name = textForm(service->value(QStringLiteral("name"))).trimmed();
            // A service without a name is dropped whole, along with its price, answers and fields.
            if (d.name.isEmpty()) continue;
            if (const auto answers = asList(service->value(QStringLiteral("questionnaireAnswers")))) {
                for (const QVariant &a : *answers) {
                    const auto answer = asMap(a);
                    if (!answer) continue;
                    const QString question = textForm(answer->value(QStringLiteral("question"))).trimmed();
                    const QString text = textForm(answer->value(QStringLiteral("answer"))).trimmed();
                    // The question itself is not kept, yet it decides here: an asked but
                    // unanswered question still yields an element with an empty answer.
                    if (question.isEmpty() && text.isEmpty()) continue;
                    d.questionnaireAnswers.append({text, detail::asNum(answer->value(QStringLiteral("extraPrice")))});
                }
            }
            if (const auto fields = asList(service->value(QStringLiteral("resourceFields")))) {
                for (const QVariant &f : *fields) {
                    const auto field = asMap(f);
                    if (!field) continue;
                    const QString label = textForm(field->value(QStringLiteral("label"))).trimmed();
                    if (label.isEmpty()) continue;
                    d.resourceFields.append(fieldFrom(*field, label));
                }
            }
            d.price = detail::asNum(service->value(QStringLiteral("price")));
            d.durationMin = durationOf(*service);
            out.append(std::move(d));
        }
    }
    // One named service is enough to ignore "serviceNames"; the two lists are never mixed. A
    // "services" list whose elements were all skipped falls through to the names.
    if (!out.isEmpty()) return out;

    // Older documents only list the names of the booked services.
    if (const auto names = asList(reservation.value(QStringLiteral("serviceNames")))) {
        for (const QVariant &n : *names) {
            const QString name = textForm(n).trimmed();
            if (name.isEmpty()) continue;
            ReservationServiceDetail d;
            d.name = name;
            out.append(std::move(d));
        }
    }
    return out;
}

}  // namespace calendar
