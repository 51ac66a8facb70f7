/*
 * Turns a loosely typed history entry, held as a QVariantMap, into the lists, amounts, dates and
 * labels that views can show. Fields are looked up by key and passed through the base and core
 * readers; a value that is absent or of the wrong shape leads to a fallback, an empty result or
 * nullopt. The file-local helpers supply trimmed text, local time and chip colours to the
 * functions below them. Status words are matched in two separate chains, one for labels and one
 * for colours, so a new status has to be considered in both.
 */
#include "features/clients/client_history_reading.h"

#include "core/utils/value_coercion.h"
#include "platform/docs/model/value.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace clients {

namespace {

QString trimmedText(const QVariant &v) { return base::textForm(v).trimmed(); }

// Accepts only the document timestamp type and QDateTime. Text gives nullopt even when it reads
// like a date, and pageDate and tileTitle rely on that to reach their text branches.
std::optional<QDateTime> localTimeOf(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<docs::Timestamp>()) {
        const auto ts = v.value<docs::Timestamp>();
        // Nanoseconds are cut, not rounded, to whole milliseconds: 5 s and 1999999 ns become 5001
        // ms.
        return QDateTime::fromMSecsSinceEpoch(ts.seconds * 1000 + ts.nanoseconds / 1000000).toLocalTime();
    }
    if (v.metaType() == QMetaType::fromType<QDateTime>()) return v.toDateTime().toLocalTime();
    return std::nullopt;
}

// A status's chip: its colour at `fill` and `border` opacity behind the colour itself.
StatusColors chipOf(const QColor &c, double fill, double border) {
    return {platform::ThemeTokens::withAlpha(c, fill), platform::ThemeTokens::withAlpha(c, border), c};
}

}  // namespace

// Three sources are tried in turn and never merged: a later one is read only when the earlier ones
// gave no usable name. Names keep the order of first appearance, and repeats are dropped by exact,
// case-sensitive match.
QStringList ClientHistoryReading::services(const QVariantMap &entry) {
    QStringList out;
    const auto add = [&out](const QString &name) {
        if (!name.isEmpty() && !out.contains(name)) out.append(name);
    };
    if (const auto names = base::asList(entry.value(QStringLiteral("serviceNames")))) {
        for (const QVariant &v : *names) add(trimmedText(v));
    }
    if (out.isEmpty()) {
        if (const auto list = base::asList(entry.value(QStringLiteral("services")))) {
            for (const QVariant &v : *list) {
                const auto m = base::asMap(v);
                // An element may be a map carrying a name or the bare name itself; both shapes are
                // accepted in the same list.
                add(m ? trimmedText(m->value(QStringLiteral("name"))) : trimmedText(v));
            }
        }
    }
    if (out.isEmpty()) {
        if (const auto ids = base::asList(entry.value(QStringLiteral("serviceIds")))) {
            for (const QVariant &v : *ids) add(trimmedText(v));
        }
    }
    return out;
}

// Elements of the wrong shape are skipped one by one, so a bad group or field does not cost the
// entry its remaining groups.
QList<InventoryGroup> ClientHistoryReading::inventory(const QVariantMap &entry) {
    QList<InventoryGroup> groups;
    const auto list = base::asList(entry.value(QStringLiteral("inventory")));
    if (!list) return groups;
    for (const QVariant &g : *list) {
        const auto gm = base::asMap(g);
        if (!gm) continue;
        const auto fields = base::asList(gm->value(QStringLiteral("fields")));
        if (!fields) continue;
        InventoryGroup group;
        group.serviceName = trimmedText(gm->value(QStringLiteral("serviceName")));
        for (const QVariant &f : *fields) {
            const auto fm = base::asMap(f);
            if (!fm) continue;
            InventoryValue value;
            value.label = trimmedText(fm->value(QStringLiteral("label")));
            value.type = trimmedText(fm->value(QStringLiteral("type"))).toLower();
            const QString option = trimmedText(fm->value(QStringLiteral("selectedOptionLabel")));
            // A selected option wins over typed text; textValue is read only when the option label
            // is blank.
            value.value = option.isEmpty() ? trimmedText(fm->value(QStringLiteral("textValue"))) : option;
            // A pair needs both a label and a value to be kept; the type may stay empty.
            if (value.label.isEmpty() || value.value.isEmpty()) continue;
            group.values.append(value);
        }
        // This test comes before the default name is filled in, so a group without values is
        // dropped whether or not it has a name.
        if (group.values.isEmpty()) continue;
        if (group.serviceName.isEmpty()) group.serviceName = QStringLiteral("Usluga");
        groups.append(group);
    }
    return groups;
}

// Gives nullopt unless at least one line has a quantity of 1 or more, so a returned summary always
// has lines.
std::optional<SaleSummary> ClientHistoryReading::saleSummary(const QVariantMap &entry) {
    const auto sale = base::asMap(entry.value(QStringLiteral("sale")));
    if (!sale) return std::nullopt;
    const auto items = base::asMap(sale->value(QStringLiteral("i")));
    if (!items) return std::nullopt;
    SaleSummary summary;
    double sum = 0;
    qint64 quantity = 0;
    for (auto it = items->cbegin(); it != items->cend(); ++it) {
        const auto line = base::asMap(it.value());
        if (!line) continue;
        SaleLine l;
        l.quantity = core::firestoreInt(line->value(QStringLiteral("q"))).value_or(0);
        // An unreadable quantity counts as 0. Leaving here keeps the line out of the list and out
        // of both fallback sums.
        if (l.quantity < 1) continue;
        l.amount = core::firestoreDouble(line->value(QStringLiteral("p"))).value_or(0);
        l.name = trimmedText(line->value(QStringLiteral("n")));
        if (l.name.isEmpty()) l.name = QStringLiteral("Artikal ") + it.key();
        // The amount is added once, without multiplying by the quantity: a line with p 10 and q 3
        // adds 10 to the sum and 3 to the pieces.
        sum += l.amount;
        quantity += l.quantity;
        summary.lines.append(l);
    }
    if (summary.lines.isEmpty()) return std::nullopt;
    // Sorted by name for display; lines with equal names keep the map's order.
    std::stable_sort(summary.lines.begin(), summary.lines.end(),
                     [](const SaleLine &a, const SaleLine &b) { return a.name < b.name; });
    // Stored totals take precedence over the computed ones, even when they differ. Lines of 10 and
    // 5 give 15 only if tp can't be read; with tp 12 the total is 12.
    summary.total = core::firestoreDouble(sale->value(QStringLiteral("tp"))).value_or(sum);
    summary.totalQuantity = core::firestoreInt(sale->value(QStringLiteral("tq"))).value_or(quantity);
    return summary;
}

// Always yields an amount with two decimals: 12.5 becomes "12.50 BAM", while an absent value or
// text that can't be parsed becomes "0.00 BAM".
QString ClientHistoryReading::moneyText(const QVariant &value) {
    double amount = 0;
    if (base::isNumber(value)) amount = value.toDouble();
    else if (!base::isNone(value)) amount = base::parseDecimalText(base::textForm(value).trimmed()).value_or(0);
    if (!std::isfinite(amount)) amount = 0;
    return QString::number(amount, 'f', 2) + QStringLiteral(" BAM");
}

// Unlike moneyText, this adds no currency and hands text back as it was stored, without parsing
// it.
QString ClientHistoryReading::serviceAmountText(const QVariant &value) {
    if (base::isNone(value)) return QStringLiteral("0");
    if (base::isNumber(value)) {
        if (value.metaType() != QMetaType::fromType<double>()) return QString::number(value.toLongLong());
        const double d = value.toDouble();
        // Whole amounts lose their decimals: 40.0 gives "40" and 40.5 gives "40.50". The 9e15
        // bound stays below 2^53, where a double still holds every integer exactly, and keeps the
        // cast to qint64 in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9e15) return QString::number(qint64(d));
        return QString::number(d, 'f', 2);
    }
    return base::textForm(value);
}

QVariant ClientHistoryReading::servicesAmount(const QVariantMap &entry) {
    const QVariant price = entry.value(QStringLiteral("totalPrice"));
    return base::isNone(price) ? entry.value(QStringLiteral("servicesTotal")) : price;
}

// Falls back to totalPrice alone; servicesTotal is not consulted here, as it is in servicesAmount.
QVariant ClientHistoryReading::combinedAmount(const QVariantMap &entry) {
    const QVariant combined = entry.value(QStringLiteral("totalSpentCombined"));
    return base::isNone(combined) ? entry.value(QStringLiteral("totalPrice")) : combined;
}

QString ClientHistoryReading::pageDate(const QVariant &dateYmd) {
    if (base::isNone(dateYmd)) return QString();
    if (const auto local = localTimeOf(dateYmd)) {
        const QDate d = local->date();
        // Day, month and two-digit year are zero-padded, so 7 March 2005 gives "07.03.05".
        return QStringLiteral("%1.%2.%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.year() % 100, 2, 10, QLatin1Char('0'));
    }
    const QString text = base::textForm(dateYmd);
    if (!base::isText(dateYmd)) return text;
    const QStringList parts = text.split(QLatin1Char('-'));
    // Text that doesn't split into exactly three parts is shown unchanged. Otherwise the parts are
    // reordered without checking or padding: "2024-03-07" gives "07.03.24" and "2024-3-7" gives
    // "7.3.24".
    if (parts.size() != 3) return text;
    QString year = parts.at(0);
    if (year.size() >= 2) year = year.right(2);
    return parts.at(2) + QLatin1Char('.') + parts.at(1) + QLatin1Char('.') + year;
}

// Matching ignores case and surrounding spaces. nullopt leaves the wording of an unlisted status
// to the caller, and the page and the tile choose differently.
std::optional<QString> ClientHistoryReading::knownStatusLabel(const QString &status,
                                                              const l10n::AppLocalizations &l10n) {
    const QString s = status.trimmed().toLower();
    if (s == QLatin1String("done") || s == QLatin1String("completed") || s == QLatin1String("finished"))
        return l10n.text(QString::fromUtf8("Završena"), QStringLiteral("Completed"));
    if (s == QLatin1String("confirmed")) return l10n.text(QString::fromUtf8("Potvrđena"), QStringLiteral("Confirmed"));
    if (s == QLatin1String("pending")) return l10n.text(QString::fromUtf8("Na čekanju"), QStringLiteral("Pending"));
    if (s == QLatin1String("cancelled") || s == QLatin1String("canceled"))
        return l10n.text(QStringLiteral("Otkazana"), QStringLiteral("Cancelled"));
    if (s == QLatin1String("no_show") || s == QLatin1String("noshow"))
        return l10n.text(QString::fromUtf8("Nije došao"), QStringLiteral("No-show"));
    if (s == QLatin1String("reserved")) return l10n.text(QStringLiteral("Rezervisano"), QStringLiteral("Reserved"));
    if (s == QLatin1String("in_progress")) return l10n.text(QStringLiteral("U toku"), QStringLiteral("In progress"));
    return std::nullopt;
}

QString ClientHistoryReading::pageStatusLabel(const QString &status, const l10n::AppLocalizations &l10n) {
    if (const auto known = knownStatusLabel(status, l10n)) return *known;
    if (status.trimmed().isEmpty()) return l10n.text(QStringLiteral("Nepoznato"), QStringLiteral("Unknown"));
    // An unlisted status appears as stored, with its original case and spacing.
    return status;
}

// A blank status stays blank here, where the page would say it is unknown.
QString ClientHistoryReading::tileStatusLabel(const QString &status, const l10n::AppLocalizations &l10n) {
    return knownStatusLabel(status, l10n).value_or(status);
}

StatusColors ClientHistoryReading::statusColors(const QString &status) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const QString s = status.trimmed().toLower();
    if (s == QLatin1String("done") || s == QLatin1String("completed") || s == QLatin1String("finished"))
        return chipOf(t.success, 0.14, 0.24);
    if (s == QLatin1String("confirmed") || s == QLatin1String("reserved")) return chipOf(t.primary, 0.14, 0.24);
    if (s == QLatin1String("pending")) return chipOf(t.mutedText, 0.14, 0.22);
    if (s == QLatin1String("cancelled") || s == QLatin1String("canceled") || s == QLatin1String("no_show") ||
        s == QLatin1String("noshow"))
        return chipOf(t.statusNoShow, 0.12, 0.2);
    // Reached by unlisted and blank statuses, and also by "in_progress", which has a label but no
    // colour branch of its own. The tint is fainter than that of confirmed.
    return chipOf(t.primary, 0.1, 0.18);
}

QString ClientHistoryReading::timeOf(const QVariant &value) {
    const auto local = localTimeOf(value);
    return local ? local->toString(QStringLiteral("HH:mm")) : QString();
}

// With both ends known the result is like "09:00 — 09:30"; with one, that time stands alone
// without a dash; with neither, it is empty.
QString ClientHistoryReading::timeRange(const QVariantMap &entry) {
    const QString start = timeOf(entry.value(QStringLiteral("startAt")));
    const QString end = timeOf(entry.value(QStringLiteral("endAt")));
    if (!start.isEmpty() && !end.isEmpty()) return start + QString::fromUtf8(" — ") + end;
    return start.isEmpty() ? end : start;
}

QString ClientHistoryReading::tileTitle(const QVariantMap &entry) {
    const QVariant date = entry.value(QStringLiteral("dateYmd"));
    const QString day = base::isNone(date) ? QString() : base::textForm(date);
    QString time = timeOf(entry.value(QStringLiteral("startAt")));
    // startHm is read only when startAt yields no time, and its text is used as stored.
    if (time.isEmpty()) {
        const QVariant hm = entry.value(QStringLiteral("startHm"));
        if (!base::isNone(hm)) time = base::textForm(hm);
    }
    return time.isEmpty() ? day : day + QString::fromUtf8(" • ") + time;
}

// Joins the status label and the employee name, as in "Completed • Name"; without a name the
// separator is left out too.
QString ClientHistoryReading::tileStatusLine(const QVariantMap &entry, const l10n::AppLocalizations &l10n) {
    const QVariant status = entry.value(QStringLiteral("status"));
    QString line = tileStatusLabel(base::isNone(status) ? QString() : base::textForm(status), l10n);
    const QVariant employee = entry.value(QStringLiteral("employeeName"));
    const QString name = base::isNone(employee) ? QString() : base::textForm(employee);
    if (!name.isEmpty()) line += QString::fromUtf8(" • ") + name;
    return line;
}

}  // namespace clients
