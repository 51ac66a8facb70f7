/*
 * Makes the panel's decisions as functions without widgets or stored state, so each result depends
 * only on the arguments. For the list, the query and each client line go through the same
 * normalization before they are compared. For the details, deriveDetailsView boils the raw
 * document and the switches down to one set of flags, and actionButtons turns these, with the
 * current time and day, into the ordered buttons. segmentMoveBlock builds the block that stands
 * for a single segment of a reservation.
 */
#include "features/calendar/day/calendar_side_panel_rules.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "l10n/app_localizations.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

namespace calendar::detail {

namespace {

bool isTrueAt(const QVariantMap &m, const char *key) { return base::isTrue(m.value(QLatin1String(key))); }

}  // namespace

// Lowercases first, so the switch needs only the small letters: "  Đorđe Šarić " becomes "dorde
// saric". Each replacement is one character for one, which allows changing the string in place.
// Spaces inside the text stay.
QString normalizeClientSearch(const QString &text) {
    QString out = text.toLower().trimmed();
    for (QChar &c : out) {
        switch (c.unicode()) {
        case 0x010D:  // č
        case 0x0107:  // ć
            c = QLatin1Char('c');
            break;
        case 0x017E:  // ž
            c = QLatin1Char('z');
            break;
        case 0x0161:  // š
            c = QLatin1Char('s');
            break;
        case 0x0111:  // đ
            c = QLatin1Char('d');
            break;
        default: break;
        }
    }
    return out;
}

// Day and month have two digits and a dot follows the year, so the fifth of March starts with
// "05.03.". An invalid date gives an empty string.
QString formatReservationCardDate(const QDateTime &dateTime) {
    return dateTime.date().toString(QStringLiteral("dd.MM.yyyy."));
}

// A blank search returns the full list. Otherwise the order is kept and a match may lie anywhere
// in the client line, so "ric" finds "Marić".
QList<ReservationBlock> filterByClientSearch(const QList<ReservationBlock> &blocks, const QString &searchText) {
    const QString q = normalizeClientSearch(searchText);
    if (q.isEmpty()) return blocks;
    QList<ReservationBlock> out;
    for (const ReservationBlock &b : blocks)
        if (normalizeClientSearch(b.clientLine).contains(q)) out.append(b);
    return out;
}

// Case and outer spaces don't matter for the comparison. An unknown status comes back exactly as
// it was passed in, so the user still sees something.
QString statusLabel(const l10n::AppLocalizations &l10n, const QString &status) {
    const QString s = status.trimmed().toLower();
    if (s == QLatin1String("pending")) return l10n.text(QString::fromUtf8("Na čekanju"), QStringLiteral("Pending"));
    if (s == QLatin1String("approval_pending")) return QString::fromUtf8("Čeka odobrenje");
    if (s == QLatin1String("confirmed")) return l10n.text(QString::fromUtf8("Potvrđena"), QStringLiteral("Confirmed"));
    if (s == QLatin1String("done")) return l10n.text(QString::fromUtf8("Završena"), QStringLiteral("Completed"));
    if (s == QLatin1String("no_show")) return l10n.text(QString::fromUtf8("Nije došao"), QStringLiteral("No-show"));
    if (s == QLatin1String("denied")) return l10n.text(QStringLiteral("Odbijena"), QStringLiteral("Denied"));
    if (s == QLatin1String("cancelled")) return l10n.text(QStringLiteral("Otkazana"), QStringLiteral("Cancelled"));
    if (s == QLatin1String("blocked")) return l10n.text(QStringLiteral("Blokirana"), QStringLiteral("Blocked"));
    return status;
}

// Adds up the amounts, given as numbers or as text: 20 and "15.5" give "Podjela rada · 35.50 KM".
// Entries that aren't maps, or whose amount can't be read, add nothing.
QString workAllocationLabel(const QVariantMap &raw) {
    const QString base = QStringLiteral("Podjela rada");
    const auto list = base::asList(raw.value(QStringLiteral("workAllocations")));
    if (!list || list->isEmpty()) return base;
    double sum = 0;
    for (const QVariant &e : *list) {
        const auto m = base::asMap(e);
        if (!m) continue;
        const QVariant amount = m->value(QStringLiteral("amount"));
        if (base::isNumber(amount)) {
            sum += amount.toDouble();
            continue;
        }
        // A decimal point only: "25,5" is no amount.
        bool ok = false;
        // A missing amount becomes an empty string, which fails to parse and is skipped.
        const double parsed = (base::isNone(amount) ? QString() : base::textForm(amount)).trimmed().toDouble(&ok);
        if (ok) sum += parsed;
    }
    // Written as a negation so that NaN, for which every comparison is false, also falls back to
    // the bare label, like zero and negative sums.
    if (!(sum > 0)) return base;
    return base + QString::fromUtf8(" · ") + QString::number(sum, 'f', 2) + QStringLiteral(" KM");
}

// Reads the document once so that the view and actionButtons work from the same answers. Later
// fields build on earlier ones, so the order of the assignments matters.
DetailsViewDerived deriveDetailsView(const DesktopReservationDetails &details, const DetailsViewSwitches &switches,
                                     const base::BusinessPath &business) {
    const QVariantMap &raw = details.raw;
    DetailsViewDerived d;
    d.status = details.status().trimmed().toLower();
    d.plan = parseReservationSegmentPlan(raw);
    d.segmentSwitch = switches.segmentedServices;
    // The wider of two tests: either spelling of the flag or a non-empty plan is enough, and it
    // rules out work allocation below. segmentedDoc is a separate answer from
    // reservationIsSegmented, and actionButtons uses that one to choose between editing services
    // and editing segments.
    d.isSegmented = isTrueAt(raw, "segmentedservices") || isTrueAt(raw, "segmentedServices") || !d.plan.isEmpty();
    d.segmentedDoc = reservationIsSegmented(raw);
    const auto employeeIds = base::asList(raw.value(QStringLiteral("employeeIds")));
    // A missing employeeIds list counts like a list with one employee; two or more ids switch the
    // work allocation off.
    d.workAllocationAllowed = switches.workAllocation && !isTrueAt(raw, "dualEmployee") &&
                              (!employeeIds || employeeIds->size() <= 1) && !d.isSegmented;
    d.chatShown = d.active() && isTrueAt(raw, "chat");
    bool inventoryService = false;
    for (const QVariantMap &s : details.rawServices())
        if (isTrueAt(s, "inventory")) inventoryService = true;
    // Needs a service marked for inventory as well as one of the two switches; neither alone is
    // enough.
    d.detailsAllowed = inventoryService && (switches.inventory || switches.inventoryFeature);
    d.saleAllowed = switches.magacin && d.active();
    d.summary = parseReservationSaleSummary(raw.value(QStringLiteral("sale")));
    d.hasSale = d.summary.has_value();
    d.reservationPath = base::BusinessDocs::reservation(business, details.block.docId);
    return d;
}

// The order of the appends is the order of the result. Only pending and confirmed reservations get
// past the status buttons to the tail; done and blocked ones return early, and an unknown status
// gives an empty list.
QList<DetailsActionButton> actionButtons(const l10n::AppLocalizations &l10n, const DesktopReservationDetails &details,
                                         const DetailsViewDerived &derived, const QDateTime &now, const QDate &today) {
    using Kind = DetailsActionButton::Kind;
    const QString &s = derived.status;
    // The starting minute itself counts as started: for a 10:00 start, Finish and No-show are
    // disabled at 9:59 and enabled at 10:00.
    const bool started = !(now < details.block.start);
    QList<DetailsActionButton> out;
    // For most of these buttons the key is the status to change to; "__delete_block__" is a
    // command instead.
    auto status = [&](const QString &label, const QString &key) {
        DetailsActionButton b;
        b.label = label;
        b.key = key;
        b.enabled = started || (key != QLatin1String("done") && key != QLatin1String("no_show"));
        out.append(b);
    };
    if (s == QLatin1String("pending")) {
        status(l10n.text(QStringLiteral("Prihvati"), QStringLiteral("Accept")), QStringLiteral("confirmed"));
        status(l10n.text(QStringLiteral("Odbij"), QStringLiteral("Deny")), QStringLiteral("denied"));
    } else if (s == QLatin1String("confirmed")) {
        status(l10n.text(QString::fromUtf8("Završi"), QStringLiteral("Finish")), QStringLiteral("done"));
        status(QStringLiteral("No-show"), QStringLiteral("no_show"));
        status(l10n.text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel")), QStringLiteral("cancelled"));
    } else if (s == QLatin1String("done")) {
        const QVariant ymdValue = details.raw.value(QStringLiteral("dateYmd"));
        const QString stored = base::isNone(ymdValue) ? QString() : base::textForm(ymdValue).trimmed();
        // A finished reservation can be reopened only on its own day, compared as text with the
        // stored dateYmd. A missing value is compared as an empty string.
        if (stored == ymd(today)) status(QStringLiteral("Ponovo otvori"), QStringLiteral("confirmed"));
        return out;
    } else if (s == QLatin1String("blocked") || s == QLatin1String("block")) {
        status(l10n.text(QStringLiteral("Ukloni blok"), QStringLiteral("Remove block")),
               QStringLiteral("__delete_block__"));
        return out;
    } else {
        return out;
    }
    // The tail of an active reservation: the sale opens a group, the edits another.
    bool group = true;
    // The flag marks the next button as the start of a group and is used up by it. With a sale,
    // the sale and the button after it both start groups; without one, only the first edit does.
    auto tail = [&](Kind kind, const QString &label) {
        DetailsActionButton b;
        b.kind = kind;
        b.label = label;
        b.groupStart = group;
        group = false;
        out.append(b);
    };
    if (derived.saleAllowed) {
        tail(Kind::sale, derived.hasSale ? QStringLiteral("Dodaj prodaju") : QStringLiteral("Prodaja"));
        group = true;
    }
    if (derived.workAllocationAllowed) tail(Kind::workAllocation, workAllocationLabel(details.raw));
    // Editing services and editing segments exclude each other through segmentedDoc. A segmented
    // document whose plan is empty, or whose switch is off, gets neither, while moving is offered
    // in every case.
    if (!derived.segmentedDoc) tail(Kind::editServices, QStringLiteral("Uredi usluge"));
    if (derived.segmentSwitch && derived.segmentedDoc && !derived.plan.isEmpty())
        tail(Kind::segmentPlan, QStringLiteral("Uredi / premjesti segmente"));
    tail(Kind::move, QStringLiteral("Premjesti"));
    if (derived.detailsAllowed) tail(Kind::addDetails, QStringLiteral("Dodaj detalje"));
    return out;
}

// Gives an id only if it can stand as one segment of a document path; a missing or unsuitable id
// means there is no client page to open.
std::optional<QString> clientPageId(const DesktopReservationDetails &details) {
    const std::optional<QString> id = details.clientId();
    if (!id || !base::BusinessPath::isValidSegment(*id)) return std::nullopt;
    return id;
}

// Identity and client line come from the selected block, time and employee from the segment, and
// status and notes from the whole reservation.
ReservationBlock segmentMoveBlock(const DesktopReservationDetails &details, const ReservationSegmentViewItem &segment) {
    const ReservationBlock &selected = details.block;
    const QStringList services = details.services();
    ReservationBlock b;
    b.reservationId = selected.reservationId;
    b.docId = selected.docId;
    b.start = segment.start;
    b.end = segment.end;
    b.employeeId = segment.employeeId;
    b.employeeName = segment.employeeName;
    b.employeeColor = kDefaultEmployeeColor;
    b.status = details.status();
    b.ownerUnreadCount = 0;
    b.clientLine = selected.clientLine;
    // A segment without a service name falls back to all services. servicesCount counts the whole
    // reservation either way: with three services and a named segment, there is one name but a
    // count of 3.
    b.serviceNames = segment.serviceName.isEmpty() ? services : QStringList{segment.serviceName};
    b.servicesCount = services.size();
    b.notes = details.notes();
    // An empty name leaves the field at its default, so the block doesn't carry a blank segment
    // name.
    if (!segment.segmentName.isEmpty()) b.segmentName = segment.segmentName;
    b.isSegment = true;
    return b;
}

}  // namespace calendar::detail
