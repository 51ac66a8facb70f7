/*
 * Holds the fixed list of home page entries and decides which of them a person sees, and which
 * notice stands in when no store is selected. all() is the single source: of() looks entries up in
 * it and visible() filters it, keeping its order. The decisions depend on their arguments alone,
 * and the texts come in Bosnian and English pairs from which the localizations pick.
 */
#include "features/home/home_entries.h"

#include "core/auth/owner_doc.h"
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace home {

QString HomeEntry::title(const l10n::AppLocalizations &l10n) const { return l10n.text(titleBs, titleEn); }

QString HomeEntry::subtitle(const l10n::AppLocalizations &l10n) const { return l10n.text(subtitleBs, subtitleEn); }

const QList<HomeEntry> &HomeEntries::all() {
    using K = HomeEntryKind;
    // Built once on the first call and kept for the life of the program, so references to its
    // entries stay valid. The values are matched to the fields of HomeEntry by position; the last
    // three are danger, chevron and gapBefore. Dark mode sets chevron to false, log out sets
    // danger without a chevron, and delete account sets all three, which also gives it the gap
    // above.
    static const QList<HomeEntry> entries{
        {K::Announcement, QStringLiteral("announcement"), QStringLiteral("campaign"),
         QStringLiteral("Obavijest klijentima"), QStringLiteral("Client announcement"),
         QStringLiteral("Pošalji važnu poruku svim klijentima."),
         QStringLiteral("Send an important message to all clients.")},
        {K::Reviews, QStringLiteral("reviews"), QStringLiteral("reviews"), QStringLiteral("Recenzije"),
         QStringLiteral("Recenzije"), QStringLiteral("Pregledaj recenzije i odgovori klijentima."),
         QStringLiteral("Pregledaj recenzije i odgovori klijentima.")},
        {K::StaffAccess, QStringLiteral("staffAccess"), QStringLiteral("person_add"), QStringLiteral("Dodaj pristup"),
         QStringLiteral("Add access"), QStringLiteral("Dodaj novi pristup za članove tima."),
         QStringLiteral("Add a new access for team members.")},
        {K::DarkMode,
         QStringLiteral("darkMode"),
         QStringLiteral("dark_mode"),
         QStringLiteral("Tamni režim"),
         QStringLiteral("Dark mode"),
         {},
         {},
         false,
         false},
        {K::Language,
         QStringLiteral("language"),
         QStringLiteral("language"),
         QStringLiteral("Jezik"),
         QStringLiteral("Language"),
         {},
         {}},
        {K::ProblemReport, QStringLiteral("problemReport"), QStringLiteral("report_problem"),
         QStringLiteral("Prijavi problem"), QStringLiteral("Report a problem"),
         QStringLiteral("Pošalji prijavu ako primijetiš tehnički problem."),
         QStringLiteral("Send a report if you notice a technical problem.")},
        {K::DeleteAccount, QStringLiteral("deleteAccount"), QStringLiteral("delete_forever"),
         QStringLiteral("Obriši nalog"), QStringLiteral("Delete account"),
         QStringLiteral("Trajno ukloni svoj nalog iz aplikacije."),
         QStringLiteral("Permanently remove your account from the app."), true, true, true},
        {K::LogOut, QStringLiteral("logOut"), QStringLiteral("logout"), QStringLiteral("Odjavi se"),
         QStringLiteral("Log out"), QStringLiteral("Odjavi se sa svog naloga."),
         QStringLiteral("Sign out of your account."), true, false},
    };
    return entries;
}

const HomeEntry &HomeEntries::of(HomeEntryKind kind) {
    for (const HomeEntry &e : all())
        if (e.kind == kind) return e;
    // Reached only when a kind has no row in all(), so a new HomeEntryKind needs its row there
    // before it is looked up.
    throw std::logic_error("HomeEntries: unknown entry");
}

// Returns copies in the order of all(). Without a store five entries remain, from dark mode to log
// out; a store with another role adds the announcement, making six; the owner role adds reviews
// and staff access, making eight.
QList<HomeEntry> HomeEntries::visible(bool storeSelected, const QString &role) {
    // A role counts only together with a selected store, so a role passed without one opens
    // nothing.
    const bool owner = storeSelected && role == core::OwnerRole::owner();
    QList<HomeEntry> out;
    for (const HomeEntry &e : all()) {
        if (e.kind == HomeEntryKind::Announcement && !storeSelected) continue;
        if ((e.kind == HomeEntryKind::Reviews || e.kind == HomeEntryKind::StaffAccess) && !owner) continue;
        out.append(e);
    }
    return out;
}

QString HomeEntries::darkModeSubtitle(const l10n::AppLocalizations &l10n, bool isDark) {
    return isDark ? l10n.text(QStringLiteral("Uključeno"), QStringLiteral("Enabled"))
                  : l10n.text(QStringLiteral("Isključeno"), QStringLiteral("Disabled"));
}

HomeStoreNotice HomeNotice::of(core::OwnerState state, bool storeSelected, bool hasStores) {
    // The order of the tests matters: a selected store silences any notice, and a state other than
    // allowed gives NoAccess even if stores are known. Allowed with stores but none selected gives
    // no notice, allowed without stores gives NoLocations.
    if (storeSelected) return HomeStoreNotice::None;
    if (state != core::OwnerState::allowed) return HomeStoreNotice::NoAccess;
    return hasStores ? HomeStoreNotice::None : HomeStoreNotice::NoLocations;
}

QString HomeNotice::title(HomeStoreNotice notice, const l10n::AppLocalizations &l10n) {
    // There is no default branch, so compilers that check enum switches can point out a new notice
    // that lacks a text here. None falls through to the empty string.
    switch (notice) {
    case HomeStoreNotice::NoLocations:
        return l10n.text(QStringLiteral("Nema lokacija"), QStringLiteral("No locations"));
    case HomeStoreNotice::NoAccess: return l10n.text(QStringLiteral("Nemaš pristup"), QStringLiteral("No access"));
    case HomeStoreNotice::None: break;
    }
    return {};
}

QString HomeNotice::message(HomeStoreNotice notice, const l10n::AppLocalizations &l10n) {
    // Has the same cases as title(); a new notice needs its text in both.
    switch (notice) {
    case HomeStoreNotice::NoLocations:
        return l10n.text(QStringLiteral("Na ovom nalogu još nema dostupnih lokacija."),
                         QStringLiteral("There are no available locations on this account yet."));
    case HomeStoreNotice::NoAccess:
        return l10n.text(
            QStringLiteral("Trenutno nisi prijavljen ili nemaš dozvolu za pristup."),
            QStringLiteral("You are currently not signed in or do not have permission to access this section."));
    case HomeStoreNotice::None: break;
    }
    return {};
}

}  // namespace home
