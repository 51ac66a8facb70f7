#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

namespace l10n {
class AppLocalizations;
}  // namespace l10n

namespace calendar {

// The calendar tab: the calendar page that fits the selected store's flow ("slots": the desktop
// slot calendar, "tables": the table dashboard), a notice for flows without a desktop calendar,
// or a line saying why there is nothing to show. Made anew whenever the session changes.
class CalendarRouterPage : public QWidget {
    Q_OBJECT
public:
    // What the page shows for a session state and store.
    struct Choice {
        enum class Kind { NoAccess, NoStore, SlotsCalendar, TablesDashboard, FlowNotImplemented };
        Kind kind = Kind::NoAccess;
        QString text;            // NoAccess, NoStore: the centred text
        QString title;           // FlowNotImplemented
        QString message;         // FlowNotImplemented
        QString flow;            // FlowNotImplemented
        QString businessId;      // FlowNotImplemented, TablesDashboard
        QString cityCollection;  // SlotsCalendar, TablesDashboard
        // SlotsCalendar: the store's display name, category slug and category name; dense.
        QString displayName;
        QString categorySlug;
        QString categoryName;
        bool dense = false;
    };
    static Choice choose(core::OwnerState state, const std::optional<core::StoreContext> &store,
                         const l10n::AppLocalizations &l10n);

    explicit CalendarRouterPage(QWidget *parent = nullptr);

    const Choice &choice() const { return m_choice; }
    QWidget *content() const { return m_content; }

    void refresh();

private:
    QWidget *build(const Choice &choice) const;

    Choice m_choice;
    QWidget *m_content = nullptr;
};

namespace detail {

// The page of a flow that has no desktop calendar yet.
class FlowNotImplemented : public QWidget {
    Q_OBJECT
public:
    FlowNotImplemented(const QString &title, const QString &message, const QString &flow, const QString &businessId,
                       QWidget *parent = nullptr);

    QString title;
    QString message;
    QString flow;
    QString businessId;
};

}  // namespace detail

}  // namespace calendar
