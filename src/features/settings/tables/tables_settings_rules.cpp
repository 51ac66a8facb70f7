/*
 * Turns raw values into what the tables settings widgets show: times as text, messages for bad
 * input, reordered location lists, chip texts and the hub's rows. The functions are free functions
 * that keep no state; what they need comes in as arguments and the answer goes out as the return
 * value. In the two checks an empty optional means the input passed, so a caller shows the message
 * if there is one and otherwise goes on, as ZoneMetaSheet::submit does with zoneNameError.
 * Location names are compared through one shared helper, so moving and filtering agree on what
 * counts as the same name.
 */
#include "features/settings/tables/tables_settings_rules.h"

#include <algorithm>

namespace settings::tables {

namespace rule_sheet {

// Hour and minute are bounded separately, so a value past the day's end keeps its minutes: 1510
// gives hour 25, held to 23, and minute 10, hence 23:10. The test for 1440 has to come first,
// because the hour bound would turn it into 23:00.
QString hhmm(qint64 minutes) {
    if (minutes == 1440) return QStringLiteral("24:00");
    const qint64 hour = std::clamp<qint64>(minutes / 60, 0, 23);
    qint64 minute = minutes % 60;
    // The remainder keeps the sign of a negative value: -10 leaves -10, and adding 60 makes it 50.
    if (minute < 0) minute += 60;
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(std::clamp<qint64>(minute, 0, 59), 2, 10, QLatin1Char('0'));
}

QTime pickerTime(qint64 minutes) {
    // QTime ends at 23:59 and QTime(24, 0) would be invalid, so 1440 and above stop here.
    if (minutes >= 1440) return QTime(23, 59);
    if (minutes < 0) return QTime(0, 0);
    return QTime(int(minutes / 60), int(minutes % 60));
}

}  // namespace rule_sheet

// The length is taken after trimming, so a single letter between spaces still counts as one and is
// too short.
std::optional<QString> zoneNameError(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("Unesi naziv.");
    if (t.size() < 2) return QStringLiteral("Naziv je prekratak.");
    return std::nullopt;
}

namespace table_editor {

// Empty text, text with other characters such as 4.5, and numbers too large for 64 bits give the
// fallback. A signed number such as -3 parses, so callers must check the range themselves.
qint64 parseInt(const QString &text, qint64 fallback) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

std::optional<QString> validate(const QString &label, const QString &minGuests, const QString &maxGuests,
                                Language language) {
    const bool en = language == Language::En;
    if (label.trimmed().isEmpty()) {
        if (en) return QStringLiteral("Enter a table label or number, for example 1 or A1.");
        if (language == Language::Sr) return QStringLiteral("Unesi oznaku ili broj stola, na primer 1 ili A1.");
        return QStringLiteral("Unesi oznaku ili broj stola, npr. 1 ili A1.");
    }
    // The fallback -1 lets one test below zero catch both unreadable text and typed negatives. An
    // empty field is therefore rejected, while a typed 0 passes.
    const qint64 min = parseInt(minGuests, -1), max = parseInt(maxGuests, -1);
    if (min < 0)
        return en ? QStringLiteral("Minimum guests must be a number of 0 or more.")
                  : QString::fromUtf8("Min gostiju mora biti broj 0 ili veći.");
    if (max < 0)
        return en ? QStringLiteral("Maximum guests must be a number of 0 or more.")
                  : QString::fromUtf8("Max gostiju mora biti broj 0 ili veći.");
    // Equal bounds pass: 4 and 4 is accepted, 4 and 3 is not.
    if (max < min)
        return en ? QStringLiteral("Maximum guests cannot be less than minimum guests.")
                  : QString::fromUtf8("Max gostiju ne može biti manji od min gostiju.");
    return std::nullopt;
}

}  // namespace table_editor

namespace locations {

namespace {
bool same(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
}  // namespace

// Works on its own copy of the list. With Bar, Sala, Terasa and the focus "terasa " the result is
// Terasa, Bar, Sala; a focus that matches nothing leaves the order as it was.
QStringList focusFirst(QStringList names, const QString &focus) {
    if (focus.trimmed().isEmpty()) return names;
    for (int i = 0; i < names.size(); ++i) {
        if (!same(names[i], focus)) continue;
        if (i > 0) names.move(i, 0);
        break;
    }
    return names;
}

// Compares like focusFirst, so entries that differ from the deleted name only in case or outer
// spaces drop out too: Sala, "sala ", Bar without Sala leaves Bar.
QStringList deleteTargets(const QStringList &names, const QString &deleted) {
    QStringList out;
    for (const QString &n : names)
        if (!same(n, deleted)) out << n;
    return out;
}

}  // namespace locations

namespace floorplans_list {

QString defaultChip(const QString &floorplanName, Language language) {
    if (language == Language::Sr) return QStringLiteral("Podrazumevani: ") + floorplanName;
    if (language == Language::SrLatn) return QStringLiteral("Podrazumijevani: ") + floorplanName;
    return QStringLiteral("Default: ") + floorplanName;
}

std::optional<QString> rulesChip(int rules, Language language) {
    if (rules <= 0) return std::nullopt;
    if (language == Language::En) return QStringLiteral("Overrides: %1").arg(rules);
    if (language == Language::Sr || language == Language::SrLatn) return QStringLiteral("Pravila: %1").arg(rules);
    return QStringLiteral("Override: %1").arg(rules);
}

QString tablesChip(int tables, Language language) {
    return language == Language::En ? QStringLiteral("%1 tables").arg(tables)
                                    : QStringLiteral("%1 stolova").arg(tables);
}

// An unset id, an empty id and an id that is not in the list give the same empty name.
QString findFloorplanName(const QList<FloorplanMini> &floorplans, const std::optional<QString> &id) {
    if (!id || id->isEmpty()) return {};
    for (const FloorplanMini &f : floorplans)
        if (f.id == *id) return f.name;
    return {};
}

}  // namespace floorplans_list

QList<TablesHubEntry> tablesHubEntries() {
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    // The rows fill TablesHubEntry by position (id, icon, title, subtitle), so reordering that
    // struct's fields would silently swap these texts.
    return {
        {u("business_profile"), u("storefront"), u("Biznis profil"),
         u("Radno vrijeme, naziv, adresa, opis, social linkovi")},
        {u("closed_days"), u("event_busy"), u("Neradni dani"), u("Praznici i zatvaranja")},
        {u("rules"), u("rule_folder"), u("Pravila rezervacija"),
         u("Automatsko prihvatanje, minimalni razmak, otkazivanje")},
        {u("pictures"), u("photo_library"), u("Logo, slideshow i galerija"),
         u("Upload logo-a, slideshow slika i galerije sa kategorijama")},
        {u("menu"), u("restaurant_menu"), u("Meni"), u("Kategorije, artikli, cijene")},
        {u("tables"), u("table_restaurant"), u("Stolovi"), u("Definicije stolova (broj, kapacitet, zona, aktivan)")},
        {u("floorplans"), u("map"), u("Mapa stolova"), u("Floorplan, zone i raspored stolova")},
        {u("calendar_view"), u("view_timeline"), u("Pogled kalendara"), u("Podešavanje prikaza i ponašanja kalendara")},
    };
}

}  // namespace settings::tables
