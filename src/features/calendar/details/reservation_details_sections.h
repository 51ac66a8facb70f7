/*
 * Declares the parts of a reservation details page as separate Qt widgets, built from a theme,
 * ready-made values and callbacks. Data goes in through the constructors, and user actions come
 * back through the std::function arguments. No setters or refresh methods are declared, so showing
 * changed data means building a new widget. ActionsSection is the exception to the widget pattern:
 * a plain class whose static functions describe the buttons for a status and return a finished
 * widget or null.
 */
#pragma once

// The pieces the reservation details page is made of. They read nothing and keep nothing: the
// page hands each what it shows and the callbacks its controls call.

#include "features/calendar/details/reservation_details_readers.h"
#include "features/calendar/details/reservation_service_details.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace calendar::detail {

// The page's colours, light or dark by the current theme.
struct DetailsTheme {
    // A default-constructed QColor is invalid, so a theme made by hand needs each of these set.
    QColor accent, danger, backgroundTop, background, card, cardAlt, textPrimary, textSecondary, border, shadow;
    bool dark = false;
    // Returns a value, so a theme already obtained does not follow a later switch between light
    // and dark; call it again for new colours.
    static DetailsTheme current();
};

enum class ActionKind { primary, secondary, danger };

// Describes a button without its callback, which ActionButton takes separately; a list of these
// can therefore be inspected without creating any widget.
struct ActionBtn {
    QString label;
    QString value;  // a target status, "__delete_block__" or "__sale__"
    QString icon;
    ActionKind kind = ActionKind::secondary;
};

class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(const DetailsTheme &theme, const QString &title, std::function<void()> onBack, QWidget *parent = nullptr);
};

class HeroCard : public QFrame {
    Q_OBJECT
public:
    // The constructor takes this by const reference, so whatever is needed after construction,
    // such as onClientTap, has to be copied out of it.
    struct Values {
        QString clientName;
        std::function<void()> onClientTap;  // empty: the name is plain text
        QString timeLine;
        QString status;
        std::optional<QString> approvalLabel;
        QColor employeeColor;
        QString employeeName;
        QString servicesText;
        QString clientPhone;
        bool english = false;
    };
    HeroCard(const DetailsTheme &theme, const Values &values, QWidget *parent = nullptr);
    static QString statusLabel(const QString &status);
};

class SecondaryActionCard : public QFrame {
    Q_OBJECT
public:
    SecondaryActionCard(const DetailsTheme &theme, const QString &icon, const QString &title, const QString &subtitle,
                        int badgeCount, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    // QFrame has no clicked signal, unlike the QPushButton under ActionButton, so a tap has to be
    // picked up from the mouse release.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Held as a member because the tap arrives long after the constructor has returned. Calling an
    // empty std::function throws, so an empty one must be tested for before the call.
    std::function<void()> m_onTap;
};

class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const DetailsTheme &theme, const QString &title, QWidget *child, QWidget *parent = nullptr);
};

class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(const DetailsTheme &theme, const ActionBtn &btn, bool enabled, std::function<void()> onTap,
                 QWidget *parent = nullptr);
};

// The status buttons (and the sale button) by the reservation's status; null when there is none.
class ActionsSection {
public:
    struct Values {
        QString status;
        bool canReopen = false;
        std::optional<QDateTime> startAt;
        bool hasSale = false;
        std::function<void()> onSell;
        std::function<void()> onDeleteBlock;
        std::function<void(const QString &)> onStatus;
        bool english = false;
        // The time comes in with the other values instead of being a default; left unset it is an
        // invalid QDateTime, so the caller must fill it.
        QDateTime now;
    };
    static QList<ActionBtn> statusButtons(const Values &values);
    // There is no parent parameter, so the caller has to check for null and then give the widget
    // an owner, for example by adding it to a layout.
    static QWidget *build(const DetailsTheme &theme, const Values &values);
};

class ReservationServicesSection : public QWidget {
    Q_OBJECT
public:
    ReservationServicesSection(const DetailsTheme &theme, const QList<ReservationServiceDetail> &services,
                               QWidget *parent = nullptr);
    static QString durationLine(const ReservationServiceDetail &service);
};

class ReservationEquipmentPlanSection : public QWidget {
    Q_OBJECT
public:
    ReservationEquipmentPlanSection(const DetailsTheme &theme, const QList<EquipmentPlanViewItem> &items,
                                    QWidget *parent = nullptr);
};

class ReservationSaleSection : public QWidget {
    Q_OBJECT
public:
    ReservationSaleSection(const DetailsTheme &theme, const ReservationSaleSummary &summary,
                           std::function<void()> onEdit, std::function<void()> onDelete, QWidget *parent = nullptr);
};

class ReservationSegmentPlanSection : public QWidget {
    Q_OBJECT
public:
    // Only onMoveSegment receives a segment; the other two callbacks carry no argument and concern
    // the plan as a whole.
    ReservationSegmentPlanSection(const DetailsTheme &theme, const QList<ReservationSegmentViewItem> &segments,
                                  std::function<void()> onEditPlan,
                                  std::function<void(const ReservationSegmentViewItem &)> onMoveSegment,
                                  std::function<void()> onMoveWhole, QWidget *parent = nullptr);
};

class DetailsLoading : public QWidget {
    Q_OBJECT
public:
    explicit DetailsLoading(const DetailsTheme &theme, QWidget *parent = nullptr);
};

class ErrorState : public QWidget {
    Q_OBJECT
public:
    ErrorState(const DetailsTheme &theme, const QString &title, const QString &message, QWidget *parent = nullptr);
};

}  // namespace calendar::detail
