#pragma once

// The page on which the owner sets each employee's weekly schedule (shift, period and breaks,
// or hand-made start slots per weekday) and special shifts of one date. It shows the state
// (EmployeeAvailabilityPageState) and forwards the owner's edits to it.

#include "features/settings/termins/employee_availability_page_state.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings {

class EmployeeAvailabilityPage : public QWidget {
    Q_OBJECT
public:
    // `initialEmployeeKey`: the employee to select first (the manage sheet's), or none.
    EmployeeAvailabilityPage(core::AppContext &context, base::BusinessPath business, QString initialEmployeeKey = {},
                             QWidget *parent = nullptr);

    detail::EmployeeAvailabilityPageState &state() { return *m_state; }
    // The page shown again with other inputs.
    void setInputs(const base::BusinessPath &business, const QString &initialEmployeeKey);

    // Asks for one manual slot (start before end): {"start", "end"} or none.
    QCoro::Task<std::optional<QVariantMap>> pickManualSlotDialog();
    // Asks for a time in 24-hour form, opened at `current`: "HH:mm" or none.
    QCoro::Task<std::optional<QString>> pickTime(QString current);

private:
    void scheduleRefresh();
    void refresh();
    QWidget *buildTopBar();
    QWidget *buildControlsCard();
    QWidget *buildErrorBanner();
    QWidget *buildSpecialShiftCard();
    QWidget *buildDayCard(const QString &dayKey);
    QWidget *buildMessageView(const QString &icon, const QString &title, const QString &body);
    QWidget *buildLoadingView();

    QCoro::Task<> pickShiftTime(QString dayKey, bool end);
    QCoro::Task<> pickBreakTime(QString dayKey, int index, bool end);
    QCoro::Task<> addManualSlot(QString dayKey);
    QCoro::Task<> pickSpecialTime(bool end);
    QCoro::Task<> pickSpecialDate();

    core::AppContext &m_context;
    std::unique_ptr<detail::EmployeeAvailabilityPageState> m_state;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    bool m_refreshQueued = false;
};

}  // namespace settings
