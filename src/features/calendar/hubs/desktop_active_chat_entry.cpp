/*
 * Turns live reservation documents into the rows of the chats hub and the consultations hub. A
 * document passes through a filter that either drops it or builds its row, and the list functions
 * then collect the rows and sort them. The "consultation" flag splits the hubs: a document with a
 * true flag can only become a consultation row, any other only a chat row. Stored values are read
 * by their exact variant type, so a field of an unexpected type counts as absent. Nothing here
 * keeps state, and the current time comes in as an argument.
 */
#include "features/calendar/hubs/desktop_active_chat_entry.h"

#include "features/calendar/common/reservation_block.h"
#include "shared/base/business_docs.h"

#include <algorithm>

namespace calendar::detail {

namespace {

// Only a stored boolean counts. A missing field, the number 1 or the text "true" is neither true
// nor false here, so each caller decides what absence means by choosing isTrue or isFalse.
bool isTrue(const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); }
bool isFalse(const QVariant &v) { return v.typeId() == QMetaType::Bool && !v.toBool(); }

// Checks the stored type and not whether the value converts, because QVariant would also turn a
// text or a double into an integer.
bool isInteger(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// The first of `keys` that holds a non-blank text, trimmed; empty when none does.
QString firstText(const QVariantMap &data, std::initializer_list<const char *> keys) {
    // The order of the keys is their priority. A number under a key is skipped like a missing
    // value, not turned into text.
    for (const char *key : keys) {
        const QVariant v = data.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString) continue;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty()) return text;
    }
    return {};
}

// Same priority rule as firstText: a key whose value is not readable as a time falls through to
// the next one.
std::optional<QDateTime> firstTime(const QVariantMap &data, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        if (auto t = readDateTime(data.value(QLatin1String(key)))) return t;
    }
    return std::nullopt;
}

// The name wins over the e-mail, and the fixed word is used when both are missing or blank, so a
// row's title is never empty.
QString clientTitle(const QVariantMap &data) {
    const QString name = firstText(data, {"clientName", "clientEmail"});
    return name.isEmpty() ? QStringLiteral("Klijent") : name;
}

QString pathOf(const base::BusinessPath &business, const QString &docId) {
    return base::BusinessDocs::reservation(business, docId);
}

const QString kBullet = QString::fromUtf8(" \u2022 ");

}  // namespace

std::optional<QDateTime> readDateTime(const QVariant &value) {
    // Integers are taken here, before toDate sees the value; 0 is therefore the epoch itself and
    // not a missing time.
    if (isInteger(value)) return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
    return toDate(value);
}

int ownerUnreadCount(const QVariantMap &data) {
    // A missing "chat_unread", or one that is not a map, counts as nothing unread.
    const QVariant unread = data.value(QStringLiteral("chat_unread"));
    if (unread.typeId() != QMetaType::QVariantMap) return 0;
    const QVariant owner = unread.toMap().value(QStringLiteral("owner"));
    if (isInteger(owner)) return int(owner.toLongLong());
    // The cast cuts the fraction off, so 3.9 gives 3.
    if (owner.typeId() == QMetaType::Double || owner.typeId() == QMetaType::Float) return int(owner.toDouble());
    if (owner.typeId() == QMetaType::QString) {
        // The whole trimmed text must be an integer: " 4 " gives 4, while "4.5" and "four" fail
        // the conversion and give 0.
        bool ok = false;
        const qlonglong n = owner.toString().trimmed().toLongLong(&ok);
        return ok ? int(n) : 0;
    }
    return 0;
}

// Case and surrounding blanks are ignored. A status that is in neither this pair nor the completed
// one keeps a document out of the consultations hub.
bool isActiveConsultationStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("consultation_pending") || s == QLatin1String("consultation_active");
}

bool isCompletedConsultationStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("consultation_done") || s == QLatin1String("consultation_cancelled");
}

void sortChatRows(QList<DesktopActiveChatEntry> &rows) {
    // Compares the counts themselves, not just whether something is unread: a row with 5 unread
    // from last week comes before one with 1 unread from a minute ago. Time decides only between
    // equal counts. The stable sort keeps full ties from swapping places between two rebuilds.
    std::stable_sort(rows.begin(), rows.end(), [](const DesktopActiveChatEntry &a, const DesktopActiveChatEntry &b) {
        if (a.unread != b.unread) return a.unread > b.unread;
        return a.lastActivityAt > b.lastActivityAt;
    });
}

// Runs the cheap exclusions first and builds the row last. For a document that passes the other
// checks, exactly one value of `archived` yields a row, so a chat is never in both lists or in
// neither.
std::optional<DesktopActiveChatEntry> chatEntryOf(const GlobalReservationDoc &doc, const base::BusinessPath &business,
                                                  bool archived, const QDateTime &now) {
    const QString status = doc.status.trimmed().toLower();
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed")) return std::nullopt;
    const QVariantMap &data = doc.data;
    if (isTrue(data.value(QStringLiteral("consultation")))) return std::nullopt;
    // Only an explicit false switches the chat off; a reservation without the field still
    // qualifies.
    if (isFalse(data.value(QStringLiteral("chat")))) return std::nullopt;
    const QVariant messages = data.value(QStringLiteral("chat_messages"));
    if (messages.typeId() != QMetaType::QVariantMap || messages.toMap().isEmpty()) return std::nullopt;
    const int unread = ownerUnreadCount(data);
    // A message the owner has not read brings an archived chat back among the active ones.
    const QVariant state = data.value(QStringLiteral("chat_state"));
    const bool ownerArchived =
        state.typeId() == QMetaType::QVariantMap && isTrue(state.toMap().value(QStringLiteral("ownerArchived")));
    // With ownerArchived set and 2 unread, the left side is false, so the row appears for archived
    // = false and is dropped for true. Once unread is 0 the left side turns true and the two
    // results swap.
    if ((ownerArchived && unread == 0) != archived) return std::nullopt;

    // The subtitle shows the appointment's start. The stored time stamps are used only when there
    // is no start, and `now` only when none of them can be read.
    const QDateTime shown =
        doc.startAt ? *doc.startAt : firstTime(data, {"chat_updatedAt", "updatedAt", "createdAt"}).value_or(now);
    const QString employee = firstText(data, {"employeeName", "employeeId"});
    QString subtitle = shown.toString(QStringLiteral("dd.MM.yyyy")) + kBullet + shown.toString(QStringLiteral("HH:mm"));
    if (!employee.isEmpty()) subtitle += kBullet + employee;
    // The values follow the field order of DesktopActiveChatEntry. Activity is the chat's own time
    // stamp; without one the row sorts by the time in its subtitle, which may be an appointment
    // still to come.
    return DesktopActiveChatEntry{doc.id,
                                  pathOf(business, doc.id),
                                  clientTitle(data),
                                  subtitle,
                                  unread,
                                  readDateTime(data.value(QStringLiteral("chat_updatedAt"))).value_or(shown),
                                  data};
}

QList<DesktopActiveChatEntry> chatEntries(const QList<GlobalReservationDoc> &docs, const base::BusinessPath &business,
                                          bool archived, const QDateTime &now) {
    QList<DesktopActiveChatEntry> rows;
    for (const GlobalReservationDoc &doc : docs) {
        if (auto row = chatEntryOf(doc, business, archived, now)) rows.append(std::move(*row));
    }
    // Sorting comes after filtering, so the documents' order matters only for rows that tie.
    sortChatRows(rows);
    return rows;
}

// Needs the flag to be explicitly true, the opposite of the test in chatEntryOf. The status then
// decides whether the row is open, finished today or dropped.
std::optional<DesktopActiveChatEntry> consultationEntryOf(const GlobalReservationDoc &doc,
                                                          const base::BusinessPath &business, const QDateTime &now) {
    const QVariantMap &data = doc.data;
    if (!isTrue(data.value(QStringLiteral("consultation")))) return std::nullopt;
    QString status = firstText(data, {"consultationStatus", "status"});
    // With no readable time stamp this becomes `now`, so a finished consultation without times
    // counts as changed today and stays listed.
    const QDateTime last = firstTime(data, {"updatedAt", "chat_updatedAt", "createdAt"}).value_or(now);
    const bool open = isActiveConsultationStatus(status);
    // A finished consultation stays for the rest of the day it last changed on.
    if (!open && !(isCompletedConsultationStatus(status) && last.date() == now.date())) return std::nullopt;

    // Default label, replaced only when the first service is a map with a non-blank name. Further
    // services are not shown.
    QString service = QStringLiteral("Konsultacije");
    const QVariantList services = data.value(QStringLiteral("services")).toList();
    // The checks run left to right, so first() is reached only on a list that has an element.
    if (data.value(QStringLiteral("services")).typeId() == QMetaType::QVariantList && !services.isEmpty() &&
        services.first().typeId() == QMetaType::QVariantMap) {
        const QString name = firstText(services.first().toMap(), {"name"});
        if (!name.isEmpty()) service = name;
    }
    // An open on-demand consultation without a service name reads "Konsultacije • Upit • Aktivno";
    // the middle part is left out when the flag is not true.
    QStringList parts{service};
    if (isTrue(data.value(QStringLiteral("serviceOnDemand")))) parts << QStringLiteral("Upit");
    parts << (open ? QStringLiteral("Aktivno") : QStringLiteral("Zavrseno"));
    return DesktopActiveChatEntry{
        doc.id, pathOf(business, doc.id), clientTitle(data), parts.join(kBullet), ownerUnreadCount(data), last, data};
}

QList<DesktopActiveChatEntry> consultationEntriesFromGlobal(const QList<GlobalReservationDoc> &docs,
                                                            const base::BusinessPath &business, const QDateTime &now) {
    QList<DesktopActiveChatEntry> rows;
    for (const GlobalReservationDoc &doc : docs) {
        if (auto row = consultationEntryOf(doc, business, now)) rows.append(std::move(*row));
    }
    sortChatRows(rows);
    return rows;
}

// The entry has no status field, so the status is read again from the document data the row
// carries. The order of `entries` is kept.
QList<DesktopActiveChatEntry> activeConsultationEntries(const QList<DesktopActiveChatEntry> &entries) {
    QList<DesktopActiveChatEntry> out;
    for (const DesktopActiveChatEntry &e : entries) {
        if (isActiveConsultationStatus(firstText(e.data, {"status", "consultationStatus"}))) out.append(e);
    }
    return out;
}

// Unread counts of 3, 0 and 1 give 2.
int unreadChatCount(const QList<DesktopActiveChatEntry> &entries) {
    return int(
        std::count_if(entries.cbegin(), entries.cend(), [](const DesktopActiveChatEntry &e) { return e.unread > 0; }));
}

// Only the language counts, not the region or script, so every Serbian locale gets the same
// Latin-script texts.
ChatHubTexts chatHubTexts(const QLocale &locale) {
    const QString code = QLocale::languageToCode(locale.language()).toLower();
    if (code == QLatin1String("sr") || code == QLatin1String("bs") || code == QLatin1String("hr")) {
        // The strings fill ChatHubTexts by position. All fields are QString, so two swapped lines
        // would still compile and show the wrong text; a new field needs its string at the same
        // place in both lists.
        return {QStringLiteral("Aktivni chatovi"),
                QStringLiteral("Aktivni"),
                QStringLiteral("Arhivirani"),
                QStringLiteral("Trenutno nema aktivnih chatova."),
                QStringLiteral("Nema arhiviranih chatova."),
                QStringLiteral("Arhiviraj chat"),
                QStringLiteral("Vrati chat"),
                QStringLiteral("Chat je arhiviran."),
                QString::fromUtf8("Chat je vraćen."),
                QString::fromUtf8("Poništi"),
                QString::fromUtf8("Chat nije promijenjen. Moguće je da je stigla nova poruka.")};
    }
    return {QStringLiteral("Active chats"),
            QStringLiteral("Active"),
            QStringLiteral("Archived"),
            QStringLiteral("There are no active chats right now."),
            QStringLiteral("There are no archived chats."),
            QStringLiteral("Archive chat"),
            QStringLiteral("Restore chat"),
            QStringLiteral("Chat archived."),
            QStringLiteral("Chat restored."),
            QStringLiteral("Undo"),
            QStringLiteral("Chat was not changed. A new message may have arrived.")};
}

}  // namespace calendar::detail
