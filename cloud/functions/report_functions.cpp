// The reports' server side: one read-only function that computes the asked sections of one
// business's period. Every call reads the documents afresh (a refresh must show new figures), so
// nothing is cached. The period's reservations come from one query on "startAt"; their local days
// and hours come from the zone's offsets, read once for the period.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/reports/report_input.h"
#include "cloud/rules/access_rules.h"
#include "cloud/store/document_blob.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_docs.h"
#include "shared/base/business_path.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"
#include "shared/reports/money_filter.h"
#include "shared/reports/report_limits.h"
#include "shared/reports/reservation_amount.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <limits>
#include <vector>

namespace cloud {

namespace {

// Turns one call into a report in three stages. parseRequest checks the arguments and yields a
// Request without touching the store, runReports settles what the caller's role may see, and the
// period is then read once into a ReportInput that the section builders share. Documents are read
// as the system caller, so the role check has to come before any period read. LocalFrame converts
// stored instants to local days for readReservation, and money is carried as whole cents until a
// section is built. The months section stands apart: buildMonths reads a period of its own for
// each month asked.
constexpr qint64 kMaxDays = reporting::kMaxReportDays;

// These keys are the wire names a caller sends, and they come back in the answer's "sections"
// list. The answer's own key can differ: "worker_overview" is returned under "workerOverview". A
// new key must be added to kKnown in parseRequest, or it is dropped silently, and to the chain in
// runReports, or nothing is built for it.
const QString kOverview = QStringLiteral("overview");
const QString kReservations = QStringLiteral("reservations");
const QString kMonths = QStringLiteral("months");
const QString kWorkerOverview = QStringLiteral("worker_overview");
const QString kDetails = QStringLiteral("reservation_details");
const QString kCancellations = QStringLiteral("cancellations");
const QString kFinance = QStringLiteral("finance");
const QString kEmployees = QStringLiteral("employees");
const QString kPayroll = QStringLiteral("payroll");
const QString kServices = QStringLiteral("services");
const QString kClients = QStringLiteral("clients");

docs::DocsError badField(const QString &name) {
    return docs::DocsError(QStringLiteral("invalid-argument"),
                           QStringLiteral("Neispravan zahtjev: polje \"%1\" nije ispravno.").arg(name));
}
docs::DocsError noReportAccess() {
    return docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup izvještajima."));
}

// A missing argument arrives as an invalid variant, whose type is not a string, so absent, numeric
// and blank values all end in the same refusal. The text returned is trimmed and never empty.
QString textArg(const QVariantMap &args, const QString &name) {
    const QVariant v = args.value(name);
    if (v.typeId() != QMetaType::QString) throw badField(name);
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) throw badField(name);
    return s;
}

// A real day written "yyyy-MM-dd" (2025-02-30 is none).
QDate dayArg(const QVariantMap &args, const QString &name) {
    const QString text = textArg(args, name);
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The round trip holds the text to the exact ten-character form, so a date has just one
    // accepted spelling.
    if (!d.isValid() || d.toString(QStringLiteral("yyyy-MM-dd")) != text) throw badField(name);
    return d;
}

// A list as decoded from the wire, or a list of texts from an in-process caller.
bool isList(const QVariant &v) { return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList; }

// As parseRequest returns it, start is not after end, the zone is valid and months holds no
// duplicates. sections can be empty even when the caller sent some, because unknown keys are left
// out. An empty moneyFilter means that each section falls back to its own default.
struct Request {
    base::BusinessPath business;
    QDate start;
    QDate end;
    QTimeZone zone;
    QStringList sections;  // known ones, each once, in the order asked
    QList<QDate> months;   // first days, ascending
    std::optional<reporting::MoneyFilter> moneyFilter;
};

// Checked before anything else is read: a months list is one query per month.
void refuseTooManyMonths(const QVariantMap &args) {
    // A value that is no list is passed over here; parseRequest refuses it later with the field's
    // name.
    const QVariant months = args.value(QStringLiteral("months"));
    if (!isList(months)) return;
    // The raw length is counted, before duplicates or malformed entries are looked at, so the
    // limit also bounds the parsing loop in parseRequest.
    const qsizetype asked =
        months.typeId() == QMetaType::QStringList ? months.toStringList().size() : months.toList().size();
    if (asked <= reporting::kMaxReportMonths) return;
    throw docs::DocsError(
        QStringLiteral("invalid-argument"),
        QStringLiteral("Neispravan zahtjev: izvještaj može obuhvatiti najviše %1 mjeseci (traženo %2).")
            .arg(reporting::kMaxReportMonths)
            .arg(asked));
}

Request parseRequest(const QVariantMap &args) {
    refuseTooManyMonths(args);
    Request r;
    const QString city = textArg(args, QStringLiteral("cityCollection"));
    if (!base::BusinessPath::isCityCollection(city) || !base::BusinessPath::isValidSegment(city))
        throw badField(QStringLiteral("cityCollection"));
    const QString businessId = textArg(args, QStringLiteral("businessId"));
    // The city has already passed its own checks, so a path that fails to form here is blamed on
    // businessId.
    r.business = base::BusinessPath::fromCityCollection(city, businessId);
    if (!base::BusinessPath::isValidSegment(businessId) || !r.business.isValid())
        throw badField(QStringLiteral("businessId"));
    r.start = dayArg(args, QStringLiteral("startDate"));
    r.end = dayArg(args, QStringLiteral("endDate"));
    // Equal dates are allowed and mean a period of one day, since both ends are inclusive.
    if (r.end < r.start) throw badField(QStringLiteral("endDate"));
    const QString tz = textArg(args, QStringLiteral("tz"));
    if (!QTimeZone::isTimeZoneIdAvailable(tz.toUtf8())) throw badField(QStringLiteral("tz"));
    r.zone = QTimeZone(tz.toUtf8());
    if (!r.zone.isValid()) throw badField(QStringLiteral("tz"));

    const QVariant sections = args.value(QStringLiteral("sections"));
    if (!isList(sections)) throw badField(QStringLiteral("sections"));
    static const QSet<QString> kKnown{kOverview, kReservations, kMonths,  kWorkerOverview, kDetails, kCancellations,
                                      kFinance,  kEmployees,    kPayroll, kServices,       kClients};
    QStringList asked;
    // An unknown key is ignored, not refused, and a repeated one is kept once in r.sections.
    // `asked` keeps everything as sent, because the length check below depends on the raw list.
    for (const QVariant &s : sections.toList()) {
        if (s.typeId() != QMetaType::QString) throw badField(QStringLiteral("sections"));
        const QString key = s.toString().trimmed();
        asked << key;
        if (kKnown.contains(key) && !r.sections.contains(key)) r.sections << key;
    }
    // The months section never uses start and end, so a request for it alone may carry a period of
    // any length. The match is on the raw list: ["months", "x"] leaves only months in r.sections,
    // yet still has its period checked.
    const bool monthsOnly = asked == QStringList{kMonths};
    // The 1 is added because the end day counts: from 1 to 31 January daysTo gives 30, but the
    // period has 31 days.
    if (!monthsOnly && r.start.daysTo(r.end) + 1 > kMaxDays) throw badField(QStringLiteral("endDate"));

    const QVariant months = args.value(QStringLiteral("months"));
    if (months.isValid() && !months.isNull()) {
        if (!isList(months)) throw badField(QStringLiteral("months"));
        // The pattern and the date check cover different faults: "2025-13" fits the pattern but is
        // no month. An entry that is not text becomes an empty string, which fails both.
        static const QRegularExpression kMonth(QStringLiteral("^\\d{4}-\\d{2}$"));
        for (const QVariant &m : months.toList()) {
            const QString text = m.typeId() == QMetaType::QString ? m.toString() : QString();
            const QDate first = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            if (!kMonth.match(text).hasMatch() || !first.isValid() || r.months.contains(first))
                throw badField(QStringLiteral("months"));
            r.months << first;
        }
        // The rows of buildMonths follow this order, so they come out oldest first however the
        // caller listed them.
        std::sort(r.months.begin(), r.months.end());
    }
    const QVariant filter = args.value(QStringLiteral("moneyFilter"));
    if (filter.isValid() && !filter.isNull()) {
        // A filter that is present but cannot be read is refused; falling back to the default
        // would return figures for a filter nobody asked for.
        r.moneyFilter = reporting::MoneyFilter::fromRequest(filter);
        if (!r.moneyFilter) throw badField(QStringLiteral("moneyFilter"));
    }
    return r;
}

// Local days and hours of instants in one zone over one period: the offsets are read once.
class LocalFrame {
public:
    // Both bounds are local midnights converted through the zone, not a count of 86400-second
    // days. On a day when the clocks go forward one hour, a one-day period is therefore 82800
    // seconds long.
    LocalFrame(const QTimeZone &zone, const QDate &start, const QDate &endExclusive) {
        m_fromUtc = QDateTime(start, QTime(0, 0), zone).toSecsSinceEpoch();
        m_toUtc = QDateTime(endExclusive, QTime(0, 0), zone).toSecsSinceEpoch();
        // The window for offsets reaches a day past the period on both sides, so a change close to
        // either bound is still among those read.
        const QDateTime from = QDateTime::fromSecsSinceEpoch(m_fromUtc - 86400, Qt::UTC);
        const QDateTime to = QDateTime::fromSecsSinceEpoch(m_toUtc + 86400, Qt::UTC);
        // This first entry covers every instant before the first change in the window. Its minimal
        // time also guarantees that local() finds an entry to step back to, so m_changes is never
        // empty when it is searched.
        m_changes.push_back({std::numeric_limits<qint64>::min(), zone.offsetFromUtc(from)});
        for (const QTimeZone::OffsetData &t : zone.transitions(from, to))
            m_changes.push_back({t.atUtc.toSecsSinceEpoch(), t.offsetFromUtc});
    }
    qint64 fromUtc() const { return m_fromUtc; }
    qint64 toUtc() const { return m_toUtc; }
    // Local seconds since the epoch's local midnight.
    qint64 local(qint64 utcSeconds) const {
        // Finds the first change later than the instant and steps back one, which gives the change
        // in force. With entries {min, 3600} and {T, 7200}, the instant T-1 gets 3600 and T itself
        // already gets 7200. The search relies on m_changes being in ascending time order.
        auto it = std::upper_bound(m_changes.begin(), m_changes.end(), utcSeconds,
                                   [](qint64 t, const Change &c) { return t < c.atUtc; });
        return utcSeconds + std::prev(it)->offset;
    }

private:
    // The offset is in seconds to add to UTC and holds from atUtc until the next entry.
    struct Change {
        qint64 atUtc;
        int offset;
    };
    // The period is half-open: m_fromUtc belongs to it, m_toUtc is the first instant after it.
    qint64 m_fromUtc = 0;
    qint64 m_toUtc = 0;
    std::vector<Change> m_changes;
};

QString text(const QVariantMap &m, const QString &key) { return base::textForm(m.value(key)).trimmed(); }

// Rounds down where C++ division rounds towards zero. For -1 and 86400 plain division gives 0, but
// the remainder is non-zero and the signs differ, so the result is -1, the day before the epoch.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The fields a report reads of a reservation, decoded from the stored bytes in one pass (a
// period holds thousands; their other fields, chat and slots among them, are never decoded).
enum ReservationField {
    // The values are positions in the list that reservationFields() returns, so both must change
    // together. kFirstTotal has to stay last: it marks where the total fields begin, and their
    // number is set by reservationTotalFields().
    kStatus,
    kStartAt,
    kEndAt,
    kCancelReason,
    kCancelledBy,
    kEmployeeId,
    kEmployeeName,
    kClientId,
    kClientName,
    kClientEmail,
    kServicesField,
    kFirstTotal,
};

const QList<QByteArray> &reservationFields() {
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n{"status",       "startAt",  "endAt",      "cancelReason", "cancelledBy", "employeeId",
                            "employeeName", "clientId", "clientName", "clientEmail",  "services"};
        // The totals are appended in the rule's own order, which decides the amount taken when a
        // reservation has several: firstPositiveAmount starts at kFirstTotal.
        for (const QString &total : reporting::reservationTotalFields()) n << total.toUtf8();
        return n;
    }();
    return names;
}

// What is read of each service: its texts, then its price fields in the amount rule's order.
enum ServiceField { kServiceId, kServiceName, kServiceCategoryId, kServiceCategoryName, kFirstServiceAmount };

const QList<QList<QByteArray>> &reservationFieldColumns() {
    static const QList<QList<QByteArray>> columns = [] {
        QList<QByteArray> service{"id", "name", "categoryId", "categoryName"};
        for (const QString &field : reporting::serviceAmountFields()) service << field.toUtf8();
        // The outer list is indexed by ReservationField and reaches just as far as kServicesField;
        // the entries before it stay empty because those fields have no columns. The inner list
        // must match the order of ServiceField, with the price fields from kFirstServiceAmount on.
        QList<QList<QByteArray>> c(kServicesField + 1);
        c[kServicesField] = service;
        return c;
    }();
    return columns;
}

QString textOf(const QVariant &v) { return base::textForm(v).trimmed(); }

// Gives no value for an entry that is not a reservation to report: a block, or one without a
// readable start, which could not be placed on any day. The caller skips these, so no section
// counts them.
std::optional<ReportReservation> readReservation(const StoredDocument &doc, const LocalFrame &frame) {
    const auto decoded = DocumentBlob::decodeFields(doc.blob, reservationFields(), reservationFieldColumns());
    // One record that cannot be decoded fails the whole report, so the figures never come out
    // lower without notice.
    if (!decoded) throw docs::DocsError(QStringLiteral("data-loss"), QStringLiteral("Oštećen zapis: ") + doc.path);
    const QVariantList &f = *decoded;
    const QString status = reportStatusKey(base::textForm(f[kStatus]));
    if (status == QLatin1String("blocked") || status == QLatin1String("block")) return std::nullopt;
    const auto start = docs::asTimestamp(f[kStartAt]);
    if (!start) return std::nullopt;
    ReportReservation r;
    // The id is the last segment of the document's path.
    r.id = doc.path.mid(doc.path.lastIndexOf(QLatin1Char('/')) + 1);
    const qint64 local = frame.local(start->seconds);
    // Splits local seconds into a day and a time within it. For 90061 the day is 1 and 3661
    // seconds remain, which gives 01:01. Rounding down keeps the remainder between 0 and 86399 for
    // times before 1970 as well: -1 becomes day -1 at 23:59.
    const qint64 dayNumber = floorDiv(local, 86400);
    r.day = QDate(1970, 1, 1).addDays(dayNumber);
    const qint64 secondOfDay = local - dayNumber * 86400;
    r.hour = int(secondOfDay / 3600);
    r.minute = int(secondOfDay % 3600 / 60);
    // Qt numbers Monday 1 to Sunday 7; this shifts the week to start on Sunday, so Sunday becomes
    // 1, Monday 2 and Saturday 7.
    r.dow = r.day.dayOfWeek() % 7 + 1;
    // Measured between the two instants, so a clock change during the reservation does not distort
    // it. Part minutes are dropped: 5430 seconds count as 90 minutes. An end that is missing or
    // not after the start leaves the field at its default.
    if (const auto end = docs::asTimestamp(f[kEndAt]); end && end->seconds > start->seconds)
        r.durationMin = (end->seconds - start->seconds) / 60;
    r.status = status;
    // The reason is read for cancelled reservations only, so one left over on a reservation with
    // another status has no effect.
    if (status == QLatin1String("cancelled")) {
        r.cancelReason = textOf(f[kCancelReason]);
        r.reasonKey = reportReasonKey(r.cancelReason, textOf(f[kCancelledBy]));
    }
    r.employeeId = textOf(f[kEmployeeId]);
    r.employeeName = textOf(f[kEmployeeName]);
    r.clientId = textOf(f[kClientId]);
    r.clientName = textOf(f[kClientName]);
    r.clientEmail = textOf(f[kClientEmail]);
    // One amount for every figure: the services carry their shares of the reservation's amount.
    QVariantList services;
    // Runs parallel to `services`: each service adds one entry, with or without an amount, so that
    // index i means the same service in both lists and in the shares worked out below.
    QList<std::optional<double>> serviceAmounts;
    if (f[kServicesField].typeId() == QMetaType::QVariantList) {
        services = f[kServicesField].toList();  // rows of the service columns, maps only
        serviceAmounts.reserve(services.size());
        for (const QVariant &s : services)
            serviceAmounts << reporting::firstPositiveAmount(s.toList(), kFirstServiceAmount);
    }
    // The reservation's own total and the services' amounts are settled together, so revenue by
    // service and revenue by reservation rest on the same sum.
    const reporting::ReservationCents money =
        reporting::reservationCents(reporting::firstPositiveAmount(f, kFirstTotal), serviceAmounts);
    r.cents = money.total;
    r.services.reserve(services.size());
    for (qsizetype i = 0; i < services.size(); ++i) {
        const QVariantList row = services[i].toList();
        ReportService service;
        service.id = textOf(row[kServiceId]);
        service.name = textOf(row[kServiceName]);
        service.categoryId = textOf(row[kServiceCategoryId]);
        service.categoryName = textOf(row[kServiceCategoryName]);
        service.cents = money.services.value(i);
        r.services << std::move(service);
    }
    return r;
}

// Reads the sales of one day's document. The day is the caller's, taken from the document's name,
// and not from a time in the entry.
QList<ReportSale> readSales(const QVariantMap &dayDoc, const QDate &day) {
    QList<ReportSale> out;
    const QVariantMap sales = base::asMap(dayDoc.value(QStringLiteral("sales"))).value_or(QVariantMap());
    for (auto it = sales.cbegin(); it != sales.cend(); ++it) {
        const auto entry = base::asMap(it.value());
        if (!entry || base::isFalse(entry->value(QStringLiteral("active")))) continue;
        ReportSale sale;
        sale.day = day;
        // The link to a reservation is kept only when the sale's type says so; for other sales an
        // id in the entry is ignored.
        if (text(*entry, QStringLiteral("saleType")) == QLatin1String("reservation"))
            sale.reservationId = text(*entry, QStringLiteral("reservationId"));
        const QVariantMap items = base::asMap(entry->value(QStringLiteral("items"))).value_or(QVariantMap());
        for (auto i = items.cbegin(); i != items.cend(); ++i) {
            const auto line = base::asMap(i.value());
            if (!line) continue;
            ReportSaleItem item;
            item.id = i.key();
            item.name = text(*line, QStringLiteral("n"));
            // A fractional quantity is cut to a whole number, and one that is missing or not a
            // number counts as 0.
            item.quantity = qint64(reporting::asDouble(line->value(QStringLiteral("q"))).value_or(0));
            // A line's "p" is its amount (pieces times the price of each sale), not a unit price.
            item.cents = reporting::toCents(reporting::asDouble(line->value(QStringLiteral("p"))).value_or(0));
            sale.items << item;
        }
        const auto total = reporting::asDouble(entry->value(QStringLiteral("totalPriceBam")));
        const auto quantity = reporting::asDouble(entry->value(QStringLiteral("totalQuantity")));
        // The sums of the lines stand in only when the entry has no total of its own.
        qint64 itemCents = 0, itemQuantity = 0;
        for (const ReportSaleItem &i : sale.items) {
            itemCents += i.cents;
            itemQuantity += i.quantity;
        }
        // A stored total wins even when it is 0 or differs from the lines. With lines of 10.00 and
        // 5.50 and a total of 14.00 the sale is worth 14.00; without that total it is worth 15.50.
        sale.cents = total ? reporting::toCents(*total) : itemCents;
        sale.quantity = quantity ? qint64(*quantity) : itemQuantity;
        out << sale;
    }
    return out;
}

// Each employee's pay percents: the payroll list's entry when it has one, else the older one in the
// employees list (the payroll settings read them the same way).
QHash<QString, ReportPayRates> readPayRates(DocumentStore &store, const base::BusinessPath &business) {
    // The order of the two paths is the rule: the payroll list is read second and overwrites what
    // the employees list gave. An entry there replaces both maps outright, so percents from the
    // two lists are never mixed for one employee.
    QHash<QString, ReportPayRates> out;
    const QString emps = QStringLiteral("emps");
    for (const QString &path :
         {base::BusinessDocs::employeesList(business), base::BusinessDocs::payrollList(business)}) {
        const auto doc = store.get(Caller::system(), path);
        if (!doc) continue;
        const QVariantMap entries = base::asMap(doc->fields.value(emps)).value_or(QVariantMap());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const auto entry = base::asMap(it.value());
            if (!entry) continue;
            const reporting::PayrollPercents percents = reporting::PayrollPercents::fromEntry(*entry);
            // The key is trimmed as employee ids are in readReservation, so that the two can
            // match.
            ReportPayRates &rates = out[it.key().trimmed()];
            rates.byCategory = percents.byCategory;
            rates.byService = percents.byService;
        }
    }
    return out;
}

// The business's switch that counts cancellations of reason "other" in the pay by default.
bool includesOthersInPayroll(DocumentStore &store, const base::BusinessPath &business) {
    // A missing business document counts as the switch being off.
    const auto doc = store.get(Caller::system(), business.path());
    return doc && base::CanonicalBusinessDoc::featureEnabled(doc->fields, QStringLiteral("io"),
                                                             base::business_features::includeOthersAliases());
}

// Both start and end are local days that belong to the period. Sales are read only on request,
// because they cost one store read per day.
ReportInput readPeriod(DocumentStore &store, const base::BusinessPath &business, const QTimeZone &zone,
                       const QDate &start, const QDate &end, bool withSales) {
    ReportInput input;
    input.start = start;
    input.end = end;
    // The frame wants the first day after the period, hence the added day.
    const LocalFrame frame(zone, start, end.addDays(1));
    docs::StructuredQuery q;
    q.parent = business.path();
    q.collectionId = QStringLiteral("reservations_slots");
    const QString startAt = QStringLiteral("startAt");
    // Start is included and the bound after the end is not, so a reservation at midnight between
    // two periods falls in the later one, and neighbouring months neither share nor lose any.
    q.filters << docs::FieldFilter{docs::FieldPath{startAt}, docs::FieldFilter::Op::GreaterThanOrEqual,
                                   QVariant::fromValue(docs::Timestamp(frame.fromUtc(), 0))}
              << docs::FieldFilter{docs::FieldPath{startAt}, docs::FieldFilter::Op::LessThan,
                                   QVariant::fromValue(docs::Timestamp(frame.toUtc(), 0))};
    // Asks for the stored bytes rather than decoded documents, which lets readReservation decode
    // only the fields it needs.
    const QList<StoredDocument> stored = store.queryStored(Caller::system(), q);
    input.reservations.reserve(stored.size());
    for (const StoredDocument &doc : stored) {
        if (auto r = readReservation(doc, frame)) input.reservations << std::move(*r);
    }
    if (withSales) {
        // A 31-day period makes 31 reads here; a day without a document simply adds no sales.
        for (QDate d = start; d <= end; d = d.addDays(1)) {
            const auto day = store.get(
                Caller::system(),
                business.documentPath(QStringLiteral("sales_history/") + d.toString(QStringLiteral("yyyy-MM-dd"))));
            if (day) input.sales << readSales(day->fields, d);
        }
    }
    return input;
}

// Uses only the business, the zone and the months of the request. The start and end dates and the
// money filter do not affect these rows.
QVariantMap buildMonths(DocumentStore &store, const Request &r) {
    QVariantList rows;
    for (const QDate &first : r.months) {
        // The last day comes from stepping to the next month and back one day, so 2024-02-01 gives
        // 2024-02-29.
        const ReportInput month = readPeriod(store, r.business, r.zone, first, first.addMonths(1).addDays(-1), false);
        // Only done reservations add to the money. The row's total is the number of all
        // reservations read, including statuses not counted here, so the four counts can add up to
        // less than it.
        qint64 done = 0, cancelled = 0, noShow = 0, denied = 0, cents = 0;
        for (const ReportReservation &x : month.reservations) {
            if (x.status == QLatin1String("done")) {
                ++done;
                cents += x.cents;
            } else if (x.status == QLatin1String("cancelled")) {
                ++cancelled;
            } else if (x.status == QLatin1String("no_show")) {
                ++noShow;
            } else if (x.status == QLatin1String("denied")) {
                ++denied;
            }
        }
        rows << QVariantMap{{QStringLiteral("ym"), first.toString(QStringLiteral("yyyy-MM"))},
                            {QStringLiteral("total"), QVariant::fromValue<qint64>(month.reservations.size())},
                            {QStringLiteral("done"), QVariant::fromValue(done)},
                            {QStringLiteral("cancelled"), QVariant::fromValue(cancelled)},
                            {QStringLiteral("no_show"), QVariant::fromValue(noShow)},
                            {QStringLiteral("denied"), QVariant::fromValue(denied)},
                            {QStringLiteral("revenueDone"), reportMoney(cents)}};
    }
    return {{QStringLiteral("months"), rows}};
}

QVariant runReports(const FunctionCall &call) {
    // Parsing comes first, so a malformed request is refused as such whether or not the caller has
    // access.
    const Request r = parseRequest(call.args());
    if (!call.context || !call.context->store)
        throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("Server nema pristup podacima."));
    DocumentStore &store = *call.context->store;
    const AccessRules::Reader read = [&store](const QString &path) { return store.get(Caller::system(), path); };
    const auto access = AccessRules::businessAccess(call.caller, r.business.path(), read);
    if (!access)
        throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup ovom salonu."));
    // The stored role is trimmed and lowercased before the comparison, so "Owner " counts as
    // owner.
    const QString role = access->role.trimmed().toLower();
    const bool full = role == QLatin1String("owner") || role == QLatin1String("manager");
    // Owners and managers may ask for every section. An employee_plus caller gets the worker
    // overview alone: adding "finance" to it refuses the whole call instead of dropping that
    // section. A list left empty after parsing also passes, and produces an answer without
    // figures.
    const bool workerOnly = r.sections == QStringList{kWorkerOverview} || r.sections.isEmpty();
    if (!full && !(role == QLatin1String("employee_plus") && workerOnly)) throw noReportAccess();
    QString employeeId;
    if (r.sections.contains(kWorkerOverview)) {
        // The employee is taken from the caller's access entry and never from the arguments, so
        // that a caller sees the overview of the employee their own account is linked to. An
        // account without such a link is refused before the period is read.
        employeeId = base::textForm(access->entry.value(QStringLiteral("employeeId"))).trimmed();
        if (employeeId.isEmpty())
            throw docs::DocsError(QStringLiteral("failed-precondition"),
                                  QStringLiteral("Nalog nije povezan s radnikom."));
    }

    QVariantMap out;
    QStringList built;
    // These two sets decide which extra data is read. A section whose builder starts to use sales
    // or pay rates must be added here, or it will find those lists empty.
    static const QSet<QString> kWithSales{kOverview, kWorkerOverview, kFinance};
    static const QSet<QString> kWithPay{kEmployees, kPayroll};
    bool needsPeriod = false, withSales = false, withPay = false;
    for (const QString &section : r.sections) {
        needsPeriod = needsPeriod || section != kMonths;
        withSales = withSales || kWithSales.contains(section);
        withPay = withPay || kWithPay.contains(section);
    }
    ReportInput input;
    // One read serves all the sections except months, so their figures come from the same
    // reservations. A request for months alone skips it.
    if (needsPeriod) input = readPeriod(store, r.business, r.zone, r.start, r.end, withSales);
    if (withPay) input.payRates = readPayRates(store, r.business);
    // Without a filter the overview counts done reservations only, and the pay and the details
    // follow the business's default (done, and cancellations of reason "other" where it says so).
    reporting::MoneyFilter doneOnly;
    doneOnly.done = true;
    // The business document is read only when a section will use the default, that is for payroll
    // or details without a filter from the caller.
    const bool needsDefault = !r.moneyFilter && (r.sections.contains(kPayroll) || r.sections.contains(kDetails));
    // A copy, so the reason added below widens the default for pay and details but leaves the
    // overview on done reservations only.
    reporting::MoneyFilter byDefault = doneOnly;
    if (needsDefault && includesOthersInPayroll(store, r.business))
        byDefault.cancelledReasons.insert(QStringLiteral("other"));
    for (const QString &section : r.sections) {
        if (section == kOverview) {
            out.insert(QStringLiteral("overview"), buildOverviewSection(input, r.moneyFilter.value_or(doneOnly)));
        } else if (section == kReservations) {
            out.insert(QStringLiteral("reservations"), buildReservationsSection(input));
        } else if (section == kWorkerOverview) {
            out.insert(QStringLiteral("workerOverview"), buildWorkerOverviewSection(input, employeeId));
        } else if (section == kMonths) {
            out.insert(QStringLiteral("months"), buildMonths(store, r));
        } else if (section == kDetails) {
            out.insert(QStringLiteral("reservationDetails"),
                       buildReservationDetailsSection(input, r.moneyFilter.value_or(byDefault)));
        } else if (section == kCancellations) {
            out.insert(QStringLiteral("cancellations"), buildCancellationsSection(input));
        } else if (section == kFinance) {
            out.insert(QStringLiteral("finance"), buildFinanceSection(input));
        } else if (section == kEmployees) {
            out.insert(QStringLiteral("employees"), buildEmployeesSection(input));
        } else if (section == kPayroll) {
            out.insert(QStringLiteral("payroll"), buildPayrollSection(input, r.moneyFilter.value_or(byDefault)));
        } else if (section == kServices) {
            out.insert(QStringLiteral("services"), buildServicesSection(input));
        } else if (section == kClients) {
            out.insert(QStringLiteral("clients"), buildClientsSection(input));
        } else {
            // Skipping here keeps a key that no branch handles out of `built`, so the answer never
            // lists a section it does not hold.
            continue;
        }
        built << section;
    }
    // Tells the caller which sections were built, in the order asked; the map itself does not keep
    // that order.
    out.insert(QStringLiteral("sections"), built);
    return out;
}

}  // namespace

// Signing in is all that is required at this level; the business and the role are checked in
// runReports. Because the function is registered as reading only, nothing it calls may write to
// the store.
void registerReportFunctions(FunctionRegistry &registry) {
    // A report reads a whole period: it runs beside the line of requests, so that no commit waits
    // for it, and its figures are those of the moment it reads.
    registry.add(QStringLiteral("reportsSlotsMegaCached"), runReports, FunctionAccess::SignedIn,
                 FunctionEffect::ReadsUnordered);
}

}  // namespace cloud
