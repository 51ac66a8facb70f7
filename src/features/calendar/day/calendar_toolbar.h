/*
 * Declares the toolbar and the three pieces it is built from. Nothing here listens to the
 * controller, so the owner has to call CalendarToolbar::refresh when the day, its reservations or
 * the language change. Values flow one way from there: refresh sets the chips and the card, and
 * the card sets its bar.
 */
#pragma once

// The figures of the selected day above the timeline: five counts and the expected amount with
// its bar of done and no-show shares.

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QLabel;

namespace calendar {

class CalendarSlotsDesktopController;

namespace detail {

class KpiChip : public QFrame {
    Q_OBJECT
public:
    KpiChip(const QString &objectName, QWidget *parent = nullptr);
    void set(const QString &label, const QString &value);
    QString labelText() const;
    QString valueText() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};

class SegmentedExpectedBar : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedExpectedBar(QWidget *parent = nullptr);
    // Takes amounts, not shares: the split into segments is made while painting.
    void set(double expected, double done, double noShow);
    QSize sizeHint() const override { return {220, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Zero until the first set(), so an early paint works on defined values.
    double m_expected = 0, m_done = 0, m_noShow = 0;
};

class ExpectedKpiCard : public QFrame {
    Q_OBJECT
public:
    explicit ExpectedKpiCard(QWidget *parent = nullptr);
    void set(const QString &label, const QString &amount, double expected, double done, double noShow);
    QString amountText() const;

private:
    QLabel *m_label;
    QLabel *m_amount;
    SegmentedExpectedBar *m_bar;
};

}  // namespace detail

class CalendarToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CalendarToolbar(QWidget *parent = nullptr);
    void refresh(const CalendarSlotsDesktopController &controller, bool english);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    // Kept in the order of creation, which refresh relies on to match counts to chips.
    QList<detail::KpiChip *> m_chips;
    detail::ExpectedKpiCard *m_expected;
};

}  // namespace calendar
