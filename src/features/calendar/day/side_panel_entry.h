#pragma once

// One entry of the side panel's list: the reservation's day, time and client, its employee, its
// services and the owner's unread count. The list keeps an entry while its reservation stays
// listed and hands it each new block; only the parts whose text changed are set again.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/desktop_detail_blocks.h"

#include <QtWidgets/QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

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

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class RowLayout;
    static void setTextIfChanged(QLabel *label, const QString &text);
    // The row's width from which no text wraps.
    int oneLineWidth() const;

    SidePanelLook m_look;
    std::function<void(const ReservationBlock &)> m_onTap;
    ReservationBlock m_block;
    bool m_shown = false;
    RowLayout *m_row;
    QVBoxLayout *m_texts;
    QFrame *m_bar;
    QLabel *m_title;
    QLabel *m_employee;
    QLabel *m_services = nullptr;  // only while there are services
    QLabel *m_badge = nullptr;     // only while there are unread messages
};

}  // namespace calendar::detail
