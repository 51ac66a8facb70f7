/*
 * Builds two dialogs as coroutines: each creates its input widget, wraps it in a DialogFrame with
 * cancel and ok actions, shows it and suspends until the dialog gives its result. While the dialog
 * is open, signal handlers copy every change into a shared value. On resumption the result says
 * only whether the user accepted; the time or date itself is read from that shared value, not from
 * the widgets.
 */
#include "platform/ui/time_date_pickers.h"

#include "platform/ui/dialogs.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Always two digits, as a 24-hour clock shows them.
class TwoDigitSpinBox : public QSpinBox {
protected:
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

QSpinBox *twoDigitBox(const QString &name, int max, int value) {
    auto *box = new TwoDigitSpinBox;
    box->setObjectName(name);
    box->setRange(0, max);
    // Stepping up from the maximum goes to 0 and stepping down from 0 goes to the maximum. The
    // boxes are not linked, so minutes going from 59 to 00 leave the hour as it was.
    box->setWrapping(true);
    box->setValue(value);
    box->setMinimumWidth(72);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

}  // namespace

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, PickerTexts texts) {
    if (!initial.isValid()) initial = QTime(0, 0);
    // Shared between this coroutine and the handlers below, because it is read after the dialog
    // has closed, when the spin boxes may no longer exist. It starts at the initial time, so
    // accepting without a change returns that time.
    auto chosen = std::make_shared<QTime>(initial);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 8, 0, 8);
    auto *hour = twoDigitBox(QStringLiteral("timePickerHour"), 23, initial.hour());
    auto *minute = twoDigitBox(QStringLiteral("timePickerMinute"), 59, initial.minute());
    row->addStretch(1);
    row->addWidget(hour);
    row->addWidget(new QLabel(QStringLiteral(":")));
    row->addWidget(minute);
    row->addStretch(1);
    // Each handler replaces its own half and keeps the other: from 09:30, setting the hour to 14
    // stores 14:30.
    QObject::connect(hour, &QSpinBox::valueChanged, content, [chosen](int h) { *chosen = QTime(h, chosen->minute()); });
    QObject::connect(minute, &QSpinBox::valueChanged, content, [chosen](int m) { *chosen = QTime(chosen->hour(), m); });
    auto *frame = new DialogFrame(texts.title, content);
    frame->setObjectName(QStringLiteral("timePickerDialog"));
    frame->addAction(QStringLiteral("cancel"), texts.cancel, QVariant());
    frame->addAction(QStringLiteral("ok"), texts.ok, QVariant(true), DialogFrame::Look::Filled);
    auto shown = showDialogFrame(context, frame, ModalOptions::dialog());
    const QVariant result = co_await std::move(shown);
    // Cancel carries an empty QVariant, which toBool() reads as false, so it ends here like any
    // other close without a value.
    if (!result.toBool()) co_return std::nullopt;
    co_return std::optional<QTime>(*chosen);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last,
                                           PickerTexts texts) {
    if (!initial.isValid()) initial = QDate::currentDate();
    // std::clamp needs first to be no later than last. With a range starting on 10 May, an initial
    // 5 May opens on 10 May.
    initial = std::clamp(initial, first, last);
    auto chosen = std::make_shared<QDate>(initial);
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(Qt::Monday);
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [chosen, calendar] { *chosen = calendar->selectedDate(); });
    auto *frame = new DialogFrame(texts.title, calendar);
    frame->setObjectName(QStringLiteral("datePickerDialog"));
    frame->addAction(QStringLiteral("cancel"), texts.cancel, QVariant());
    frame->addAction(QStringLiteral("ok"), texts.ok, QVariant(true), DialogFrame::Look::Filled);
    QPointer<DialogFrame> guard(frame);
    // Activating a day (a double click or Enter) closes the dialog with the same true value as the
    // ok action, so the code after the co_await treats both alike.
    QObject::connect(calendar, &QCalendarWidget::activated, frame, [guard] {
        if (guard) ModalOverlay::closeOverlayOf(guard, QVariant(true));
    });
    auto shown = showDialogFrame(context, frame, ModalOptions::dialog());
    const QVariant result = co_await std::move(shown);
    if (!result.toBool()) co_return std::nullopt;
    co_return std::optional<QDate>(*chosen);
}

}  // namespace platform
