#pragma once

// The block reason sheet: a reason, an optional calendar text, a colour and an optional note
// for a stretch of an employee's time the owner blocks. It writes nothing; the calendar turns
// the draft into a block.

#include "features/calendar/manual/block_draft.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace l10n {
class AppLocalizations;
}

namespace calendar {

// The draft when the owner confirms; none after "Otkaži", a click outside, Escape or back.
// The reasons are in the language of `l10n` when the sheet opens (English for the English
// localisation, Bosnian for every other).
QCoro::Task<std::optional<BlockDraft>> showBlockReasonSheet(QWidget *context, const l10n::AppLocalizations &l10n);

namespace detail {

class BlockReasonSheet : public QFrame {
    Q_OBJECT
public:
    BlockReasonSheet(const QString &title, const QStringList &reasons, bool english, QWidget *parent = nullptr);
    const BlockReasonSheetState &state() const { return m_state; }

private:
    void refresh();
    void done();

    QStringList m_reasons;
    BlockReasonSheetState m_state;
    QList<QPushButton *> m_reasonChips;
    QList<QToolButton *> m_swatches;
    QLineEdit *m_displayTextCtrl;
    QLabel *m_counter;
    QPlainTextEdit *m_noteCtrl;
};

}  // namespace detail
}  // namespace calendar

Q_DECLARE_METATYPE(calendar::BlockDraft)
