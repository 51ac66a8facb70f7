/*
 * Lays out a placeholder, a centred column of link buttons and the availability entries below
 * them. The selected store is read once, in the constructor, and decides which buttons exist,
 * whether they are enabled and which business path they pass to the router. The buttons therefore
 * do not follow a later change of store.
 */
#include "features/settings/settings_links_page.h"

#include "features/settings/slots/termins/availability_routes.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "l10n/app_localizations.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/router.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

QList<SettingsLink> SettingsLinksPage::links() {
    // An entry that leaves out the last value is shown to everyone, since managersOnly defaults to
    // false.
    return {
        {QStringLiteral("services"), QStringLiteral("Usluge i cjenovnik"), QStringLiteral("/settings/services")},
        {QStringLiteral("employees"), QStringLiteral("Zaposleni"), QStringLiteral("/settings/employees"), true},
    };
}

SettingsLinksPage::SettingsLinksPage(core::AppContext &context, const QString &pageName, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsLinksPage"));
    auto *layout = new QVBoxLayout(this);
    const auto language = context.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                               : platform::PlaceholderPage::NoteLanguage::Bosnian;
    layout->addWidget(new platform::PlaceholderPage(pageName, {}, language), 1);
    const auto store = context.session().selectedStore();
    const QString businessPath = store ? store->businessPath : QString();
    auto *links = new QVBoxLayout;
    links->setAlignment(Qt::AlignHCenter);
    // The click handlers keep this pointer, so the context must outlive the page.
    core::AppContext *ctx = &context;
    // No store counts as not being a manager, so "employees" is left out then, while "services"
    // appears but is disabled by its empty path.
    const bool manager = store && !store->isEmployee();
    for (const SettingsLink &link : SettingsLinksPage::links()) {
        if (link.managersOnly && !manager) continue;
        auto *button = new QPushButton(link.title);
        button->setObjectName(QStringLiteral("settingsLink:") + link.id);
        button->setEnabled(!businessPath.isEmpty());
        // Copied for the handler, because `link` refers into a temporary list that is gone after
        // the loop.
        const QString location = link.location;
        connect(button, &QPushButton::clicked, this, [ctx, location, businessPath] {
            if (ctx->hasRouter()) ctx->router().go(location, {{QStringLiteral("businessPath"), businessPath}});
        });
        links->addWidget(button);
    }
    layout->addLayout(links);
    layout->addWidget(availabilityEntries(context));
    layout->addStretch(1);
}

}  // namespace settings
