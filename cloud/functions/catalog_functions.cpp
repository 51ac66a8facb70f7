// The catalog's server side: the translation of a catalog text (a category or service name, a
// question) into the languages the desk shows. No translation engine runs here, so the answer
// gives the text in both Serbian scripts and the trimmed text itself for every other language;
// the desk stores what it gets the same way whichever engine answered. Nothing is written.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"
#include "shared/base/serbian_script.h"

namespace cloud {

namespace {

docs::DocsError badField(const QString &name) {
    return docs::DocsError(QStringLiteral("invalid-argument"),
                           QStringLiteral("Neispravan zahtjev: polje \"%1\" nije ispravno.").arg(name));
}

QString textArg(const QVariantMap &args, const QString &name) {
    const QVariant v = args.value(name);
    if (v.typeId() != QMetaType::QString) throw badField(name);
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) throw badField(name);
    return s;
}

QVariant translateBusinessServiceText(const FunctionCall &call) {
    const QVariantMap args = call.args();
    const QString cityCollection = textArg(args, QStringLiteral("cityCollection"));
    if (!base::BusinessPath::isCityCollection(cityCollection) || !base::BusinessPath::isValidSegment(cityCollection))
        throw badField(QStringLiteral("cityCollection"));
    const QString businessId = textArg(args, QStringLiteral("businessId"));
    const base::BusinessPath business = base::BusinessPath::fromCityCollection(cityCollection, businessId);
    if (!base::BusinessPath::isValidSegment(businessId) || !business.isValid())
        throw badField(QStringLiteral("businessId"));
    const QString text = textArg(args, QStringLiteral("text"));

    if (!call.context || !call.context->store)
        throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("Server nema pristup podacima."));
    DocumentStore &store = *call.context->store;
    const AccessRules::Reader read = [&store](const QString &path) { return store.get(Caller::system(), path); };
    if (!AccessRules::mayAccess(call.caller, business.path(), read))
        throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup ovom salonu."));

    QVariantMap translations;
    translations.insert(QStringLiteral("sr-Latn"), base::serbianCyrillicToLatin(text));
    translations.insert(QStringLiteral("sr-Cyrl"), base::serbianLatinToCyrillic(text));
    for (const char *tag : {"bs", "hr", "en", "de", "ru", "hu"}) translations.insert(QString::fromLatin1(tag), text);
    return QVariantMap{{QStringLiteral("translations"), translations}};
}

}  // namespace

void registerCatalogFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("translateBusinessServiceText"), translateBusinessServiceText, FunctionAccess::SignedIn,
                 FunctionEffect::ReadsOnly);
}

}  // namespace cloud
