#pragma once

// What the block reason sheet returns, and the rules of the sheet without its widgets.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace calendar {

// The details of a time block the owner is about to make.
struct BlockDraft {
    QString reason;       // a preset reason, trimmed, never empty
    QString note;         // trimmed; empty when none
    QString displayText;  // trimmed; at most 40 characters; empty when none
    quint32 color = 0xFF374151;
};

namespace detail {

inline constexpr int kBlockDisplayTextMax = 40;

// The preset reasons: English under the English localisation, Bosnian under every other.
QStringList blockReasons(bool english);
// The nine swatches, the first preselected.
QList<quint32> blockSwatches();
// The WCAG relative luminance of an ARGB colour (its alpha ignored).
double relativeLuminance(quint32 argb);
// The check mark on a swatch is black above luminance 0.45, white otherwise.
bool checkMarkIsBlack(quint32 argb);

// The sheet's state: the first reason, empty texts and the first colour when it opens.
struct BlockReasonSheetState {
    QString m_reason;
    QString note;
    QString displayText;
    quint32 color = 0xFF374151;

    explicit BlockReasonSheetState(const QStringList &reasons) : m_reason(reasons.value(0)) {}
    BlockDraft done() const;
};

}  // namespace detail
}  // namespace calendar
