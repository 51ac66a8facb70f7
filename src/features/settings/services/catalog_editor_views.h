#pragma once

// The pieces the catalog's editors are built from: the common look of the two form sheets (its
// colours and title style, the header, the field frames), the switch card of the service form,
// and the question card and answer row of the questionnaire editor. The cards keep no state of
// their own beyond the value they show: every edit hands a new copy to the change callback.

#include "features/settings/services/service_question.h"
#include "features/settings/services/service_segment.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace l10n {
class AppLocalizations;
}
namespace platform {
class Switch;
}

namespace settings::detail {

// Which form sheet a piece belongs to: its header icon and its field style.
enum class SheetKind { Category, Service };

// The cards' texts in the language of `l10n` (Bosnian without one).
QString cardText(const l10n::AppLocalizations *l10n, const QString &bs, const QString &en, const QString &sr = {});

// The colours and text styles of a form sheet, from the current theme.
struct SheetUi {
    QColor background, field, border, text, secondary, accent;
    QFont title;  // 24 units, weight 900, line height 1.1
    QFont secondaryText;
    static SheetUi fromTheme();
};

// A 52 by 52 framed tile with the sheet's icon, the title and subtitle beside it, and a square
// close button ("sheetClose") that runs `onClose`.
class SheetHeader : public QFrame {
    Q_OBJECT
public:
    SheetHeader(const SheetUi &ui, SheetKind kind, const QString &title, const QString &subtitle,
                std::function<void()> onClose, QWidget *parent = nullptr);
};

// One input field in the sheet's field frame (2 units inside); the field's own borders go.
class FieldShell : public QFrame {
    Q_OBJECT
public:
    FieldShell(const SheetUi &ui, SheetKind kind, QWidget *field, QWidget *parent = nullptr);
};

// The same frame with an 18-unit icon, a 10-unit gap and the field (12 at the sides, 10 above
// and below).
class StatFieldShell : public QFrame {
    Q_OBJECT
public:
    StatFieldShell(const SheetUi &ui, const QString &icon, QWidget *field, QWidget *parent = nullptr);
};

// A rounded framed card with one switch line: the title in bold, the subtitle in the sheet's
// secondary style.
class ToggleCard : public QFrame {
    Q_OBJECT
public:
    ToggleCard(const SheetUi &ui, bool value, const QString &title, const QString &subtitle,
               std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    platform::Switch *toggle() const { return m_switch; }

private:
    platform::Switch *m_switch;
};

class AnswerRow : public QFrame {
    Q_OBJECT
public:
    AnswerRow(const ServiceQuestionAnswer &answer, bool allowDetails, bool allowPriceAndDuration,
              const QList<ServiceSegment> &segments, std::function<void(const ServiceQuestionAnswer &)> onChanged,
              std::function<void()> onRemove, const l10n::AppLocalizations *l10n = nullptr, QWidget *parent = nullptr);

private:
    void handOver(const ServiceQuestionAnswer &next);
    ServiceQuestionAnswer m_answer;
    std::function<void(const ServiceQuestionAnswer &)> m_onChanged;
    QWidget *m_promptField = nullptr;
};

class QuestionCard : public QFrame {
    Q_OBJECT
public:
    QuestionCard(int index, const ServiceQuestion &question, const QList<ServiceSegment> &availableSegments,
                 bool allowTextQuestions, bool allowPriceAndDuration,
                 std::function<void(const ServiceQuestion &)> onChanged, std::function<void()> onRemove,
                 const l10n::AppLocalizations *l10n = nullptr, QWidget *parent = nullptr);

    const ServiceQuestion &question() const { return m_question; }

private:
    void handOver(const ServiceQuestion &next, bool rebuildAnswers);
    void rebuildAnswers();

    ServiceQuestion m_question;
    QList<ServiceSegment> m_segments;
    bool m_allowText;
    bool m_allowPriceAndDuration;
    const l10n::AppLocalizations *m_l10n;
    std::function<void(const ServiceQuestion &)> m_onChanged;
    QVBoxLayout *m_answersArea;
    QWidget *m_answersHost = nullptr;
};

}  // namespace settings::detail
