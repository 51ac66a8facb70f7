#pragma once

// The display pieces of the desktop calendar's side panel that keep nothing of their own: the
// list tab button, the services, sale and segment plan blocks of the details card and its
// label-over-value row. Each is built from what it shows and the callbacks its buttons call.

#include "features/calendar/details/reservation_details_readers.h"
#include "features/calendar/details/reservation_service_details.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace calendar::detail {

// The panel's look for the current theme; `scale` multiplies every text size.
struct SidePanelLook {
    bool dark = false;
    bool dense = false;
    double scale = 0.88;
    QColor primary, text, muted, outline, surface;
    static SidePanelLook current(bool dense);
    int px(int size) const;
};

QString cssColor(const QColor &c);
// A plain-text label of the panel: `size` scaled to its density, in the colour of `tone` (a token's
// name: "onSurface" for the text, "mutedText" for secondary lines).
QLabel *panelLabel(const SidePanelLook &look, const QString &text, int size, int weight, const char *tone,
                   const QString &name = {});
// Gives `widget` one of the panel's roles in the application style sheet, its type at the panel's
// density; restyled only when the role or the density changes.
void setPanelRole(QWidget *widget, const SidePanelLook &look, const QString &role);
QPushButton *panelButton(const SidePanelLook &look, const QString &name, const QString &icon, const QString &text,
                         bool filled = false);

// A row that wraps its items onto the next line when the panel is narrow.
class WrapRow : public QWidget {
public:
    explicit WrapRow(QList<QWidget *> items, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;
    QList<QWidget *> m_items;
};

class TabButton : public QPushButton {
    Q_OBJECT
public:
    TabButton(const QString &label, QWidget *parent = nullptr);
    void setSelectedLook(const SidePanelLook &look, bool selected);
    bool isSelectedTab() const { return m_selected; }

private:
    bool m_selected = false;
};

class DesktopServiceDetailsBlock : public QWidget {
    Q_OBJECT
public:
    DesktopServiceDetailsBlock(const SidePanelLook &look, const QList<ReservationServiceDetail> &services, bool english,
                               QWidget *parent = nullptr);
};

class DesktopSaleBlock : public QFrame {
    Q_OBJECT
public:
    DesktopSaleBlock(const SidePanelLook &look, const ReservationSaleSummary &summary, bool saleEnabled,
                     std::function<void()> onAddMore, std::function<void()> onDelete, QWidget *parent = nullptr);
};

class DesktopSegmentDetailsBlock : public QWidget {
    Q_OBJECT
public:
    DesktopSegmentDetailsBlock(const SidePanelLook &look, const QList<ReservationSegmentViewItem> &segments,
                               std::function<void()> onEditPlan,
                               std::function<void(const ReservationSegmentViewItem &)> onMoveSegment,
                               std::function<void()> onMoveWhole, QWidget *parent = nullptr);
};

// The label above the value; null when the value is blank.
QWidget *detailsRow(const SidePanelLook &look, const QString &name, const QString &label, const QString &value);

}  // namespace calendar::detail
