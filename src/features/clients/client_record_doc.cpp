/*
 * Turns the raw maps of the client book's stored documents into typed values, without touching the
 * store. The small readers at the top give a default for a value of the wrong type, so one bad
 * field does not spoil the rest of a record. ClientRecordDoc::fromMap builds on them: it reads the
 * plain fields, collects and sorts the history, and then derives the employee and service names
 * from the sorted entries. The remaining functions work out keys, flags and shown texts from their
 * arguments, and share no changing state.
 */
#include "features/clients/client_record_doc.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace clients {

namespace {

// A number or a boolean counts as text too and is spelled out. Null, a map or a list gives no
// value, which lets fromMap tell a missing name from one stored as an empty text.
std::optional<QString> textOf(const QVariant &v) {
    if (base::isText(v)) return v.toString();
    if (base::isNumber(v) || base::isBool(v)) return base::textForm(v);
    return std::nullopt;
}

// Does not parse text: an amount stored as a text reads as 0 here, while countValue does accept
// integers spelled as text.
double numberOf(const QVariant &v) { return base::isNumber(v) ? v.toDouble() : 0.0; }

QVariantMap mapOf(const QVariant &v) { return base::asMap(v).value_or(QVariantMap()); }

}  // namespace

QStringList ClientTag::all() { return {kStandard, kVip, kRisk, kBlocked}; }

// The result is one of the four constants whatever was stored, so other code can compare tags with
// ==. For example " Risky " is trimmed and lower-cased to "risky" and gives "risk"; a null becomes
// an empty text and gives "standard".
QString ClientTag::normalize(const QVariant &stored) {
    const QString t = textOf(stored).value_or(QString()).trimmed().toLower();
    if (t == kVip) return kVip;
    if (t == kBlocked) return kBlocked;
    if (t == kRisk || t == QLatin1String("risky")) return kRisk;
    return kStandard;
}

// Expects a normalized tag, since the comparison is exact: "VIP" in capitals would miss kVip and
// get the standard label.
QString ClientTag::label(const QString &tag, const l10n::AppLocalizations &l10n) {
    if (tag == kVip) return QStringLiteral("VIP");
    if (tag == kRisk) return l10n.text(QString::fromUtf8("Rizičan"), QStringLiteral("Risky"));
    if (tag == kBlocked) return l10n.text(QStringLiteral("Blokiran"), QStringLiteral("Blocked"));
    return l10n.text(QStringLiteral("Standardni"), QStringLiteral("Standard"));
}

ClientRecordDoc ClientRecordDoc::fromMap(const QVariantMap &data) {
    ClientRecordDoc r;
    r.name = textOf(data.value(QStringLiteral("name")));
    r.email = textOf(data.value(QStringLiteral("email"))).value_or(QString());
    // The older-style fallback is asked for only when "phone" gives nothing; whichever is found
    // then goes through the same text reading and trimming.
    const QVariant phone = base::firstNonNull(data, {"phone", "clientPhone"});
    r.phone = textOf(phone).value_or(QString()).trimmed();
    r.tag = ClientTag::normalize(data.value(QStringLiteral("tag")));
    r.loyaltyFraction = numberOf(data.value(QStringLiteral("loyaltyPercentage")));
    r.loyaltyTotal = numberOf(data.value(QStringLiteral("loyaltyTotal")));
    r.totalSpent = numberOf(data.value(QStringLiteral("totalSpent")));
    r.totalSpentServices = numberOf(data.value(QStringLiteral("totalSpentServices")));
    r.totalSpentSales = numberOf(data.value(QStringLiteral("totalSpentSales")));

    const QVariantMap counts = mapOf(data.value(QStringLiteral("counts")));
    // A missing or unreadable counter adds 0, so the sums below need no checks of their own.
    const auto count = [&counts](const char *key) { return countValue(counts.value(QString::fromLatin1(key))); };
    r.counts.total = count("total");
    r.counts.done = count("done");
    r.counts.denied = count("denied");
    r.counts.noShow = count("no_show");
    r.counts.cancelled = count("cancel_client") + count("cancel_owner") + count("cancel_unknown");

    if (const auto list = base::asList(data.value(QStringLiteral("history")))) {
        for (const QVariant &v : *list) {
            if (const auto m = base::asMap(v)) r.history.append(*m);
        }
    }
    // Sorting has to come before the loop below. QMap::insert replaces an earlier value, so
    // walking from newest to oldest leaves the oldest name: "Ana" in a 2024 entry and "Ana K." in
    // a 2023 entry of the same employee end as "Ana K.".
    sortHistory(r.history);
    for (const QVariantMap &e : r.history) {
        const QString id = base::textForm(e.value(QStringLiteral("employeeId")));
        const QString name = base::textForm(e.value(QStringLiteral("employeeName")));
        // Both parts are required, so an entry without a name cannot wipe out a name found in
        // another entry.
        if (!id.isEmpty() && !name.isEmpty()) r.employeeNames.insert(id, name);
        if (const auto services = base::asList(e.value(QStringLiteral("services")))) {
            for (const QVariant &s : *services) {
                const auto sm = base::asMap(s);
                if (!sm) continue;
                const QString sid = base::textForm(sm->value(QStringLiteral("id")));
                const QString sname = base::textForm(sm->value(QStringLiteral("name")));
                if (!sid.isEmpty() && !sname.isEmpty()) r.serviceNames.insert(sid, sname);
            }
        }
    }
    r.employeesCount = mapOf(data.value(QStringLiteral("employeesCount")));
    r.servicesCount = mapOf(data.value(QStringLiteral("servicesCount")));
    // The order is the precedence. A field that is blank after trimming does not stop the search,
    // so a blank "clientUid" lets "uid" be used.
    for (const char *key : {"clientUid", "uid", "userId"}) {
        const QString v = base::textForm(data.value(QString::fromLatin1(key))).trimmed();
        if (!v.isEmpty()) {
            r.storedAccountId = v;
            break;
        }
    }
    r.isManualClient = base::isTrue(data.value(QStringLiteral("isManualClient")));
    return r;
}

QString ClientRecordDoc::noNameText(const l10n::AppLocalizations &l10n) {
    return l10n.text(QStringLiteral("(bez imena)"), QStringLiteral("(no name)"));
}

QString ClientRecordDoc::shownName(const l10n::AppLocalizations &l10n) const { return name ? *name : noNameText(l10n); }

// 0.15 gives 15, while 1.3 is cut to 100 and -0.2 to 0. The stored fraction itself stays as it was
// read.
double ClientRecordDoc::loyaltyPercent() const { return std::clamp(loyaltyFraction * 100.0, 0.0, 100.0); }

// The stored id is checked first, so it counts even for a manual client. Without one, the client
// id serves only if it holds neither "@" nor "__at__": "abc123" is returned, "ana__at__mail,com"
// gives an empty text.
QString ClientRecordDoc::accountId(const QString &clientId) const {
    if (!storedAccountId.isEmpty()) return storedAccountId;
    if (isManualClient) return QString();
    const QString id = clientId.trimmed();
    if (id.contains(QLatin1Char('@')) || id.contains(QLatin1String("__at__"))) return QString();
    return id;
}

// 3.9 counts as 3 and the text "12" as 12. A value that cannot be turned into a whole number gives
// 0 instead of an error.
qint64 ClientRecordDoc::countValue(const QVariant &v) {
    if (base::isNumber(v)) return base::truncatedNumber(v).value_or(0);
    if (base::isText(v)) return base::parseIntegerText(v.toString()).value_or(0);
    return 0;
}

// The result 0 doubles as "no start time", and sortHistory relies on that to switch to the day.
qint64 ClientRecordDoc::startMillis(const QVariantMap &entry) {
    const QVariant v = entry.value(QStringLiteral("startAt"));
    // The exact type is compared as well, because canConvert alone also accepts types that merely
    // have a conversion to a time stamp.
    if (v.canConvert<docs::Timestamp>() && v.metaType() == QMetaType::fromType<docs::Timestamp>()) {
        const auto ts = v.value<docs::Timestamp>();
        // Nanoseconds are cut to whole milliseconds: 1700000000 s and 250999999 ns give
        // 1700000000250.
        return ts.seconds * 1000 + ts.nanoseconds / 1000000;
    }
    if (v.metaType() == QMetaType::fromType<QDateTime>()) return v.toDateTime().toMSecsSinceEpoch();
    // Only integer types are taken as milliseconds; a floating-point "startAt" falls through to 0.
    if (v.metaType() == QMetaType::fromType<qint64>() || v.metaType() == QMetaType::fromType<int>() ||
        v.metaType() == QMetaType::fromType<qlonglong>())
        return v.toLongLong();
    return 0;
}

// Entries without a start time come after those with a positive one. Among themselves they are
// compared by the text of "dateYmd", so "2024-03-05" precedes "2024-02-28". Full ties answer
// false, as a sort's comparison must, and the stable sort keeps their stored order.
void ClientRecordDoc::sortHistory(QList<QVariantMap> &history) {
    std::stable_sort(history.begin(), history.end(), [](const QVariantMap &a, const QVariantMap &b) {
        const qint64 ma = startMillis(a);
        const qint64 mb = startMillis(b);
        if (ma != mb) return ma > mb;
        if (ma == 0) {
            return base::textForm(a.value(QStringLiteral("dateYmd"))) >
                   base::textForm(b.value(QStringLiteral("dateYmd")));
        }
        return false;
    });
}

QString ClientRecordDoc::prettySlug(const QString &id) {
    QString t = id;
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    t = t.trimmed();
    // An id made only of hyphens and blanks has no words to show, so "--" comes back unchanged.
    if (t.isEmpty()) return id;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = t.split(blanks, Qt::SkipEmptyParts);
    // SkipEmptyParts leaves no empty word, which is what makes reading the first character valid.
    // The other letters keep their case: "hair-CUT" becomes "Hair CUT".
    for (QString &w : words) w[0] = w.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

QString blockedUserKey(const QString &email) {
    QString key = email.trimmed().toLower();
    key.replace(QLatin1Char('.'), QLatin1Char(','));
    return key;
}

// One true value is enough. A top-level false does not settle the matter: the search goes on to
// "features", which may be a map of flags or a list of names.
bool businessConsultationEnabled(const QVariantMap &data) {
    static const char *kNames[] = {"consultations", "consultationsEnabled", "consultations_enabled"};
    for (const char *n : kNames) {
        if (base::isTrue(data.value(QString::fromLatin1(n)))) return true;
    }
    const QVariant features = data.value(QStringLiteral("features"));
    if (const auto m = base::asMap(features)) {
        for (const char *n : kNames) {
            if (base::isTrue(m->value(QString::fromLatin1(n)))) return true;
        }
        return false;
    }
    if (const auto list = base::asList(features)) {
        for (const QVariant &v : *list) {
            // List entries are lower-cased before comparing, which is why "consultationsEnabled"
            // is matched by its all-lower-case spelling here, unlike the exact map keys above.
            const QString t = base::textForm(v).trimmed().toLower();
            if (t == QLatin1String("consultations") || t == QLatin1String("consultationsenabled") ||
                t == QLatin1String("consultations_enabled"))
                return true;
        }
    }
    return false;
}

// For id "u1" and flag "c" the three places are the map "clients" holding "u1" holding "c", a
// top-level field literally named "clients.u1" holding "c", and a top-level field named
// "clients.u1.c". A true in one outweighs a false in another, so an exemption ends only when none
// of them holds true.
ClientExemptions WhitelistedClientsDoc::exemptionsOf(const QVariantMap &data, const QString &clientId) {
    ClientExemptions out;
    const QVariantMap nested = mapOf(data.value(QStringLiteral("clients")));
    const QVariantMap nestedEntry = mapOf(nested.value(clientId));
    const QVariantMap perClient = mapOf(data.value(QStringLiteral("clients.") + clientId));
    const auto exempt = [&](const QString &flag) {
        return base::isTrue(nestedEntry.value(flag)) || base::isTrue(perClient.value(flag)) ||
               base::isTrue(data.value(QStringLiteral("clients.") + clientId + QLatin1Char('.') + flag));
    };
    out.consultation = exempt(kConsultation);
    out.healthCard = exempt(kHealthCard);
    return out;
}

ClientHealthCardDoc ClientHealthCardDoc::fromMap(const QVariantMap &data) {
    ClientHealthCardDoc card;
    card.status = base::textForm(data.value(QStringLiteral("status")));
    const QVariant title = data.value(QStringLiteral("title"));
    // The default replaces only a missing or null title; a title stored as an empty text stays
    // empty.
    card.title = base::isNone(title) ? QStringLiteral("Zdravstveni karton") : base::textForm(title);
    if (const auto list = base::asList(data.value(QStringLiteral("answers")))) {
        for (const QVariant &v : *list) {
            const auto m = base::asMap(v);
            // An answer that is not a map is skipped and the rest keep their stored order.
            if (!m) continue;
            card.answers.append({base::textForm(m->value(QStringLiteral("question"))),
                                 base::textForm(m->value(QStringLiteral("answerText")))});
        }
    }
    return card;
}

}  // namespace clients
