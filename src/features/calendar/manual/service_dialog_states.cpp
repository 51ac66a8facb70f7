/*
 * Keeps the answers and the current step of a service's questionnaire, and separately checks a
 * typed duration. tapAnswer() records choices for the shown question, next() reads them to decide
 * whether the step may be left, and back() only moves the step.
 */
#include "features/calendar/manual/service_dialog_states.h"

#include "shared/base/value_readers.h"

namespace calendar::detail {

// The service must bring at least one question, since question() reads the list at the current
// step without a check.
ServiceQuestionnaireState::ServiceQuestionnaireState(const booking::ServicePick &service,
                                                     const QMap<QString, QStringList> &initial)
    : m_questions(service.questions) {
    // A deep copy: QMap and QStringList share their data until written, and both are written
    // here only through this map, so the caller's values stay as they were.
    for (auto it = initial.cbegin(); it != initial.cend(); ++it)
        m_selectedByQuestion.insert(it.key(), QStringList(it.value()));
}

// With several answers allowed, [a, b] becomes [b] after a tap on a, and [b, a] after another.
// Removing the last one leaves an empty list, which next() treats as unanswered.
void ServiceQuestionnaireState::tapAnswer(const QString &answerId) {
    const booking::ServiceQuestionPick &q = question();
    QStringList list = m_selectedByQuestion.value(q.questionId);
    if (!q.allowMultiple) {
        list = QStringList{answerId};
    } else if (list.contains(answerId)) {
        list.removeAll(answerId);
    } else {
        list.append(answerId);
    }
    m_selectedByQuestion.insert(q.questionId, list);
}

// The answer check comes before the last-step check, so the final question can't be skipped
// either.
ServiceQuestionnaireState::Step ServiceQuestionnaireState::next() {
    if (m_selectedByQuestion.value(question().questionId).isEmpty()) return Step::NeedsAnswer;
    if (isLast()) return Step::Finished;
    ++m_step;
    return Step::Advanced;
}

void ServiceQuestionnaireState::back() {
    if (m_step > 0) --m_step;
}

QString ServiceQuestionnaireState::hintText() const {
    return question().allowMultiple ? QString::fromUtf8("Možeš izabrati više odgovora")
                                    : QStringLiteral("Izaberi jedan odgovor");
}

QString ServiceQuestionnaireState::primaryLabel() const {
    return isLast() ? QString::fromUtf8("Završi") : QStringLiteral("Dalje");
}

std::variant<int, QString> submitDuration(const QString &fieldText) {
    const QString t = fieldText.trimmed();
    // An optional sign and decimal digits, nothing else (no blanks inside, no decimals).
    bool digits = !t.isEmpty();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A sign counts only with something after it: "-5" passes here and gets the message about
        // 0 below, while "+" alone is refused as no number.
        if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')) && t.size() > 1) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) digits = false;
    }
    const std::optional<qint64> n = digits ? base::parseIntegerText(t) : std::nullopt;
    if (!n) return QStringLiteral("Unesi broj minuta.");
    if (*n <= 0) return QString::fromUtf8("Trajanje mora biti veće od 0.");
    if (*n > 1440) return QString::fromUtf8("Trajanje ne može biti duže od 24h.");
    // The value lies between 1 and 1440 here, so the narrowing loses nothing.
    return static_cast<int>(*n);
}

}  // namespace calendar::detail
