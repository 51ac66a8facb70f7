#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace platform {

struct DateRangePickerTexts {
    QString heading;
    QString confirm;
    QString cancel;
};

// Picks a range of whole days inside [firstDay, lastDay]: the first click sets the first day,
// a second click on that day or a later one the last day; a click before the first day starts
// again. Both ends belong to the range.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    DateRangePicker(QDate firstDay, QDate lastDay, QDate initialStart, QDate initialEnd,
                    const DateRangePickerTexts &texts, QWidget *parent = nullptr);

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // The click of a user on that day (tests choose days through it as through the calendar).
    void pick(const QDate &day);
    QCalendarWidget *calendar() const { return m_calendar; }

    // The chosen (first, last) day; none when cancelled.
    static QCoro::Task<std::optional<std::pair<QDate, QDate>>> open(QWidget *context, QDate firstDay, QDate lastDay,
                                                                    QDate initialStart, QDate initialEnd,
                                                                    DateRangePickerTexts texts);

private:
    void refresh();
    QDate m_start;
    QDate m_end;
    bool m_choosingEnd = false;
    QCalendarWidget *m_calendar;
    QLabel *m_range;
    QPushButton *m_confirm;
};

}  // namespace platform
