#pragma once

#include "core/auth/owner_state.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace l10n {
class AppLocalizations;
}

namespace home {

// The column of entries of the home page, in their order.
enum class HomeEntryKind {
    Announcement,
    Reviews,
    StaffAccess,
    DarkMode,
    Language,
    ProblemReport,
    DeleteAccount,
    LogOut
};

struct HomeEntry {
    HomeEntryKind kind = HomeEntryKind::DarkMode;
    QString key{};   // "announcement", "reviews", ...: the entry's widget is "homeEntry:<key>"
    QString icon{};  // of the icon font
    QString titleBs{}, titleEn{};
    QString subtitleBs{}, subtitleEn{};  // empty where the page fills it (dark mode, language)
    bool danger = false;
    bool chevron = true;
    bool gapBefore = false;

    QString title(const l10n::AppLocalizations &l10n) const;
    QString subtitle(const l10n::AppLocalizations &l10n) const;
};

struct HomeEntries {
    // Every entry, in the page's order.
    static const QList<HomeEntry> &all();
    static const HomeEntry &of(HomeEntryKind kind);
    // Those shown: the announcement with a selected store, reviews and staff access when its role
    // is "owner", the rest always.
    static QList<HomeEntry> visible(bool storeSelected, const QString &role);

    static QString darkModeSubtitle(const l10n::AppLocalizations &l10n, bool isDark);
};

// The notice in place of today's overview when no store is selected.
enum class HomeStoreNotice { None, NoLocations, NoAccess };

struct HomeNotice {
    static HomeStoreNotice of(core::OwnerState state, bool storeSelected, bool hasStores);
    static QString title(HomeStoreNotice notice, const l10n::AppLocalizations &l10n);
    static QString message(HomeStoreNotice notice, const l10n::AppLocalizations &l10n);
};

}  // namespace home
