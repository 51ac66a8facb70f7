#pragma once

// The time and date pickers that Qt lacks as dialogs: a time of day always in 24-hour form
// (hour and minute fields), and a calendar date held between a first and a last date. Both
// open as dialogs over `context` and give none when they are dismissed or cancelled. The
// platform knows no localisation: the caller gives the texts.

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTime>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace platform {

struct PickerTexts {
    QString title;
    QString cancel = QStringLiteral("Cancel");
    QString ok = QStringLiteral("OK");
};

// Fields "timePickerHour" (0..23) and "timePickerMinute" (0..59), actions "dialogAction_cancel"
// and "dialogAction_ok". An invalid `initial` opens at 00:00.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, PickerTexts texts);

// A calendar "datePickerCalendar" limited to first..last, opened at `initial` (held inside the
// range); actions as for the time.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last, PickerTexts texts);

}  // namespace platform
