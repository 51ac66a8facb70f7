#pragma once

// The generated times sheet: the owner picks one of the starts the slot engine computed for a
// segmented or two-employee service. It shows the options as given and computes nothing.

#include "shared/booking/manual_generated_slot_engine.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace calendar {

using booking::ManualGeneratedSlotOption;

// The chosen option; none after "Otkaži", a click outside, Escape or back.
QCoro::Task<std::optional<ManualGeneratedSlotOption>> showManualGeneratedTimesSheet(
    QWidget *context, bool dualEmployee, QList<ManualGeneratedSlotOption> options, bool segmented, int totalDurationMin,
    int totalPrice);

namespace detail {

// The subtitle by the flags, the two-employee flag first.
QString generatedTimesSubtitle(bool dualEmployee, bool segmented);
// "<minutes> min • <price with two decimals> KM".
QString generatedTimesSummary(int totalDurationMin, int totalPrice);
// The lines of one row: "HH:mm - HH:mm", then "<n> segmenata" and "<a> + <b>" when they apply.
QStringList generatedTimesRowLines(const ManualGeneratedSlotOption &option);

class ManualGeneratedTimesSheet : public QFrame {
    Q_OBJECT
public:
    ManualGeneratedTimesSheet(QList<ManualGeneratedSlotOption> options, int totalDurationMin, int totalPrice,
                              bool segmented, bool dualEmployee, QWidget *parent = nullptr);
    // The index of the selected option; none until a row is tapped.
    std::optional<int> selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QList<ManualGeneratedSlotOption> m_options;
    std::optional<int> m_selected;
    QList<QFrame *> m_rows;
    QPushButton *m_confirm;
};

}  // namespace detail
}  // namespace calendar
