#pragma once

// Until the desktop calendar's free-time selection opens the booking sheets, the calendar tab's
// stand-in page carries a row of two buttons that open the manual reservation sheet and the
// block reason sheet for the selected store, and says what they returned. It books nothing.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace calendar {

// Puts the row at the top of `page` (a page laid out in a column) and returns `page`.
QWidget *withManualBookingActions(core::AppContext &ctx, QWidget *page);

namespace detail {

class ManualBookingActions : public QWidget {
    Q_OBJECT
public:
    explicit ManualBookingActions(core::AppContext &ctx, QWidget *parent = nullptr);

private:
    QCoro::Task<> openManualReserve();
    QCoro::Task<> openBlockReason();

    core::AppContext &m_ctx;
};

}  // namespace detail
}  // namespace calendar
