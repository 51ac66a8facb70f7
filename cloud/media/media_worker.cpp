/*
 * Serves the pictures of businesses and controls who may store or delete them. A signed-in caller
 * asks for a presigned address, which fixes key, content type and expiry; the upload then needs
 * only that signature, checked once from the head and again with the body. Presign and the
 * deletions run on m_work because their access checks may wait, while uploads and downloads are
 * handled directly by their routes. Uploads and removals share the MediaFiles folder lock, and the
 * access rules are callbacks that refuse everybody until they are set.
 */
#include "cloud/media/media_worker.h"

#include "cloud/auth/signing_secret.h"
#include "cloud/http/cloud_server.h"
#include "cloud/media/image_signature.h"
#include "cloud/media/media_files.h"
#include "cloud/media/media_key.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

#include <stdexcept>

namespace cloud {

namespace {

HttpResponse text(int status, const QString &message) { return HttpResponse::text(message, status); }

QString member(const QJsonObject &body, const char *name) { return body.value(QLatin1String(name)).toString(); }

// Joins the time in milliseconds with 32 random bits as eight padded hex digits, so 255 is written
// "000000ff". Two photos made in the same millisecond still get different names, barring an equal
// random number.
QString uniquePhotoName() {
    return QStringLiteral("%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// How many following names a presign of a taken business media name tries.
constexpr int kMaxRenames = 1000;
const QString kNameTaken = QStringLiteral("Slika s tim imenom već postoji. Pokušajte ponovo.");
const QString kSignInNeeded = QStringLiteral("Za rad sa slikama morate biti prijavljeni.");
const QString kSignInLapsed = QStringLiteral("Prijava je istekla ili nije važeća. Prijavite se ponovo.");
const QString kStoreAway =
    QStringLiteral("Server trenutno ne može provjeriti prijavu. Pokušajte ponovo za koji trenutak.");

}  // namespace

MediaWorker::MediaWorker(CloudContext &cloud)
    : m_cloud(cloud),
      m_mediaDir(cloud.options().mediaDir.isEmpty() ? MediaFiles::folderOf(cloud.options().dataDir)
                                                    : cloud.options().mediaDir) {
    QString error;
    if (!cloud.options().signingKeyFile.isEmpty()) {
        // Every server of one database signs and checks upload addresses alike.
        if (const auto secret = SigningSecret::read(cloud.options().signingKeyFile, &error))
            m_signer = UploadSigner(SigningSecret::derive(*secret, "zentavo uploads"));
    } else {
        m_signer = UploadSigner::open(cloud.options().dataDir, &error);
    }
    // Thrown before any route is registered, so the router never holds a handler without a signer.
    if (!m_signer)
        throw std::runtime_error((QLatin1String("Cannot open the media signing key: ") + error).toStdString());

    // The worker's requests need a signed-in caller: one without (or with a refused token) is
    // answered before its body is read. A token whose account is still to be read, and the
    // access rules (which read the store), are decided on a worker: they may wait on the
    // database, the server's thread never does.
    auto signedIn = [this](const HttpRequest &head) {
        const CallerResolution who = m_cloud.resolveTokenAtOnce(head.bearerToken());
        // A token still to be looked up is let through here; the handler resolves the caller again
        // on the worker and refuses there if need be.
        if (who.pending) return Admission{};
        Caller caller;
        if (auto refused = refusalOf(who, &caller)) return Admission::refuse(*refused);
        return Admission{};
    };
    HttpRouter &router = cloud.router();
    router.addAsync(
        "POST", QStringLiteral("/worker/presign/{kind}"),
        [this](const HttpRequest &r, const HttpResponder &responder) {
            // The request is copied into the work, since the work runs after this handler has
            // returned.
            m_work.run([this, r] { return presign(r); }, responder);
        },
        signedIn);
    // No sign-in is asked for here: the signature in the query stands for the check made when the
    // address was issued.
    router.add(
        "PUT", QStringLiteral("/worker/upload"), [this](const HttpRequest &r) { return upload(r); },
        [this](const HttpRequest &head) { return admitUpload(head); });
    router.addAsync(
        "POST", QStringLiteral("/worker/delete/object"),
        [this](const HttpRequest &r, const HttpResponder &responder) {
            m_work.run([this, r] { return deleteObject(r); }, responder);
        },
        signedIn);
    router.addAsync(
        "POST", QStringLiteral("/worker/delete-prefix"),
        [this](const HttpRequest &r, const HttpResponder &responder) {
            m_work.run([this, r] { return deletePrefix(r); }, responder);
        },
        signedIn);
    router.add("GET", QStringLiteral("/media/*"), [this](const HttpRequest &r) { return serve(r); });
}

QString MediaWorker::filePath(const QString &key) const { return MediaFiles::filePath(m_mediaDir, key); }

std::optional<HttpResponse> MediaWorker::callerRefusal(const HttpRequest &request, Caller *caller) const {
    return refusalOf(m_cloud.resolveCaller(request), caller);
}

// Fills *caller only when it returns nullopt. Unavailability is tested first, so that a client
// whose token could not be checked is told to retry instead of to sign in again.
std::optional<HttpResponse> MediaWorker::refusalOf(const CallerResolution &who, Caller *caller) {
    if (who.unavailable) {
        HttpResponse busy = text(503, kStoreAway);
        busy.setHeader("Retry-After", "2");
        return busy;
    }
    if (!who.ok()) return text(401, kSignInLapsed);
    if (!who.caller.isUser()) return text(401, kSignInNeeded);
    *caller = who.caller;
    return std::nullopt;
}

// Reads the business from the body and returns the refusal, if there is one. "businessId" may be
// left out, but when present it must equal the id in the path; a number there reads as an empty
// string and is refused. *business may already be assigned when a refusal comes back, so use it
// only after nullopt.
std::optional<HttpResponse> MediaWorker::businessOf(const QJsonObject &body, base::BusinessPath *business) const {
    const QJsonValue path = body.value(QLatin1String("businessPath"));
    if (!path.isString())
        return text(400, QStringLiteral("Zahtjev mora navesti cijelu putanju biznisa (\"businessPath\")."));
    *business = base::BusinessPath::parse(path.toString());
    const QJsonValue id = body.value(QLatin1String("businessId"));
    if (!MediaKey::isSafeBusiness(*business) || (!id.isUndefined() && id.toString() != business->businessId()))
        return text(400, QStringLiteral("Oznaka biznisa nije ispravna."));
    return std::nullopt;
}

// Only the presence of a value in `denied` matters; its text is not sent. An access rule that is
// not set counts as a denial, so a server without the rule answers 403.
std::optional<HttpResponse> MediaWorker::refusal(const HttpRequest &request, const base::BusinessPath &business) const {
    Caller caller;
    if (auto refused = callerRefusal(request, &caller)) return refused;
    const std::optional<QString> denied =
        m_access ? m_access(caller, business) : std::optional<QString>(QStringLiteral("Pristup nije provjeren."));
    if (denied) return text(403, QStringLiteral("Nemate pristup slikama ovog biznisa."));
    return std::nullopt;
}

// The stricter rule for employee photos. It checks only m_managingAccess, so callers run refusal()
// before it when membership must hold as well.
std::optional<HttpResponse> MediaWorker::managingRefusal(const HttpRequest &request,
                                                         const base::BusinessPath &business) const {
    Caller caller;
    if (auto refused = callerRefusal(request, &caller)) return refused;
    const std::optional<QString> denied = m_managingAccess
                                              ? m_managingAccess(caller, business)
                                              : std::optional<QString>(QStringLiteral("Pristup nije provjeren."));
    if (denied) return text(403, QStringLiteral("Slike zaposlenih mijenjaju samo vlasnik i menadžer."));
    return std::nullopt;
}

std::optional<HttpResponse> MediaWorker::legacyRefusal(const HttpRequest &request, const QString &businessId) const {
    Caller caller;
    if (auto refused = callerRefusal(request, &caller)) return refused;
    const std::optional<QString> denied = m_legacyAccess
                                              ? m_legacyAccess(caller, businessId)
                                              : std::optional<QString>(QStringLiteral("Pristup nije provjeren."));
    if (denied) return text(403, QStringLiteral("Nemate pristup slikama ovog biznisa."));
    return std::nullopt;
}

// Checks the body, the business and the caller's access before it looks at the kind, so an unknown
// kind gets its 404 only after those pass. Nothing is reserved on disk: two callers may be given
// the same free name, and upload() then lets only the first one store.
HttpResponse MediaWorker::presign(const HttpRequest &request) const {
    const QString kind = request.captures.value(0);
    QString jsonError;
    const std::optional<QJsonObject> body = request.jsonObject(&jsonError);
    if (!body) return text(400, QStringLiteral("Zahtjev nije ispravan JSON objekat."));
    base::BusinessPath business;
    if (auto bad = businessOf(*body, &business)) return *bad;
    if (auto refused = refusal(request, business)) return *refused;

    // Stays empty when an id, folder or file name is unfit; every such case ends in the one 400
    // below.
    std::optional<QString> key;
    if (kind == QLatin1String("reservation-chat-image-put")) {
        const QString reservationId = member(*body, "reservationId");
        const QString messageId = member(*body, "messageId");
        if (MediaKey::isSafeId(reservationId) && MediaKey::isSafeId(messageId))
            key = MediaKey::chatImage(business, reservationId, messageId);
        // Every message has an id of its own (a retry sends a new one): a picture already
        // stored under it is another message's.
        if (key && MediaFiles::exists(m_mediaDir, *key)) return text(409, kNameTaken);
    } else if (kind == QLatin1String("employee-profile-put")) {
        if (auto refused = managingRefusal(request, business)) return *refused;
        const QString employeeId = member(*body, "employeeId");
        if (MediaKey::isSafeId(employeeId)) key = MediaKey::employeePhoto(business, employeeId, uniquePhotoName());
    } else if (kind == QLatin1String("business-media-put")) {
        key = MediaKey::businessMedia(business, member(*body, "folder"), member(*body, "filename"));
        // A name already taken (two desks in the same millisecond, or a name sent on purpose)
        // gets the next free one: the page keeps the address it is given, and no picture is
        // replaced by another's upload.
        for (int tries = 0; key && MediaFiles::exists(m_mediaDir, *key); ++tries) {
            // Steps 0 to 999 each move to the next name, so the sent name and 1000 followers are
            // looked at before the 409. Running past 20 digits empties the key instead, which ends
            // the loop and gives the 400.
            if (tries == kMaxRenames) return text(409, kNameTaken);
            key = MediaKey::nextBusinessMedia(*key);
        }
    } else {
        return text(404, QStringLiteral("Nepoznata vrsta slike \"%1\".").arg(kind));
    }
    if (!key) return text(400, QStringLiteral("Podaci za sliku nisu ispravni."));

    const QString origin = request.origin();
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + UploadSigner::kLifetimeSeconds;
    QUrl uploadUrl(origin + QStringLiteral("/worker/upload"));
    // The content type comes from the key's extension and is signed along with it, so upload() can
    // hold the sender to it.
    uploadUrl.setQuery(m_signer->sign(*key, MediaKey::contentTypeOf(*key), expires));
    // Slashes stay as they are so that the address keeps its segments under /media/; characters
    // such as "@" and "+" are escaped, and serve() decodes them again.
    const QString publicUrl =
        origin + QStringLiteral("/media/") + QString::fromLatin1(QUrl::toPercentEncoding(*key, "/"));
    return HttpResponse::json(QJsonObject{{QStringLiteral("key"), *key},
                                          {QStringLiteral("uploadUrl"), uploadUrl.toString(QUrl::FullyEncoded)},
                                          {QStringLiteral("publicUrl"), publicUrl}});
}

// Decides from the head alone, before any of the body is read. upload() repeats the signature
// check afterwards, so an address that expires while the body arrives is still answered 403.
Admission MediaWorker::admitUpload(const HttpRequest &head) const {
    UploadSigner::Refusal why = UploadSigner::Refusal::None;
    const std::optional<UploadSigner::Grant> grant =
        m_signer->check(head.query, QDateTime::currentSecsSinceEpoch(), &why);
    if (!grant) {
        switch (why) {
        case UploadSigner::Refusal::Expired:
            return Admission::refuse(text(403, QStringLiteral("Adresa za slanje slike je istekla. Pokušajte ponovo.")));
        case UploadSigner::Refusal::Malformed:
            return Admission::refuse(text(400, QStringLiteral("Adresa za slanje slike nije potpuna.")));
        default: return Admission::refuse(text(403, QStringLiteral("Adresa za slanje slike nije važeća.")));
        }
    }
    bool ok = false;
    const qint64 announced = head.header("content-length").toLongLong(&ok);
    // A chunked body announces no length and passes this test; the limit given to the admission
    // below covers it.
    if (ok && announced > kMaxUploadBytes)
        return Admission::refuse(text(413, QStringLiteral("Slika je veća od 15 MiB.")));
    // The address was given to a verified member of the business: the upload counts as the
    // business's.
    Admission admission = Admission::upTo(kMaxUploadBytes);
    admission.account = QStringLiteral("media:") + MediaKey::businessOf(grant->key).path();
    admission.verified = true;
    return admission;
}

HttpResponse MediaWorker::upload(const HttpRequest &request) const {
    UploadSigner::Refusal why = UploadSigner::Refusal::None;
    const std::optional<UploadSigner::Grant> grant =
        m_signer->check(request.query, QDateTime::currentSecsSinceEpoch(), &why);
    if (!grant) {
        switch (why) {
        case UploadSigner::Refusal::Expired:
            return text(403, QStringLiteral("Adresa za slanje slike je istekla. Pokušajte ponovo."));
        case UploadSigner::Refusal::Malformed: return text(400, QStringLiteral("Adresa za slanje slike nije potpuna."));
        default: return text(403, QStringLiteral("Adresa za slanje slike nije važeća."));
        }
    }
    // The key becomes a file path next, so its shape is checked even though the signature matched.
    if (!MediaKey::isSafeKey(grant->key)) return text(400, QStringLiteral("Adresa za slanje slike nije važeća."));
    // Drops parameters and case before comparing: "image/JPEG; q=1" becomes "image/jpeg".
    const QString sentType =
        QString::fromLatin1(request.header("content-type")).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (sentType != grant->contentType)
        return text(400, QStringLiteral("Vrsta sadržaja \"%1\" ne odgovara adresi za slanje (očekuje se %2).")
                             .arg(sentType, grant->contentType));
    if (request.body.isEmpty()) return text(400, QStringLiteral("Slika je prazna."));
    if (request.body.size() > kMaxUploadBytes) return text(413, QStringLiteral("Slika je veća od 15 MiB."));
    // Served to anybody under its image type: it must be a picture of that type.
    if (!ImageSignature::matches(request.body, grant->contentType))
        return text(400, QStringLiteral("Poslani sadržaj nije slika vrste %1.").arg(grant->contentType));

    // Written beside the target and renamed into place: a broken upload leaves nothing
    // half-written. A stored picture is never replaced (two uploads to one presigned name).
    const QString path = filePath(grant->key);
    QSaveFile file(path);
    // Held from the existence test to the commit. Without it, two uploads could both find the name
    // free, or a removal could prune the folder just made before the file is in it.
    const auto lock = MediaFiles::lockFolders();
    if (QFileInfo::exists(path)) return text(409, kNameTaken);
    // The order matters: the folder must exist before the file opens, and commit() performs the
    // rename only after a full write. A short write stops the chain before the commit, and
    // QSaveFile then discards its temporary file.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(request.body) != request.body.size() || !file.commit()) {
        qWarning().noquote() << "media: cannot store" << grant->key << ":" << file.errorString();
        return text(500, QStringLiteral("Slika nije mogla biti spremljena na serveru."));
    }
    return HttpResponse(200, {}, {});
}

HttpResponse MediaWorker::serve(const HttpRequest &request) const {
    const QString key = QUrl::fromPercentEncoding(request.rest);
    const QString path = filePath(key);
    QFile file(path);
    // The key is tested before the disk is asked about it. An unfit key, a folder and a file that
    // cannot be opened all get the same 404.
    if (!MediaKey::isSafeKey(key) || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return text(404, QStringLiteral("Slika ne postoji."));
    HttpResponse response(200, MediaKey::contentTypeOf(key).toLatin1(), file.readAll());
    // Tells browsers to keep to the declared type instead of guessing one from the content.
    response.setHeader("x-content-type-options", "nosniff");
    return response;
}

HttpResponse MediaWorker::deleteObject(const HttpRequest &request) const {
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body) return text(400, QStringLiteral("Zahtjev nije ispravan JSON objekat."));
    // Only the path counts: the backend's address may have changed since the file was stored.
    const QUrl url(member(*body, "publicUrl"));
    // The path is taken still encoded and decoded once below, as serve() does, so both arrive at
    // the same key. "/media/b1/chat/r1/m1.jpg" gives "b1/chat/r1/m1.jpg".
    const QString path = url.path(QUrl::FullyEncoded);
    const QString prefix = QStringLiteral("/media/");
    const QString key =
        path.startsWith(prefix) ? QUrl::fromPercentEncoding(path.mid(prefix.size()).toLatin1()) : QString();
    // A path outside /media/ leaves the key empty, which isSafeKey() rejects for having fewer than
    // two segments.
    if (!url.isValid() || !MediaKey::isSafeKey(key)) return text(400, QStringLiteral("Adresa slike nije ispravna."));
    // Invalid for a key that begins with the business id alone; such a key is judged by the legacy
    // access rule instead.
    const base::BusinessPath business = MediaKey::businessOf(key);
    if (auto refused =
            business.isValid() ? refusal(request, business) : legacyRefusal(request, MediaKey::legacyBusinessIdOf(key)))
        return *refused;

    const bool removed = MediaFiles::remove(m_mediaDir, key);
    // Deleting what is already gone succeeds: the caller's records can then be cleaned up too.
    return HttpResponse::json(QJsonObject{{QStringLiteral("deleted"), removed ? 1 : 0}});
}

// Deletes everything below a prefix and returns how many files went. The folder lock is held
// throughout, so no upload can add a file between the deletion and the pruning. The prefix must
// end with "/" and be built from checked ids.
qint64 MediaWorker::removeFolder(const QString &prefix) const {
    QString folder = filePath(prefix);
    // With the slash left on, absolutePath() below would name the removed folder itself instead of
    // its parent, and pruning would stop at once.
    folder.chop(1);  // the prefix ends with "/"
    qint64 deleted = 0;
    const auto lock = MediaFiles::lockFolders();
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFile::remove(it.next())) ++deleted;
    // The loop above removes files only, so that they can be counted; this clears the subfolders
    // left behind.
    QDir(folder).removeRecursively();
    MediaFiles::pruneEmptyFolders(m_mediaDir, QFileInfo(folder).absolutePath());
    return deleted;
}

// Deletes all photos of one employee. The caller must pass both the membership rule and the
// managing rule.
HttpResponse MediaWorker::deletePrefix(const HttpRequest &request) const {
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body) return text(400, QStringLiteral("Zahtjev nije ispravan JSON objekat."));
    base::BusinessPath business;
    if (auto bad = businessOf(*body, &business)) return *bad;
    if (auto refused = refusal(request, business)) return *refused;
    if (auto refused = managingRefusal(request, business)) return *refused;
    const QString employeeId = member(*body, "employeeId");
    // An empty id would make the prefix "employees//", which reaches the photos of every employee,
    // so the check has to come before the prefix is built.
    if (!MediaKey::isSafeId(employeeId)) return text(400, QStringLiteral("Oznaka radnika nije ispravna."));

    qint64 deleted = removeFolder(MediaKey::employeePrefix(business, employeeId));
    // Photos stored before keys named the whole business, where this caller may touch them.
    const QString legacy = MediaKey::legacyEmployeePrefix(business.businessId(), employeeId);
    // A refusal here is not reported: the older photos are left in place and the answer counts
    // only what was removed. The folder test comes first, so the legacy rule is asked only when
    // there is something to delete.
    if (QFileInfo(filePath(legacy)).isDir() && !legacyRefusal(request, business.businessId()))
        deleted += removeFolder(legacy);
    return HttpResponse::json(QJsonObject{{QStringLiteral("deleted"), deleted}});
}

}  // namespace cloud
