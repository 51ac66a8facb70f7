#pragma once

// The top of the desktop calendar: the month picker, the employees dropdown, "Danas" and the
// day strip that keeps the selected day in view; and the pieces it is made of.

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include <functional>

class QHBoxLayout;
class QVariantAnimation;
class QPushButton;

namespace calendar {

class CalendarSlotsDesktopController;

namespace detail {

class DesktopDayChip : public QAbstractButton {
    Q_OBJECT
public:
    DesktopDayChip(const QDate &day, bool selected, bool dense, bool english, QWidget *parent = nullptr);
    const QDate &day() const { return m_day; }
    bool isSelectedDay() const { return m_selected; }
    void setSelectedDay(bool selected);
    QString weekdayText() const;
    double selectedness() const { return m_selectedness; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_day;
    bool m_selected;
    double m_selectedness;  // 1 = the selected look; in between while it changes
    QPointer<QVariantAnimation> m_animation;
    bool m_dense;
    bool m_english;
};

class HubIconButton : public QAbstractButton {
    Q_OBJECT
public:
    HubIconButton(const QString &icon, bool compact, QWidget *parent = nullptr);
    void setCounts(int green, int red);
    // The badges' texts; empty when a badge is not shown.
    QString greenBadgeText() const;
    QString redBadgeText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_compact;
    int m_green = 0;
    int m_red = 0;
};

class EmployeesDropdownButton : public QToolButton {
    Q_OBJECT
public:
    explicit EmployeesDropdownButton(QWidget *parent = nullptr);
    void setController(CalendarSlotsDesktopController *controller);
    void refresh();
    // The menu while it is open (null when closed).
    QFrame *menu() const { return m_menu; }
    void toggleMenu();

private:
    void rebuildMenu();

    QPointer<CalendarSlotsDesktopController> m_controller;
    QPointer<QFrame> m_menu;
    // What the open menu shows: only another list of employees builds it again, another
    // selection just sets its boxes.
    QStringList m_menuRows;
};

}  // namespace detail

class MonthYearDropdown : public QComboBox {
    Q_OBJECT
public:
    MonthYearDropdown(int monthsCount, bool dense, QWidget *parent = nullptr);
    void setMonth(const QDate &month, const QLocale &locale);
    std::function<void(const QDate &)> onChanged;

private:
    int m_monthsCount;
    bool m_dense;
    bool m_setting = false;
    QList<QDate> m_items;
    QString m_localeName;
};

// What the hub buttons show and do: green counts, red unread numbers, and the press of each.
struct CalendarHeaderHubs {
    int manualCalls = 0;
    int consultations = 0;
    int consultationsUnread = 0;
    int healthCards = 0;
    int chats = 0;
    int chatsUnread = 0;
    std::function<void()> onManualCalls, onConsultations, onHealthCards, onChats;
};

class CalendarHeaderStrip : public QWidget {
    Q_OBJECT
public:
    explicit CalendarHeaderStrip(QWidget *parent = nullptr);
    ~CalendarHeaderStrip() override;
    void refresh(CalendarSlotsDesktopController &controller, bool dense, bool english, const QLocale &locale);
    QList<detail::DesktopDayChip *> chips() const { return m_chips; }
    // The focus toggle: its icon and tooltip follow focus mode, a click runs `onToggle`.
    void setFocusMode(bool focusMode, std::function<void()> onToggle);
    QToolButton *focusToggle() const { return m_focusToggle; }
    void setHubs(CalendarHeaderHubs hubs);
    // A scroll of the mouse wheel or the trackpad over the day strip moves it sideways by the
    // horizontal amount, else the vertical one; true when it moved it.
    bool handlePointerSignal(const QPoint &angleDelta, const QPoint &pixelDelta);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindScroll();

    QPointer<CalendarSlotsDesktopController> m_controller;
    MonthYearDropdown *m_month;
    detail::EmployeesDropdownButton *m_employees;
    QPushButton *m_today;
    QToolButton *m_focusToggle;
    std::function<void()> m_onFocusToggle;
    QList<detail::HubIconButton *> m_hubs;
    CalendarHeaderHubs m_hubValues;
    detail::HubIconButton *m_manualCallsHub;
    QScrollArea *m_strip;
    QWidget *m_stripContent;
    QHBoxLayout *m_stripLayout;
    QList<detail::DesktopDayChip *> m_chips;
    QList<QDate> m_days;
    QList<QWidget *> m_dots;
    QDate m_selected;
    bool m_dense = false;
    bool m_syncing = false;
};

}  // namespace calendar
