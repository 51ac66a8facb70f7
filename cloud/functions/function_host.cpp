/*
 * Answers POST requests that name a server function. The constructor borrows the store and workers
 * of the documents part, fills the registry, and only then opens the route. Each request passes
 * through serve, where arrive looks up the function and makes a first attempt at the token, and
 * run, queued on a worker, parses the body, settles access and invokes the handler. call takes the
 * same two steps on the calling thread, without the queue. Refusals and failures from both steps
 * take their JSON shape from errorAnswer.
 */
#include "cloud/functions/function_host.h"

#include "cloud/functions/callable_values.h"
#include "cloud/functions/function_families.h"
#include "cloud/http/cloud_server.h"
#include "cloud/http/ordered_workers.h"
#include "cloud/http/request_text.h"
#include "cloud/store/documents_service.h"

#include "platform/docs/model/docs_error.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

namespace cloud {

namespace {

// The readable text for a failure whose function gave none.
QString defaultMessage(const QString &code) {
    if (code == QLatin1String("invalid-argument")) return QStringLiteral("Neispravni podaci zahtjeva.");
    if (code == QLatin1String("not-found")) return QStringLiteral("Traženi podaci ne postoje.");
    if (code == QLatin1String("permission-denied")) return QStringLiteral("Nemate pravo na ovu radnju.");
    if (code == QLatin1String("unauthenticated")) return QStringLiteral("Za ovu radnju morate biti prijavljeni.");
    if (code == QLatin1String("failed-precondition") || code == QLatin1String("aborted"))
        return QStringLiteral("Radnja trenutno nije moguća. Osvježite podatke i pokušajte ponovo.");
    if (code == QLatin1String("already-exists")) return QStringLiteral("Podaci već postoje.");
    // Any code without a sentence above lands here, "internal" and "unavailable" among them.
    return QStringLiteral("Greška na serveru. Pokušajte ponovo.");
}

}  // namespace

FunctionHost::FunctionHost(CloudContext &cloud)
    : m_cloud(cloud), m_context{cloud.options().projectId, cloud.options().dataDir, nullptr, cloud.options().storeUrl} {
    // Looked up once: store and workers come from the same part, so calls queue in line with the
    // work that touches that store.
    if (auto *documents = cloud.part<DocumentsService>()) {
        m_context.store = &documents->store();
        m_workers = &documents->workers();
    } else {
        // Without a documents part m_context.store stays null, so a handler that asks
        // functionStore for it is answered with "internal"; functions that need no store still
        // run.
        m_ownWorkers = std::make_unique<OrderedWorkers>(2);
        m_workers = m_ownWorkers.get();
    }
    // serve checked the name; one the zone data does not know leaves the process's zone.
    if (const QTimeZone zone(cloud.options().timeZone.toUtf8()); zone.isValid()) m_context.zone = zone;
    registerFunctionFamilies(m_registry);
    // Public functions take anybody: a token only widens how much may be sent.
    auto admit = [&cloud](const HttpRequest &head) {
        // This runs on the request's head, before the body is accepted, so it uses only what
        // resolveTokenAtOnce can tell. A token it cannot confirm leaves the default admission, and
        // so the small limit.
        const QString token = head.bearerToken();
        if (token.isEmpty()) return Admission{};
        const CallerResolution who = cloud.resolveTokenAtOnce(token);
        return who.ok() ? Admission::upTo(kMaxSignedInBodyBytes, who.caller) : Admission{};
    };
    // The captures are read by position in serve: 0 is the project, 1 the function name. The
    // region is written out here as well as in kRegion, so the two must change together.
    cloud.router().addAsync(
        "POST", QStringLiteral("/{project}/europe-west3/{name}"),
        [this](const HttpRequest &request, HttpResponder responder) { serve(request, responder); }, admit);
}

// The shared workers are drained by the server before its parts go (see CloudServer).
FunctionHost::~FunctionHost() {
    // Queued work holds `this` and reads the registry and context, so it has to finish while the
    // members still exist.
    if (m_ownWorkers) m_ownWorkers->waitForDone();
}

void FunctionHost::serve(const HttpRequest &request, const HttpResponder &responder) {
    const Arrival arrival = arrive(request.captures.value(0), request.captures.value(1), request.bearerToken(), false);
    if (arrival.refusal) {
        responder.send(HttpResponse::jsonBytes(arrival.refusal->body, arrival.refusal->status));
        return;
    }
    // The work runs after serve has returned, when the request reference may be gone; body, token
    // and arrival are therefore captured by value.
    const QByteArray body = request.body;
    OrderedWorkers::Work work = [this, arrival, body, token = request.bearerToken()] {
        // Captures are const in this lambda, so the late token answer goes into a copy.
        Arrival decided = arrival;
        // An account this server has not read yet is asked for here, off the network thread.
        if (decided.who.pending) decided.who = m_cloud.resolveToken(token);
        const Answer answer = run(decided, body);
        return HttpResponse::jsonBytes(answer.body, answer.status);
    };
    if (arrival.entry.effect == FunctionEffect::ReadsUnordered) {
        m_workers->addBeside(std::move(work), responder);
        return;
    }
    // ReadsUnordered has already left above, so this is true for MayWrite alone. A function
    // registered without an effect, such as ownerDeleteClient, gets that default and runs alone.
    const bool mayWrite = arrival.entry.effect != FunctionEffect::ReadsOnly;
    m_workers->add(mayWrite, std::move(work), responder);
}

FunctionHost::Answer FunctionHost::errorAnswer(const QString &code, const QString &message) {
    // An empty message is replaced by the default sentence for the code, so callers may pass {}.
    const QJsonObject error{{QStringLiteral("status"), docs::DocsError::statusNameForCode(code)},
                            {QStringLiteral("message"), message.isEmpty() ? defaultMessage(code) : message}};
    return {docs::DocsError::httpStatusForCode(code),
            QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact)};
}

FunctionHost::Answer FunctionHost::call(const QString &projectId, const QString &name, const QByteArray &body,
                                        const QString &bearerToken) const {
    // mayWait is left at true, so the token is fully resolved here and the caller may block on it.
    const Arrival arrival = arrive(projectId, name, bearerToken);
    return arrival.refusal ? *arrival.refusal : run(arrival, body);
}

FunctionHost::Arrival FunctionHost::arrive(const QString &projectId, const QString &name, const QString &bearerToken,
                                           bool mayWait) const {
    Arrival arrival;
    arrival.name = name;
    // A foreign project gets the same "not-found" as an unknown name.
    const FunctionRegistry::Entry *entry = projectId == m_context.projectId ? m_registry.find(name) : nullptr;
    if (!entry) {
        arrival.refusal =
            errorAnswer(QStringLiteral("not-found"), QStringLiteral("Funkcija \"%1\" ne postoji.").arg(name));
        return arrival;
    }
    // A copy: a later registration of the name leaves a call in progress alone.
    arrival.entry = *entry;
    arrival.tokenGiven = !bearerToken.isEmpty();
    if (arrival.tokenGiven)
        arrival.who = mayWait ? m_cloud.resolveToken(bearerToken) : m_cloud.resolveTokenAtOnce(bearerToken);
    return arrival;
}

FunctionHost::Answer FunctionHost::run(const Arrival &arrival, const QByteArray &body) const {
    const QString &name = arrival.name;
    const FunctionRegistry::Entry *entry = &arrival.entry;
    if (const auto problem = RequestText::jsonProblem(body))
        return errorAnswer(QStringLiteral("invalid-argument"),
                           QStringLiteral("Zahtjev sadrži neispravan tekst (nije ispravan Unicode)."));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return errorAnswer(QStringLiteral("invalid-argument"), QStringLiteral("Zahtjev nije ispravan JSON objekat."));
    const QJsonObject request = document.object();
    // Only the key's presence counts: {"data": null} passes, {} is refused.
    if (!request.contains(QStringLiteral("data")))
        return errorAnswer(QStringLiteral("invalid-argument"), QStringLiteral("Zahtjevu nedostaje polje \"data\"."));

    FunctionCall call;
    call.name = name;
    call.context = &m_context;
    if (arrival.tokenGiven) {
        // For a public function a token that fails, for whatever reason, falls through every
        // branch and call.caller keeps its default.
        const CallerResolution &resolution = arrival.who;
        if (resolution.ok()) {
            call.caller = resolution.caller;
        } else if (resolution.unavailable && entry->access != FunctionAccess::Public) {
            return errorAnswer(
                QStringLiteral("unavailable"),
                QStringLiteral("Server trenutno ne može provjeriti prijavu. Pokušajte ponovo za koji trenutak."));
        } else if (entry->access != FunctionAccess::Public) {
            // A public function needs no identity: a stale token there is as good as none.
            return errorAnswer(QStringLiteral("unauthenticated"),
                               QStringLiteral("Prijava je istekla ili nije važeća. Prijavite se ponovo."));
        }
    }
    // Catches both a call without a token and a valid token whose caller is not a user.
    if (entry->access == FunctionAccess::SignedIn && !call.caller.isUser())
        return errorAnswer(QStringLiteral("unauthenticated"), QStringLiteral("Za ovu radnju morate biti prijavljeni."));
    // Everything that reads the store is inside: on a worker, nothing may escape.
    try {
        // Filled before the handler runs, since handlers read call.owner; without a lookup set it
        // stays empty.
        if (call.caller.isUser() && m_ownerOf) call.owner = m_ownerOf(call.caller);
        call.data = CallableValues::decode(request.value(QStringLiteral("data")).toVariant());
        const QVariant result = entry->handler(call);
        // The envelope is written by hand so that the result is appended straight into the same
        // buffer. A handler that returns a map with ok = true is answered with that map under
        // "result".
        QByteArray json = QByteArrayLiteral("{\"result\":");
        CallableValues::appendJson(json, result);
        json += '}';
        return {200, std::move(json)};
    } catch (const docs::DocsError &e) {
        // Refusals thrown by handlers keep their own code and text, and the code also decides the
        // HTTP status.
        return errorAnswer(e.code(), e.message());
    } catch (const std::exception &e) {
        // The details stay in the backend's log; the desk gets a plain sentence.
        qWarning().noquote() << "function" << name << "failed:" << e.what();
        return errorAnswer(QStringLiteral("internal"), {});
    } catch (...) {
        qWarning().noquote() << "function" << name << "failed";
        return errorAnswer(QStringLiteral("internal"), {});
    }
}

}  // namespace cloud
