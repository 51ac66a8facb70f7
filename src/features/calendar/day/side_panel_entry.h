#pragma once

// One entry of the side panel's list: the reservation's day, time and client, its employee, its
// services and the owner's unread count. The list keeps an entry while its reservation stays
// listed and hands it each new block; only the parts whose text changed are set again.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/desktop_detail_blocks.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;

namespace calendar::detail {

class SidePanelEntry : public QFrame {
    Q_OBJECT
public:
    struct Texts {
        bool english = false;
        QString localeTag;
    };

    SidePanelEntry(const SidePanelLook &look, std::function<void(const ReservationBlock &)> onTap,
                   QWidget *parent = nullptr);

    void setBlock(const ReservationBlock &block, const Texts &texts);
    const ReservationBlock &block() const { return m_block; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    static void setTextIfChanged(QLabel *label, const QString &text);
    void textsChanged();
    void layOut();
    int badgeWidth() const;
    // The labels' heights at a width: while every text fits on one line, as measured once.
    void measureOneLine() const;
    int titleHeight(int textWidth) const;
    int employeeHeight(int textWidth) const;

    SidePanelLook m_look;
    std::function<void(const ReservationBlock &)> m_onTap;
    ReservationBlock m_block;
    bool m_shown = false;
    // The texts' width from which none wraps, and the labels' heights there (-1: to be measured).
    mutable int m_oneLineWidth = -1;
    mutable int m_titleLine = 0;
    mutable int m_employeeLine = 0;
    QFrame *m_bar;
    QLabel *m_title;
    QLabel *m_employee;
    QLabel *m_services = nullptr;  // only while there are services
    QLabel *m_badge = nullptr;     // only while there are unread messages
};

}  // namespace calendar::detail
