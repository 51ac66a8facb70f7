/*
 * Carries out the owner's actions on a consultation or a service on demand as direct document
 * reads and writes. The constructor derives the business and reservation from the path once, and
 * the methods build on that identity: without it no health card is read, no exemption is written
 * and no picture is deleted. Finishing a consultation runs through the exemption, which looks up
 * the health card, before the status is written. Finishing a service on demand reads the
 * reservation, picks the pictures that belong to it, removes the document and then the pictures.
 */
#include "features/calendar/chat/owner_chat_consultation.h"

#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_chat_ids.h"

#include <QtCore/QUrl>

#include <vector>

namespace calendar {

namespace {

// Both parameters are taken by value so that the coroutine's own frame keeps them alive while it
// is suspended.
QCoro::Task<void> deleteQuietly(core::R2MediaService media, QString url) {
    try {
        co_await media.deleteByPublicUrl(url);
    } catch (...) {
        // A picture that stays behind costs storage only; the inquiry is gone either way.
    }
}

}  // namespace

// The identity is parsed from m_path, not from the parameter, which has been moved from by then.
// This relies on m_path being declared before m_identity.
OwnerChatConsultation::OwnerChatConsultation(docs::Firestore &firestore, core::R2MediaService media,
                                             QString reservationPath, QString mediaBaseUrl)
    : m_firestore(firestore),
      m_media(std::move(media)),
      m_path(std::move(reservationPath)),
      m_mediaBase(std::move(mediaBaseUrl)),
      m_identity(OwnerChatMessages::parseReservationIdentity(m_path)) {}

QString OwnerChatConsultation::clientDocId(const QVariantMap &data) {
    // Only the first field that is present counts: an e-mail address in "clientUid" gives "" even
    // when "clientId" holds a usable id.
    const QVariant v = base::firstNonNull(data, {"clientUid", "userId", "clientId"});
    if (base::isNone(v)) return {};
    const QString id = base::textForm(v).trimmed();
    // An e-mail address is no client document id; anything with a "/" or ".." would name
    // another document.
    if (id.contains(QLatin1Char('@')) || !base::BusinessPath::isValidSegment(id)) return {};
    return id;
}

QCoro::Task<std::optional<QVariantMap>> OwnerChatConsultation::loadClientHealthCard(QVariantMap data) const {
    const QString clientId = clientDocId(data);
    // An empty id must not reach the path builder, so both checks come before any read.
    if (!m_identity || clientId.isEmpty()) co_return std::nullopt;
    const docs::DocumentReference ref = m_firestore.doc(base::BusinessDocs::healthCard(m_identity->business, clientId));
    const docs::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists()) co_return std::nullopt;
    const QVariantMap card = snap.data();
    // The type is compared as well as the text, so a missing status or one of another type counts
    // as no active card.
    const QVariant status = card.value(QStringLiteral("status"));
    if (status.typeId() != QMetaType::QString || status.toString() != QLatin1String("active")) co_return std::nullopt;
    co_return std::optional<QVariantMap>(card);
}

QCoro::Task<void> OwnerChatConsultation::finalizeConsultationWhitelist(QVariantMap data) const {
    const QString clientId = clientDocId(data);
    if (!m_identity || clientId.isEmpty()) co_return;
    // A failed read throws here, before anything is written, so an unknown card is never recorded
    // as "hc" false. For client "abc" without an active card the field is "clients.abc" with "c"
    // true and "hc" false.
    const std::optional<QVariantMap> card = co_await loadClientHealthCard(data);
    // One field whose name holds the dot: the exemptions are keyed "clients.<id>" as written.
    const QVariantMap fields{{QStringLiteral("clients.") + clientId,
                              QVariantMap{{QStringLiteral("c"), true}, {QStringLiteral("hc"), card.has_value()}}}};
    // The document holds one field for each client, so the write merges to leave the other
    // clients' exemptions in place.
    const docs::DocumentReference ref = m_firestore.doc(base::BusinessDocs::whitelistedClients(m_identity->business));
    co_await ref.set(fields, docs::SetOptions{true});
}

QCoro::Task<void> OwnerChatConsultation::setConsultationStatus(QString status, QVariantMap data) const {
    // Without a usable client id the exemption step returns quietly and the status is still
    // written. Any other status goes straight to the update.
    if (status == kDone) co_await finalizeConsultationWhitelist(data);
    const QVariantMap fields{{QStringLiteral("status"), status},
                             {QStringLiteral("consultationStatus"), status},
                             {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    const docs::DocumentReference ref = m_firestore.doc(m_path);
    // An update, never a merging set: a reservation deleted meanwhile stays deleted instead of
    // coming back as a stub holding only these fields.
    co_await ref.update(fields);
}

QStringList OwnerChatConsultation::deletableImageUrls(const QVariantMap &reservation, const QString &mediaBaseUrl,
                                                      const ChatReservationIdentity &identity) {
    QStringList out;
    // Trailing slashes are dropped and exactly one is put back, so the prefix ends at a whole path
    // piece. An empty base returns no addresses, since a prefix of "/" would say nothing about the
    // host.
    QString base = mediaBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (base.isEmpty()) return out;
    const QString prefix = base + QLatin1Char('/');
    const QStringList folders{
        booking::ReservationChatPath::imageFolderOf(identity.business, identity.reservationId),
        // Pictures stored before keys named the whole business.
        identity.business.businessId() + QStringLiteral("/chat/") + identity.reservationId + QLatin1Char('/')};
    const std::optional<QVariantMap> messages = base::asMap(reservation.value(QStringLiteral("chat_messages")));
    if (!messages) return out;
    for (const QVariant &value : *messages) {
        const std::optional<QVariantMap> entry = base::asMap(value);
        if (!entry) continue;
        const QVariant raw = entry->value(QStringLiteral("imageUrl"));
        const QString url = base::isNone(raw) ? QString() : base::textForm(raw).trimmed();
        if (url.isEmpty() || out.contains(url) || !url.startsWith(prefix)) continue;
        // The rest of the address is used as the storage key, so one with a query or a fragment is
        // skipped: those parts are not part of a key.
        const QUrl parsed(url);
        if (!parsed.isValid() || parsed.hasQuery() || parsed.hasFragment()) continue;
        // The checks run on the decoded key: "a%2Fb" becomes "a/b" and is tested as two segments.
        const QString key = QUrl::fromPercentEncoding(url.mid(prefix.size()).toUtf8());
        bool safe = true;
        for (const QString &segment : key.split(QLatin1Char('/')))
            if (!booking::ReservationChatPath::isSafeSegment(segment)) safe = false;
        if (!safe) continue;
        bool inFolder = false;
        // The older folder ends in a slash, so a key of reservation "r12" does not match the
        // folder of "r1".
        for (const QString &folder : folders)
            if (key.startsWith(folder)) inFolder = true;
        if (inFolder) out.append(url);
    }
    return out;
}

QCoro::Task<bool> OwnerChatConsultation::finishServiceOnDemand() const {
    const docs::DocumentReference ref = m_firestore.doc(m_path);
    // Reads from the server and not from a local copy, because the check and the picture list
    // below decide what is deleted for good.
    const docs::DocumentSnapshot snap = co_await ref.get(docs::Source::Server);
    if (!snap.exists()) co_return false;
    const QVariantMap data = snap.data();
    const QVariant onDemand = data.value(QStringLiteral("serviceOnDemand"));
    if (onDemand.typeId() != QMetaType::Bool || !onDemand.toBool())
        throw base::AppError::stateError(QStringLiteral("Rezervacija nije usluga na upit."));
    // The addresses are known only from the reservation's data, so they are collected before the
    // document goes. If the removal throws, no picture has been touched.
    const QStringList urls = m_identity ? deletableImageUrls(data, m_mediaBase, *m_identity) : QStringList();
    co_await ref.remove();
    // Started together, awaited together.
    std::vector<QCoro::Task<void>> deletions;
    deletions.reserve(size_t(urls.size()));
    for (const QString &url : urls) deletions.push_back(deleteQuietly(m_media, url));
    for (auto &deletion : deletions) co_await std::move(deletion);
    co_return true;
}

}  // namespace calendar
