/*
 * Opens and builds the two availability pages. The open functions push a location with the
 * business path among the route's extras, and the build functions read it back, parse it and
 * return either the screen or a notice page. Both sides must use the same extra names,
 * "businessPath" and "initialEmployeeKey". availabilityEntries() offers the two pages as buttons
 * that go through the open functions.
 */
#include "features/settings/slots/termins/availability_routes.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/slots/termins/business_closed_days_in_list_doc_screen.h"
#include "features/settings/slots/termins/employee_availability_page.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/route_state.h"
#include "platform/ui/router.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace {

// A path given with the route wins; otherwise the selected store's path is used, and an empty
// string when no store is selected.
QString businessPathOf(core::AppContext &context, const platform::RouteState &state) {
    const QString given = state.extra.value(QStringLiteral("businessPath")).toString();
    if (!given.isEmpty()) return given;
    const auto &store = context.session().selectedStore();
    return store ? store->businessPath : QString();
}

// Stands in for a screen whose business path is not valid, under that screen's own title, so the
// route still yields a page.
QWidget *missingStorePage(core::AppContext &context, const QString &title) {
    const auto l10n = context.localizations();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("missingRouteArguments"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new platform::AppBar(title));
    auto *label = new QLabel(l10n->text(QStringLiteral("Nije izabran biznis."), QStringLiteral("No business is selected.")));
    label->setObjectName(QStringLiteral("routeMessage"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return page;
}

}  // namespace

void openEmployeeAvailability(core::AppContext &context, const QString &businessPath, const QString &employeeKey) {
    QVariantMap extra{{QStringLiteral("businessPath"), businessPath}};
    // An empty key is left out of the extras; the builder reads a missing entry as an empty
    // string, so both cases look the same to the page.
    if (!employeeKey.isEmpty()) extra.insert(QStringLiteral("initialEmployeeKey"), employeeKey);
    context.router().push(kEmployeeAvailabilityLocation, extra);
}

void openBusinessClosedDays(core::AppContext &context, const QString &businessPath) {
    context.router().push(kBusinessClosedDaysLocation, {{QStringLiteral("businessPath"), businessPath}});
}

QWidget *buildEmployeeAvailabilityRoute(core::AppContext &context, const platform::RouteState &state) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPathOf(context, state));
    // Checked before the screen is made, since its constructor takes the path's two parts
    // separately.
    if (!path.isValid())
        return missingStorePage(context, context.localizations()->text(QStringLiteral("Dostupnost zaposlenih"), QStringLiteral("Employee availability")));
    return new EmployeeAvailabilityPage(context, path.cityCollection(), path.businessId(),
                                        state.extra.value(QStringLiteral("initialEmployeeKey")).toString());
}

QWidget *buildBusinessClosedDaysRoute(core::AppContext &context, const platform::RouteState &state) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPathOf(context, state));
    if (!path.isValid()) return missingStorePage(context, context.localizations()->text(QStringLiteral("Neradni dani"), QStringLiteral("Closed days")));
    return new BusinessClosedDaysInListDocScreen(context, path.cityCollection(), path.businessId());
}

QWidget *availabilityEntries(core::AppContext &context) {
    const auto l10n = context.localizations();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("availabilityEntries"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 16);
    // The click handlers outlive this call, so they hold a pointer to the context, which must live
    // at least as long as the row.
    core::AppContext *ctx = &context;
    // The helper captures by reference because it is used only within this function; the handler
    // connected inside copies what it needs.
    const auto entry = [&](const QString &name, const QString &icon, const QString &title, std::function<void(const QString &)> open) {
        auto *b = new QPushButton(platform::materialIcon(icon), title);
        b->setObjectName(name);
        platform::setButtonVariant(b, QStringLiteral("outlined"));
        // The row is the receiver, so the connection ends with it. The store is looked up at click
        // time, so a button made earlier opens the business selected now; with none selected an
        // empty path is passed and the route's builder looks in the session again.
        QObject::connect(b, &QPushButton::clicked, row, [ctx, open] {
            const auto &store = ctx->session().selectedStore();
            open(store ? store->businessPath : QString());
        });
        layout->addWidget(b);
    };
    entry(QStringLiteral("settingsEntry:closed_days"), QStringLiteral("event_busy"), l10n->text(QStringLiteral("Neradni dani"), QStringLiteral("Closed days")),
          [ctx](const QString &path) { openBusinessClosedDays(*ctx, path); });
    entry(QStringLiteral("settingsEntry:availability"), QStringLiteral("schedule"),
          l10n->text(QStringLiteral("Konfiguriši termine"), QStringLiteral("Configure slots")),
          [ctx](const QString &path) { openEmployeeAvailability(*ctx, path); });
    layout->addStretch(1);
    return row;
}

}  // namespace settings
