/*
 * Builds the rows of the settings hub from the session, the language and the staff flag, and works
 * out which row is open. The order of the appends is the order of the rows, and four of them
 * depend on store switches or session features. The selection is held outside as an id, because
 * indexes shift when a conditional row comes or goes; after a rebuild, detailIndex turns the id
 * back into an index. Nothing is stored here, so a change shows only in a newly built list.
 */
#include "features/settings/settings_entries.h"

#include "core/auth/owner_session.h"
#include "l10n/app_localizations.h"

namespace settings {

QList<SettingsEntry> SettingsEntries::build(const core::OwnerSession &session, const l10n::AppLocalizations &l10n,
                                            bool staff) {
    // The literals hold letters outside ASCII, hence fromUtf8. The captured reference is used only
    // while build runs.
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    // Made before the staff check because both paths need it: it is the only row for staff and the
    // last row for everyone else.
    const SettingsEntry calendarView{QStringLiteral("calendar_view"), QStringLiteral("view_timeline"),
                                     t("Podesi kalendar", "Adjust calendar"),
                                     t("Snap, zoom i prikaz sati", "Snap, zoom and hour display")};
    if (staff) return {calendarView};

    const auto &store = session.selectedStore();
    const bool segmented = store && store->segmentedServicesEnabled;
    // Either source is enough: a store with the switch off still gets the row when the session has
    // the feature "zc". Segmented services, in contrast, depend on the store alone.
    const bool healthCard = (store && store->healthCardEnabled) || session.isFeatureEnabled(QStringLiteral("zc"));
    const bool inventory = (store && store->inventoryEnabled) || session.isFeatureEnabled(QStringLiteral("inventory"));
    // Two feature names switch this row on, and either one will do.
    const bool equipment = (store && store->equipmentEnabled) ||
                           session.isFeatureEnabled(QStringLiteral("equipment")) ||
                           session.isFeatureEnabled(QStringLiteral("pribor"));

    QList<SettingsEntry> list;
    list.append(
        {QStringLiteral("business_profile"), QStringLiteral("storefront"), t("Biznis profil", "Business profile"),
         t("Naziv, opis, adresa, radno vrijeme i linkovi", "Name, description, address, working hours and links")});
    list.append({QStringLiteral("pictures"), QStringLiteral("photo_library"), t("Slike", "Pictures"),
                 t("Logo, slideshow i galerija", "Logo, slideshow and gallery")});
    list.append({QStringLiteral("employees"), QStringLiteral("people"), t("Zaposleni", "Employees"),
                 t("Radnici, usluge i godišnji odmori", "Staff, services and vacations")});
    list.append({QStringLiteral("closed_days"), QStringLiteral("event_busy"), t("Neradni dani", "Closed days"),
                 t("Praznici, godišnji i blokade", "Holidays, vacations and blocks")});
    list.append({QStringLiteral("services"), QStringLiteral("content_cut"),
                 t("Usluge i cjenovnik", "Services and pricing"),
                 t("Kategorije, trajanje i cijene", "Categories, duration and prices")});
    // This row and the next two do not go through `t`, so their texts are the same in both
    // languages.
    if (healthCard)
        list.append({QStringLiteral("health_card"), QStringLiteral("health_and_safety"),
                     QStringLiteral("Zdravstveni karton"),
                     QStringLiteral("Jedan zajednički upitnik koji koriste sve usluge sa zdravstvenim kartonom.")});
    if (inventory)
        list.append({QStringLiteral("inventory"), QStringLiteral("inventory"), QStringLiteral("Asortiman"),
                     QStringLiteral("Lista i tekst kategorije za sablone usluga.")});
    if (equipment)
        list.append({QStringLiteral("equipment"), QStringLiteral("precision_manufacturing"), QStringLiteral("Pribor"),
                     QStringLiteral("Aparature i druga sredstva za rad sa kapacitetom.")});
    list.append({QStringLiteral("reservation_rules"), QStringLiteral("rule_folder"),
                 t("Pravila rezervacija", "Reservation rules"),
                 t("Automatsko prihvatanje i otkazivanje", "Automatic acceptance and cancellation")});
    // Here the switch works the other way round: a store that has it on loses the row.
    if (!segmented)
        list.append({QStringLiteral("availability"), QStringLiteral("schedule"),
                     t("Konfiguriši termine", "Configure slots"),
                     t("Radni slotovi i dostupni termini", "Working slots and available appointments")});
    list.append(calendarView);
    return list;
}

QString SettingsEntries::initialId(bool staff) {
    // Both ids must name rows that build returns for the same flag, as they do now; otherwise
    // detailIndex would fall back to the first row.
    return staff ? QStringLiteral("calendar_view") : QStringLiteral("business_profile");
}

int SettingsEntries::detailIndex(const QList<SettingsEntry> &entries, const QString &selectedId) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).id == selectedId) return i;
    // If "inventory" was selected and its row has since gone, the result is 0, the
    // "business_profile" row in a list for non-staff.
    return entries.isEmpty() ? -1 : 0;
}

}  // namespace settings
