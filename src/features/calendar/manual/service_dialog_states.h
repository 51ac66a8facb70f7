#pragma once

// The rules of the sheet's two small dialogs without their widgets: the questionnaire's steps
// and answers, and the check of a typed duration.

#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace calendar::detail {

// One question per step; the answers are a copy, so the caller's map is never changed.
class ServiceQuestionnaireState {
public:
    enum class Step { NeedsAnswer, Advanced, Finished };

    ServiceQuestionnaireState(const booking::ServicePick &service,
                              const QMap<QString, QStringList> &initialSelectedAnswerIdsByQuestion);

    int step() const { return m_step; }
    int count() const { return static_cast<int>(m_questions.size()); }
    bool isLast() const { return m_step >= count() - 1; }
    const booking::ServiceQuestionPick &question() const { return m_questions.at(m_step); }
    const QMap<QString, QStringList> &selectedByQuestion() const { return m_selectedByQuestion; }
    QStringList chosenForCurrent() const { return m_selectedByQuestion.value(question().questionId); }

    // A tap on an answer of the shown question: one answer for a single choice (a tapped chosen
    // one stays), toggled for a multiple choice (a new one at the end).
    void tapAnswer(const QString &answerId);
    // The primary button: an unanswered step stays ("Odaberi barem jedan odgovor."), the last
    // one finishes, any other goes to the next question.
    Step next();
    // "Nazad": one question back, every answer kept.
    void back();

    static QString counterText(int step, int count) { return QStringLiteral("%1/%2").arg(step + 1).arg(count); }
    QString hintText() const;
    QString primaryLabel() const;

private:
    QList<booking::ServiceQuestionPick> m_questions;
    QMap<QString, QStringList> m_selectedByQuestion;
    int m_step = 0;
};

// The duration dialog's check: minutes from 1 to 1440, else the message to show.
std::variant<int, QString> submitDuration(const QString &fieldText);

}  // namespace calendar::detail
