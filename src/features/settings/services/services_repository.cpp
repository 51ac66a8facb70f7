/*
 * Creates, changes and watches the catalog documents of a business: the list, its translations,
 * the inventory and the health card. Texts are split by language on writing, with the Serbian ones
 * going to the list and the others to the translations; the list subscription merges them again
 * before parsing. Write methods take their references and the Firestore pointer into locals, make
 * sure the documents they update exist, and then send field updates, in a transaction where the
 * new values depend on stored ones. Watch methods return a subscription that owns its listener,
 * and destroying or cancelling it ends the delivery.
 */
#include "features/settings/services/services_repository.h"

#include "features/settings/services/services_firestore_paths.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/docs/write_batch.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"

#include <QtCore/QHash>

#include <variant>

namespace settings {

namespace {

using Fields = QList<QPair<docs::FieldPath, QVariant>>;

// A marker, not a time: the server puts in its own clock's time when the write is applied, so
// differing clocks on the devices do not matter.
QVariant now() { return docs::FieldValue::serverTimestamp(); }
// A marker that removes the field at its path. It works as a value in an update or a merging set,
// which is why the writes below can put it wherever a map would otherwise stand.
QVariant gone() { return docs::FieldValue::deleteField(); }

// Takes the segments one by one, so that ids need not be joined into a dotted string.
docs::FieldPath path(std::initializer_list<QString> segments) { return docs::FieldPath(segments); }

// The starting content of a document: skeleton({"items"}) gives version 1, a server time in
// "updatedAt" and an empty map "items".
QVariantMap skeleton(std::initializer_list<const char *> maps) {
    QVariantMap m{{QStringLiteral("version"), qint64(1)}, {QStringLiteral("updatedAt"), now()}};
    for (const char *name : maps) m.insert(QString::fromLatin1(name), QVariantMap());
    return m;
}

// One run of the creation transaction. The reference, the map and the hook are taken by value, so
// they live in the coroutine's own frame across the wait; only the transaction is borrowed.
QCoro::Task<> ensureStep(docs::Transaction &t, docs::DocumentReference ref, QVariantMap initial,
                         std::function<void()> afterRead) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    // The hook runs between the read and the write, and again on each further run if the
    // transaction is repeated.
    if (afterRead) afterRead();
    // An existing document is left as it is, even when some of the starting maps are absent from
    // it.
    if (!snap.exists()) t.set(ref, initial);
}

// Tells a missing document (nullopt) from one that exists but is empty. It is the reader with
// which the repository fills m_readTranslations.
QCoro::Task<std::optional<QVariantMap>> readDocument(docs::DocumentReference ref) {
    const docs::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists()) co_return std::nullopt;
    co_return std::optional<QVariantMap>(snap.data());
}

QString errorText(std::exception_ptr error) { return platform::errorText(error, QStringLiteral("Nepoznata greška.")); }

// The list document's snapshots, each completed with a read of the translations, delivered one
// after the other in the order they came: a snapshot waits until the one before it is through,
// so an older list never replaces a newer one.
class ServicesListSubscription : public CatalogSubscription {
public:
    ServicesListSubscription(docs::DocumentReference translations, ServicesRepository::TranslationsReader read,
                             std::function<void(const ServicesListDoc &)> onData,
                             ServicesRepository::ErrorHandler onError)
        : m_translations(std::move(translations)),
          m_read(std::move(read)),
          m_onData(std::move(onData)),
          m_onError(std::move(onError)) {}
    // The base destructor cancels as well, but only after the queue and the handlers of this class
    // are gone. Cancelling here removes the listener while they still exist.
    ~ServicesListSubscription() override { cancel(); }

    void push(const docs::DocumentSnapshot &snap) {
        if (m_cancelled) return;
        m_pending.append(snap);
        // At most one drain runs at a time. While it waits for translations, new snapshots only
        // join the queue and the running loop picks them up.
        if (!m_draining) platform::startDetached(drain(), QStringLiteral("Writing the queued services changes"));
    }
    // Listener errors go through the same queue as snapshots, so an error is reported after the
    // snapshots that came before it.
    void fail(const QString &message) {
        if (m_cancelled) return;
        m_pending.append(message);
        if (!m_draining) platform::startDetached(drain(), QStringLiteral("Writing the queued services changes"));
    }

private:
    using Item = std::variant<docs::DocumentSnapshot, QString>;

    QCoro::Task<> drain() {
        // Tasks of QCoro start running when called, so the flag is set before push or fail returns
        // and a second call cannot start another loop.
        m_draining = true;
        // The subscription may be destroyed during a wait or inside a handler. Members may be
        // touched after either only once this pointer has been tested, and it has to be tested
        // before m_cancelled is read.
        const QPointer<ServicesListSubscription> self(this);
        while (!m_pending.isEmpty()) {
            // Takes the item out of the queue before the wait, since push may append to the list
            // meanwhile. The local copy also outlives the subscription.
            const Item item = m_pending.takeFirst();
            if (const QString *message = std::get_if<QString>(&item)) {
                if (m_onError) m_onError(*message);
                if (!self || m_cancelled) co_return;
                continue;
            }
            const docs::DocumentSnapshot &snap = std::get<docs::DocumentSnapshot>(item);
            std::optional<ServicesListDoc> doc;
            QString failure;
            if (!snap.exists() || snap.data().isEmpty()) {
                // A missing or empty list document counts as an empty catalog and needs no read of
                // the translations.
                doc = ServicesListDoc();
            } else {
                // The overlay changes its target in place, so it works on a copy of the snapshot's
                // data.
                QVariantMap copy = snap.data();
                try {
                    // A local copy of the reference, so that the awaited read does not lean on a
                    // member that may go away with the subscription.
                    const docs::DocumentReference ref = m_translations;
                    const std::optional<QVariantMap> translations = co_await m_read(ref);
                    if (!self || m_cancelled) co_return;
                    // Without a translations document the list is parsed as it stands. The overlay
                    // has to come before the parsing, because it works on the raw maps.
                    if (translations) ServicesRepository::applyTranslationsOverlay(copy, *translations);
                    doc = ServicesListDoc::fromMap(copy);
                } catch (...) {
                    // The read may also fail after the subscription has ended; the error then
                    // concerns nobody and is dropped.
                    if (!self || m_cancelled) co_return;
                    failure = errorText(std::current_exception());
                }
            }
            // The handlers are called outside the try block, so an exception thrown by a handler
            // is not reported as a failed read. A failure concerns this snapshot alone and the
            // loop goes on with the next.
            if (doc) {
                if (m_onData) m_onData(*doc);
            } else if (m_onError) {
                m_onError(failure);
            }
            if (!self || m_cancelled) co_return;
        }
        // Reached only when the queue has run empty. The early exits leave the flag set, which
        // does no harm because push and fail turn everything away once cancelled.
        m_draining = false;
    }

    docs::DocumentReference m_translations;
    ServicesRepository::TranslationsReader m_read;
    std::function<void(const ServicesListDoc &)> m_onData;
    ServicesRepository::ErrorHandler m_onError;
    QList<Item> m_pending;
    bool m_draining = false;
};

QVariantList primaryQuestions(const QList<ServiceQuestion> &questions) {
    QVariantList out;
    for (const ServiceQuestion &q : questions) out.append(ServicesRepository::primaryQuestionMap(q));
    return out;
}

// The creation steps, for writes that must not touch the repository after their first wait (a
// screen closed meanwhile takes its repository with it).
QCoro::Task<> ensureList(docs::Firestore *fs, docs::DocumentReference ref) {
    const QVariantMap initial = skeleton({"categories", "services", "equipment"});
    co_await ServicesRepository::ensureDocumentExists(*fs, std::move(ref), initial);
}
QCoro::Task<> ensureTranslations(docs::Firestore *fs, docs::DocumentReference ref) {
    const QVariantMap initial = skeleton({"categories", "services"});
    co_await ServicesRepository::ensureDocumentExists(*fs, std::move(ref), initial);
}
QCoro::Task<> ensureInventory(docs::Firestore *fs, docs::DocumentReference ref) {
    const QVariantMap initial = skeleton({"items"});
    co_await ServicesRepository::ensureDocumentExists(*fs, std::move(ref), initial);
}

}  // namespace

CatalogSubscription::~CatalogSubscription() { cancel(); }

// May be called more than once, as the destructors do after an explicit call. The flag covers what
// removing the listener cannot stop, such as a drain that is waiting for its read.
void CatalogSubscription::cancel() {
    m_cancelled = true;
    m_registration.remove();
}

// The languages kept in the list document. Together with externalLocales this decides where a text
// is stored, so moving a language from one list to the other also means moving the stored texts.
const QStringList &ServicesRepository::primaryLocales() {
    static const QStringList tags{QStringLiteral("sr-Latn"), QStringLiteral("sr-Cyrl")};
    return tags;
}

// The languages kept in the translations document. A language in neither list is dropped by
// pickLocales and so reaches neither document through it.
const QStringList &ServicesRepository::externalLocales() {
    static const QStringList tags{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru"),
                                  QStringLiteral("hu")};
    return tags;
}

// Only the address of the Firestore instance is kept, so it must outlive the repository. The
// default translations reader is a plain read of the document.
ServicesRepository::ServicesRepository(docs::Firestore &firestore)
    : m_firestore(&firestore), m_readTranslations(&readDocument) {}

docs::DocumentReference ServicesRepository::listRef(const base::BusinessPath &business) const {
    return ServicesFirestorePaths::servicesListDocRef(business, *m_firestore);
}
docs::DocumentReference ServicesRepository::translationsRef(const base::BusinessPath &business) const {
    return ServicesFirestorePaths::servicesTranslationsDocRef(business, *m_firestore);
}
docs::DocumentReference ServicesRepository::inventoryRef(const base::BusinessPath &business) const {
    return ServicesFirestorePaths::servicesInventoryDocRef(business, *m_firestore);
}

// ---- creation when missing ----

QCoro::Task<> ServicesRepository::ensureDocumentExists(docs::Firestore &firestore, docs::DocumentReference ref,
                                                       QVariantMap initial, std::function<void()> afterRead) {
    // The body holds copies because the transaction may call it again after a conflict, at a time
    // when the arguments of this function have been used already.
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, initial, afterRead](docs::Transaction &t) {
        return ensureStep(t, ref, initial, afterRead);
    };
    // Read and creation share one transaction, so two clients that both find the document missing
    // cannot overwrite each other's content with the starting maps.
    co_await firestore.runTransaction(std::move(body));
}

// The reference is made before the wait, and the helper works without the repository from then on.
// The two methods below follow the same pattern.
QCoro::Task<> ServicesRepository::ensureDocExists(base::BusinessPath business) const {
    const docs::DocumentReference ref = listRef(business);
    co_await ensureList(m_firestore, ref);
}

QCoro::Task<> ServicesRepository::ensureTranslationsDocExists(base::BusinessPath business) const {
    const docs::DocumentReference ref = translationsRef(business);
    co_await ensureTranslations(m_firestore, ref);
}

QCoro::Task<> ServicesRepository::ensureInventoryDocExists(base::BusinessPath business) const {
    const docs::DocumentReference ref = inventoryRef(business);
    co_await ensureInventory(m_firestore, ref);
}

// ---- map builders ----

QVariantMap ServicesRepository::pickLocales(const LocalizedStrings &localized, const QStringList &allowed) {
    QVariantMap out;
    for (auto it = localized.cbegin(); it != localized.cend(); ++it) {
        // Both key and text are trimmed before the test: {"en ": " Cut ", "de": "  "} with the
        // external languages gives {"en": "Cut"}. If two keys become equal by trimming, the one
        // met later wins.
        const QString key = it.key().trimmed();
        const QString value = it.value().trimmed();
        if (allowed.contains(key) && !value.isEmpty()) out.insert(key, value);
    }
    return out;
}

// Builds the list document's form of an answer, with all keys present. The localized map may be
// empty, and a missing target is written as an explicit null.
QVariantMap ServicesRepository::primaryAnswerMap(const ServiceQuestionAnswer &a) {
    return {{QStringLiteral("id"), a.id},
            {QStringLiteral("text"), a.text},
            {QStringLiteral("textLocalized"), pickLocales(a.textLocalized, primaryLocales())},
            {QStringLiteral("extraDurationMin"), qint64(a.extraDurationMin)},
            {QStringLiteral("extraPrice"), double(a.extraPrice)},
            {QStringLiteral("targetSegmentId"),
             a.targetSegmentId ? QVariant(*a.targetSegmentId) : QVariant::fromValue(nullptr)}};
}

// Unlike the external form, this one keeps each answer whether or not it has localized texts,
// because the list document holds the questionnaire itself.
QVariantMap ServicesRepository::primaryQuestionMap(const ServiceQuestion &q) {
    QVariantList answers;
    for (const ServiceQuestionAnswer &a : q.answers) answers.append(primaryAnswerMap(a));
    return {{QStringLiteral("id"), q.id},
            {QStringLiteral("text"), q.text},
            {QStringLiteral("textLocalized"), pickLocales(q.textLocalized, primaryLocales())},
            {QStringLiteral("description"), q.description},
            {QStringLiteral("descriptionLocalized"), pickLocales(q.descriptionLocalized, primaryLocales())},
            {QStringLiteral("questionVisible"), q.questionVisible},
            {QStringLiteral("allowMultiple"), q.allowMultiple},
            {QStringLiteral("answers"), answers}};
}

// Writes just these four keys. The field's position is not among them; within a service or
// template the order of the list carries it.
QVariantMap ServicesRepository::primaryResourceFieldMap(const ServiceResourceField &f) {
    QVariantList options;
    for (const ServiceResourceOption &o : f.options)
        options.append(QVariantMap{{QStringLiteral("id"), o.id}, {QStringLiteral("label"), o.label}});
    return {{QStringLiteral("id"), f.id},
            {QStringLiteral("label"), f.label},
            {QStringLiteral("type"), f.type},
            {QStringLiteral("options"), options}};
}

// Starts from the item's own map and then replaces the parts that hold localized texts with their
// Serbian-only forms.
QVariantMap ServicesRepository::primaryServiceMap(const ServiceItem &item) {
    QVariantMap entry = item.toMap();
    const QVariantMap name = pickLocales(item.nameLocalized, primaryLocales());
    const QVariantMap category = pickLocales(item.categoryNameLocalized, primaryLocales());
    // Removing the key matters here: otherwise whatever toMap placed under it would stay in the
    // list document.
    if (name.isEmpty()) entry.remove(QStringLiteral("nameLocalized"));
    else entry.insert(QStringLiteral("nameLocalized"), name);
    if (category.isEmpty()) entry.remove(QStringLiteral("categoryNameLocalized"));
    else entry.insert(QStringLiteral("categoryNameLocalized"), category);
    // The questions are rebuilt rather than taken from toMap, so that their localized texts, and
    // those of their answers, are filtered too.
    if (!item.questionnaire.isEmpty())
        entry.insert(QStringLiteral("questionnaire"), primaryQuestions(item.questionnaire));
    if (!item.resourceFields.isEmpty()) {
        QVariantList fields;
        for (const ServiceResourceField &f : item.resourceFields) fields.append(primaryResourceFieldMap(f));
        entry.insert(QStringLiteral("resourceFields"), fields);
    }
    return entry;
}

// An empty map means there is nothing to translate, and externalQuestionMap then leaves the answer
// out. An answer with only a "sr-Latn" text gives an empty map; one that also has "en" gives its
// id and the "en" text.
QVariantMap ServicesRepository::externalAnswerMap(const ServiceQuestionAnswer &a) {
    const QVariantMap text = pickLocales(a.textLocalized, externalLocales());
    if (text.isEmpty()) return {};
    return {{QStringLiteral("id"), a.id}, {QStringLiteral("textLocalized"), text}};
}

QVariantMap ServicesRepository::externalQuestionMap(const ServiceQuestion &q) {
    QVariantMap out;
    const QVariantMap text = pickLocales(q.textLocalized, externalLocales());
    const QVariantMap description = pickLocales(q.descriptionLocalized, externalLocales());
    if (!text.isEmpty()) out.insert(QStringLiteral("textLocalized"), text);
    if (!description.isEmpty()) out.insert(QStringLiteral("descriptionLocalized"), description);
    QVariantList answers;
    for (const ServiceQuestionAnswer &a : q.answers) {
        // Leaving answers out does not shift the others, since the overlay pairs answers by id and
        // not by their place in the list.
        const QVariantMap answer = externalAnswerMap(a);
        if (!answer.isEmpty()) answers.append(answer);
    }
    if (!answers.isEmpty()) out.insert(QStringLiteral("answers"), answers);
    // The id is added only after this test. Put in earlier, it would make the map non-empty and
    // store questions that have no translation.
    if (out.isEmpty()) return {};
    out.insert(QStringLiteral("id"), q.id);
    return out;
}

// Gives an empty map when nothing is translated, which upsertService turns into the removal of the
// service's translation entry.
QVariantMap ServicesRepository::externalServiceMap(const ServiceItem &item) {
    QVariantMap out;
    const QVariantMap name = pickLocales(item.nameLocalized, externalLocales());
    const QVariantMap category = pickLocales(item.categoryNameLocalized, externalLocales());
    if (!name.isEmpty()) out.insert(QStringLiteral("nameLocalized"), name);
    if (!category.isEmpty()) out.insert(QStringLiteral("categoryNameLocalized"), category);
    QVariantList questions;
    for (const ServiceQuestion &q : item.questionnaire) {
        const QVariantMap question = externalQuestionMap(q);
        if (!question.isEmpty()) questions.append(question);
    }
    if (!questions.isEmpty()) out.insert(QStringLiteral("questionnaire"), questions);
    return out;
}

// Carries no "updatedAt"; both callers add the server time themselves.
QVariantMap ServicesRepository::templateMap(const ServiceTemplate &tpl) {
    QVariantList fields;
    for (const ServiceResourceField &f : tpl.fields) fields.append(primaryResourceFieldMap(f));
    return {{QStringLiteral("serviceId"), tpl.serviceId},
            {QStringLiteral("serviceName"), tpl.serviceName},
            {QStringLiteral("fields"), fields}};
}

// ---- writes ----

QCoro::Task<> ServicesRepository::upsertService(base::BusinessPath business, ServiceItem item,
                                                std::optional<ServiceTemplate> tpl) const {
    // From here on only locals are used. The repository may be gone after the first wait, so no
    // member may be read below it.
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference tr = translationsRef(business);
    const docs::DocumentReference inventory = inventoryRef(business);
    // An update fails on a missing document, so each document in the batch is created first. These
    // creations are transactions of their own and stay in place even if the batch fails.
    co_await ensureList(fs, list);
    co_await ensureTranslations(fs, tr);
    // Without a template the inventory document is neither created nor changed.
    if (tpl) co_await ensureInventory(fs, inventory);
    // One batch for all documents: either the list, the translations and the template change
    // together or none of them does.
    docs::WriteBatch batch = fs->batch();
    // The path ends at the service's id, so the stored entry is replaced as a whole and keys
    // absent from the new map disappear. Other services are not touched.
    const Fields listFields{{path({QStringLiteral("updatedAt")}), now()},
                            {path({QStringLiteral("services"), item.id}), primaryServiceMap(item)}};
    batch.update(list, listFields);
    const QVariantMap external = externalServiceMap(item);
    // With no external text left the old translation entry is removed; otherwise the overlay would
    // keep bringing back texts the user has cleared.
    const Fields trFields{
        {path({QStringLiteral("version")}), qint64(1)},
        {path({QStringLiteral("updatedAt")}), now()},
        {path({QStringLiteral("services"), item.id}), external.isEmpty() ? gone() : QVariant(external)}};
    batch.update(tr, trFields);
    if (tpl) {
        // A template without fields means that the service has none, so its entry is removed
        // instead of being stored empty.
        QVariant entry = gone();
        if (!tpl->fields.isEmpty()) {
            QVariantMap map = templateMap(*tpl);
            map.insert(QStringLiteral("updatedAt"), now());
            entry = map;
        }
        const Fields inventoryFields{{path({QStringLiteral("updatedAt")}), now()},
                                     {path({QStringLiteral("templates"), tpl->serviceId}), entry}};
        batch.update(inventory, inventoryFields);
    }
    co_await batch.commit();
}

// A missing id and a blank one count as equal, and blanks at the ends are ignored: " c1 " matches
// "c1", and nullopt matches "".
bool ServicesRepository::sameCategoryId(const std::optional<QString> &stored, const QString &categoryId) {
    return stored.value_or(QString()).trimmed() == categoryId.trimmed();
}

namespace {

// A stored null becomes the empty text before textForm is asked, so ids of other kinds can still
// be compared as text.
QString storedText(const QVariant &value) { return base::isNone(value) ? QString() : base::textForm(value); }

// One run of the rename transaction. It reads the list and then updates the category itself and
// the copies of its name held in the services, in the list and the translations alike.
QCoro::Task<> renameStep(docs::Transaction &t, docs::DocumentReference list, docs::DocumentReference tr,
                         QString categoryId, QString name, LocalizedStrings localized) {
    const docs::DocumentSnapshot snap = co_await t.get(list);
    const QVariantMap data = snap.data();
    const QVariantMap categories = base::asMap(data.value(QStringLiteral("categories"))).value_or(QVariantMap());
    // Thrown before any write, so the transaction changes nothing. Without the test, the nested
    // paths below would create an entry holding only a name for an id that does not exist.
    if (!base::asMap(categories.value(categoryId)))
        throw base::AppError::stateError(QStringLiteral("Kategorija \"") + categoryId +
                                         QStringLiteral("\" ne postoji."));
    const QVariantMap primary = ServicesRepository::pickLocales(localized, ServicesRepository::primaryLocales());
    const QVariantMap external = ServicesRepository::pickLocales(localized, ServicesRepository::externalLocales());
    // A language group without texts removes its field, so no localized name from before the
    // rename is left behind.
    const QVariant primaryValue = primary.isEmpty() ? gone() : QVariant(primary);
    const QVariant externalValue = external.isEmpty() ? gone() : QVariant(external);
    const QString services = QStringLiteral("services");
    const QString localizedKey = QStringLiteral("categoryNameLocalized");
    // The paths lead to single fields of the category, so its other keys, such as the position,
    // keep their values.
    Fields listFields{
        {path({QStringLiteral("updatedAt")}), now()},
        {path({QStringLiteral("categories"), categoryId, QStringLiteral("name")}), name},
        {path({QStringLiteral("categories"), categoryId, QStringLiteral("nameLocalized")}), primaryValue}};
    Fields trFields{{path({QStringLiteral("version")}), qint64(1)},
                    {path({QStringLiteral("updatedAt")}), now()},
                    {path({QStringLiteral("categories"), categoryId, QStringLiteral("nameLocalized")}), externalValue}};
    const QVariantMap stored = base::asMap(data.value(services)).value_or(QVariantMap());
    // The services come from the transaction's own read. If the list changes before the commit,
    // the run is repeated and a service added meanwhile gets the new name as well.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto service = base::asMap(it.value());
        if (!service || service->isEmpty()) continue;
        const QString serviceCategory = storedText(service->value(QStringLiteral("categoryId")));
        if (!ServicesRepository::sameCategoryId(serviceCategory, categoryId)) continue;
        // Uses the key under which the service is stored, not an id inside the entry. For category
        // "c1" with services "s1" and "s2", this adds two paths for each service to the list
        // update and one for each to the translations.
        listFields.append({path({services, it.key(), QStringLiteral("categoryName")}), name});
        listFields.append({path({services, it.key(), localizedKey}), primaryValue});
        trFields.append({path({services, it.key(), localizedKey}), externalValue});
    }
    // Both updates belong to the transaction and follow its only read, as Firestore wants reads
    // before writes.
    t.update(list, listFields);
    t.update(tr, trFields);
}

// Removes the equipment entry and, in the same transaction, its id from the services that use it,
// so no service keeps pointing to it.
QCoro::Task<> deleteEquipmentStep(docs::Transaction &t, docs::DocumentReference list, QString equipmentId) {
    const docs::DocumentSnapshot snap = co_await t.get(list);
    const QString services = QStringLiteral("services");
    const QString ids = QStringLiteral("equipmentIds");
    Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                  {path({QStringLiteral("equipment"), equipmentId}), gone()}};
    const QVariantMap stored = base::asMap(snap.data().value(services)).value_or(QVariantMap());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto service = base::asMap(it.value());
        if (!service) continue;
        const auto used = base::asList(service->value(ids));
        if (!used) continue;
        QVariantList kept;
        // Stored ids are trimmed for the comparison, but the kept ones are written back unchanged.
        // Removing "e1" from ["e1", "e2", " e1 "] leaves ["e2"].
        for (const QVariant &id : *used)
            if (storedText(id).trimmed() != equipmentId) kept.append(id);
        // Nothing was removed, so the service needs no write.
        if (kept.size() == used->size()) continue;
        // An emptied list is removed as a field: ["e1"] without "e1" leaves no "equipmentIds" at
        // all.
        fields.append({path({services, it.key(), ids}), kept.isEmpty() ? gone() : QVariant(kept)});
    }
    t.update(list, fields);
}

}  // namespace

QCoro::Task<> ServicesRepository::renameCategory(base::BusinessPath business, QString categoryId, QString name,
                                                 LocalizedStrings localized) const {
    // Takes pointer and references before the first wait, as the repository may not survive it.
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference tr = translationsRef(business);
    // Both documents must exist before the transaction starts, because it updates them and does
    // not create them.
    co_await ensureList(fs, list);
    co_await ensureTranslations(fs, tr);
    // Holds copies and no pointer to the repository, so it can be run again whenever the
    // transaction needs it.
    auto body = [list, tr, categoryId, name, localized](docs::Transaction &t) {
        return renameStep(t, list, tr, categoryId, name, localized);
    };
    co_await fs->runTransaction(std::move(body));
}

// Saves the list entry first and the translations after it, as two separate updates, unlike
// upsertService with its single batch.
QCoro::Task<> ServicesRepository::upsertCategory(base::BusinessPath business, ServiceCategory category) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference tr = translationsRef(business);
    co_await ensureList(fs, list);
    QVariantMap entry = category.toMap();
    const QVariantMap primary = pickLocales(category.nameLocalized, primaryLocales());
    // Same rule as for services: external languages must not stay in the list entry, whatever
    // toMap has put there.
    if (primary.isEmpty()) entry.remove(QStringLiteral("nameLocalized"));
    else entry.insert(QStringLiteral("nameLocalized"), primary);
    // Replaces the whole category entry. The copies of the category name in the services stay as
    // they are; renameCategory is the method that changes those.
    const Fields listFields{{path({QStringLiteral("updatedAt")}), now()},
                            {path({QStringLiteral("categories"), category.id}), entry}};
    co_await list.update(listFields);

    co_await ensureTranslations(fs, tr);
    const QVariantMap external = pickLocales(category.nameLocalized, externalLocales());
    // Only the localized name is addressed, so other keys of the translation entry would survive.
    // Without external texts the field is removed.
    const Fields trFields{{path({QStringLiteral("version")}), qint64(1)},
                          {path({QStringLiteral("updatedAt")}), now()},
                          {path({QStringLiteral("categories"), category.id, QStringLiteral("nameLocalized")}),
                           external.isEmpty() ? gone() : QVariant(external)}};
    co_await tr.update(trFields);
}

QCoro::Task<> ServicesRepository::setCategoryActive(base::BusinessPath business, QString categoryId,
                                                    bool isActive) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    const QString categories = QStringLiteral("categories");
    // Besides the switch, this takes the times out of the category's own entry; the time of the
    // change is kept for the document as a whole. The id must be that of a stored category, since
    // a nested path creates the maps it finds missing.
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({categories, categoryId, QStringLiteral("isActive")}), isActive},
                        {path({categories, categoryId, QStringLiteral("createdAt")}), gone()},
                        {path({categories, categoryId, QStringLiteral("updatedAt")}), gone()}};
    co_await list.update(fields);
}

QCoro::Task<> ServicesRepository::deleteCategory(base::BusinessPath business, QString categoryId,
                                                 QStringList serviceIds) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference tr = translationsRef(business);
    co_await ensureList(fs, list);
    // The same removals serve both documents: category "c1" with services "s1" and "s2" gives
    // three paths. The services are those the caller names; the stored entries are not searched
    // for others.
    Fields removals{{path({QStringLiteral("categories"), categoryId}), gone()}};
    for (const QString &id : serviceIds) removals.append({path({QStringLiteral("services"), id}), gone()});
    Fields listFields = removals;
    listFields.prepend({path({QStringLiteral("updatedAt")}), now()});
    co_await list.update(listFields);

    co_await ensureTranslations(fs, tr);
    // Entries that have no translation are no problem here, because removing an absent field
    // changes nothing.
    Fields trFields = removals;
    trFields.prepend({path({QStringLiteral("updatedAt")}), now()});
    co_await tr.update(trFields);
}

QCoro::Task<> ServicesRepository::reorderCategories(base::BusinessPath business, QStringList orderedIds) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    Fields fields{{path({QStringLiteral("updatedAt")}), now()}};
    // The place in the list becomes the position: ["b", "a"] sets b to 0 and a to 1. Categories
    // not named keep their old position, so callers should pass the full order. All positions go
    // out in one update, so no half-changed order can be seen.
    for (int i = 0; i < orderedIds.size(); ++i)
        fields.append({path({QStringLiteral("categories"), orderedIds[i], QStringLiteral("position")}), qint64(i)});
    co_await list.update(fields);
}

// Removes the service from the list and then from the translations. Its template in the inventory
// document is left alone; deleteServiceTemplate removes that.
QCoro::Task<> ServicesRepository::deleteService(base::BusinessPath business, QString serviceId) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference tr = translationsRef(business);
    co_await ensureList(fs, list);
    const Fields listFields{{path({QStringLiteral("updatedAt")}), now()},
                            {path({QStringLiteral("services"), serviceId}), gone()}};
    co_await list.update(listFields);

    co_await ensureTranslations(fs, tr);
    const Fields trFields{{path({QStringLiteral("updatedAt")}), now()},
                          {path({QStringLiteral("services"), serviceId}), gone()}};
    co_await tr.update(trFields);
}

QCoro::Task<> ServicesRepository::reorderServices(base::BusinessPath business, QStringList orderedIds) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    Fields fields{{path({QStringLiteral("updatedAt")}), now()}};
    // Numbers the given ids from 0, across the whole "services" map and without regard to
    // categories.
    for (int i = 0; i < orderedIds.size(); ++i)
        fields.append({path({QStringLiteral("services"), orderedIds[i], QStringLiteral("position")}), qint64(i)});
    co_await list.update(fields);
}

QCoro::Task<> ServicesRepository::deleteEquipmentItem(base::BusinessPath business, QString equipmentId) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    // A transaction is needed because the new id lists are worked out from the stored ones; a
    // plain update could overwrite a change made in between.
    auto body = [list, equipmentId](docs::Transaction &t) { return deleteEquipmentStep(t, list, equipmentId); };
    co_await fs->runTransaction(std::move(body));
}

// Leaves out whatever equals the default: an active item with capacity 1 and no position is stored
// as its name alone. The id is not written either, as ServicesListDoc completes it from the map
// key on reading.
QVariantMap ServicesRepository::equipmentMap(const ServiceEquipmentItem &item) {
    QVariantMap m{{QStringLiteral("name"), item.name}};
    if (item.capacity != 1) m.insert(QStringLiteral("capacity"), qint64(item.capacity));
    if (!item.isActive) m.insert(QStringLiteral("isActive"), false);
    if (item.position) m.insert(QStringLiteral("position"), qint64(*item.position));
    return m;
}

QCoro::Task<> ServicesRepository::upsertEquipmentItem(base::BusinessPath business, ServiceEquipmentItem item) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    // Replaces the whole entry, which the sparse form depends on: when the capacity goes back to
    // 1, the old number has to vanish with the old entry.
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({QStringLiteral("equipment"), item.id}), equipmentMap(item)}};
    co_await list.update(fields);
}

QCoro::Task<> ServicesRepository::reorderEquipmentItems(base::BusinessPath business, QStringList orderedIds) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    co_await ensureList(fs, list);
    Fields fields{{path({QStringLiteral("updatedAt")}), now()}};
    // Writes single "position" fields, so name and capacity of the items stay as stored.
    for (int i = 0; i < orderedIds.size(); ++i)
        fields.append({path({QStringLiteral("equipment"), orderedIds[i], QStringLiteral("position")}), qint64(i)});
    co_await list.update(fields);
}

QCoro::Task<> ServicesRepository::upsertInventoryItem(base::BusinessPath business, ServiceResourceField field,
                                                      bool isNew) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference inventory = inventoryRef(business);
    co_await ensureInventory(fs, inventory);
    // A missing position is stored as null, whereas a missing "sourceInventoryId" is left out
    // altogether.
    QVariantMap entry{
        {QStringLiteral("id"), field.id},
        {QStringLiteral("label"), field.label},
        {QStringLiteral("type"), field.type},
        {QStringLiteral("position"), field.position ? QVariant(qint64(*field.position)) : docs::nullValue()},
        {QStringLiteral("options"), detail::optionsToList(field.options)},
        {QStringLiteral("updatedAt"), now()}};
    if (field.sourceInventoryId) entry.insert(QStringLiteral("sourceInventoryId"), *field.sourceInventoryId);
    if (isNew) entry.insert(QStringLiteral("createdAt"), now());
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({QStringLiteral("items"), field.id}), entry}};
    co_await inventory.update(fields);
}

QCoro::Task<> ServicesRepository::deleteInventoryItem(base::BusinessPath business, QString itemId) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference inventory = inventoryRef(business);
    co_await ensureInventory(fs, inventory);
    // Takes the field out of the library only; the entries under "templates" are not looked at.
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({QStringLiteral("items"), itemId}), gone()}};
    co_await inventory.update(fields);
}

QCoro::Task<> ServicesRepository::reorderInventoryItems(base::BusinessPath business, QStringList orderedIds) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference inventory = inventoryRef(business);
    co_await ensureInventory(fs, inventory);
    Fields fields{{path({QStringLiteral("updatedAt")}), now()}};
    // Each item gets two paths, its position and its own change time. Reordering categories,
    // services or equipment changes the document's time alone.
    for (int i = 0; i < orderedIds.size(); ++i) {
        fields.append({path({QStringLiteral("items"), orderedIds[i], QStringLiteral("position")}), qint64(i)});
        fields.append({path({QStringLiteral("items"), orderedIds[i], QStringLiteral("updatedAt")}), now()});
    }
    co_await inventory.update(fields);
}

QCoro::Task<> ServicesRepository::upsertServiceTemplate(base::BusinessPath business, ServiceTemplate tpl) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference inventory = inventoryRef(business);
    co_await ensureInventory(fs, inventory);
    // A template without fields is stored as given here. Only upsertService treats that case as a
    // removal.
    QVariantMap entry = templateMap(tpl);
    entry.insert(QStringLiteral("updatedAt"), now());
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({QStringLiteral("templates"), tpl.serviceId}), entry}};
    co_await inventory.update(fields);
}

QCoro::Task<> ServicesRepository::deleteServiceTemplate(base::BusinessPath business, QString serviceId) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference inventory = inventoryRef(business);
    co_await ensureInventory(fs, inventory);
    const Fields fields{{path({QStringLiteral("updatedAt")}), now()},
                        {path({QStringLiteral("templates"), serviceId}), gone()}};
    co_await inventory.update(fields);
}

QCoro::Task<> ServicesRepository::saveHealthCardTemplate(base::BusinessPath business,
                                                         std::optional<HealthCardTemplate> tpl) const {
    // Pointer and references are taken before the first wait, as in the other writes.
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference list = listRef(business);
    const docs::DocumentReference card = ServicesFirestorePaths::servicesHealthCardDocRef(business, *fs);
    co_await ensureList(fs, list);
    if (tpl) {
        QVariantMap data = tpl->toMap();
        data.insert(QStringLiteral("updatedAt"), now());
        // The merging set creates the document when it is missing, so no creation step is needed
        // for it. Top-level keys that are not in the data stay in the document.
        co_await card.set(data, docs::SetOptions{.merge = true});
    } else {
        // No template means no document, which watchHealthCardTemplate reports as nullopt.
        co_await card.remove();
    }
    // The questionnaire once lay in the list document; a save takes any such copy out.
    const QVariantMap cleanup{{QStringLiteral("updatedAt"), now()}, {QStringLiteral("healthCard"), gone()}};
    // The merge is essential: a plain set would replace the whole catalog with these two fields,
    // and the removal marker is only valid in a merging set.
    co_await list.set(cleanup, docs::SetOptions{.merge = true});
}

// ---- streams ----

std::unique_ptr<CatalogSubscription> ServicesRepository::watchServicesList(
    base::BusinessPath business, std::function<void(const ServicesListDoc &)> onData, ErrorHandler onError) const {
    // The subscription gets its own reference and reader, so it goes on working without the
    // repository.
    auto sub = std::make_unique<ServicesListSubscription>(translationsRef(business), m_readTranslations,
                                                          std::move(onData), std::move(onError));
    // The listener holds a plain pointer, which is valid as long as the subscription lives; its
    // destructor removes the listener. The caller therefore has to keep the returned object, since
    // dropping it ends the delivery.
    ServicesListSubscription *raw = sub.get();
    sub->m_registration =
        listRef(business).addSnapshotListener([raw](const docs::DocumentSnapshot &snap) { raw->push(snap); },
                                              [raw](const docs::DocsError &e) { raw->fail(e.message()); });
    return sub;
}

docs::ListenerRegistration ServicesRepository::watchServicesListDocument(base::BusinessPath business,
                                                                         docs::DocumentListener onNext,
                                                                         docs::ErrorListener onError) const {
    // Hands on the bare snapshots of the list: no translations are merged and nothing is parsed.
    // The caller gets the registration itself and has to remove it.
    return listRef(business).addSnapshotListener(std::move(onNext), std::move(onError));
}

std::unique_ptr<CatalogSubscription> ServicesRepository::watchInventory(
    base::BusinessPath business, std::function<void(const ServicesInventoryDoc &)> onData, ErrorHandler onError) const {
    // The plain base class is enough here. Parsing needs no further read and so no wait, and the
    // snapshots are passed on in the order they arrive.
    auto sub = std::make_unique<CatalogSubscription>();
    CatalogSubscription *raw = sub.get();
    auto deliver = [raw, onData, onError](const docs::DocumentSnapshot &snap) {
        if (raw->m_cancelled) return;
        std::optional<ServicesInventoryDoc> doc;
        QString failure;
        try {
            // A missing document becomes the empty inventory, so onData is called for it too.
            doc = ServicesInventoryDoc::fromMap(snap.exists() ? std::optional<QVariantMap>(snap.data()) : std::nullopt);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        // Called outside the try block, so that an exception from the handler is not taken for a
        // parsing failure.
        if (doc) {
            if (onData) onData(*doc);
        } else if (onError) {
            onError(failure);
        }
    };
    auto fail = [raw, onError](const docs::DocsError &e) {
        if (!raw->m_cancelled && onError) onError(e.message());
    };
    sub->m_registration = inventoryRef(business).addSnapshotListener(deliver, fail);
    return sub;
}

std::unique_ptr<CatalogSubscription> ServicesRepository::watchHealthCardTemplate(
    base::BusinessPath business, std::function<void(const std::optional<HealthCardTemplate> &)> onData,
    ErrorHandler onError) const {
    auto sub = std::make_unique<CatalogSubscription>();
    CatalogSubscription *raw = sub.get();
    auto deliver = [raw, onData, onError](const docs::DocumentSnapshot &snap) {
        if (raw->m_cancelled) return;
        std::optional<HealthCardTemplate> tpl;
        try {
            // The handler gets nullopt in three cases: the document is missing, it is empty, or
            // the template in it is not enabled. Callers cannot tell these apart.
            if (snap.exists() && !snap.data().isEmpty()) {
                HealthCardTemplate read = HealthCardTemplate::fromMap(snap.data());
                if (read.isEnabled()) tpl = std::move(read);
            }
        } catch (...) {
            if (onError) onError(errorText(std::current_exception()));
            // Leaves before onData, as nullopt there would wrongly say that there is no template.
            return;
        }
        if (onData) onData(tpl);
    };
    auto fail = [raw, onError](const docs::DocsError &e) {
        if (!raw->m_cancelled && onError) onError(e.message());
    };
    const docs::DocumentReference ref = ServicesFirestorePaths::servicesHealthCardDocRef(business, *m_firestore);
    sub->m_registration = ref.addSnapshotListener(deliver, fail);
    return sub;
}

// ---- overlay ----

void ServicesRepository::mergeLocalizedField(QVariantMap &target, const QVariantMap &source, const QString &field) {
    // Merges one localized map by language: {"sr-Latn": "Boja"} with {"en": "Colour"} gives both.
    // For a language present in both, the source wins. If the source has no map there, the target
    // stays untouched.
    const auto from = base::asMap(source.value(field));
    if (!from) return;
    QVariantMap merged = base::asMap(target.value(field)).value_or(QVariantMap());
    for (auto it = from->cbegin(); it != from->cend(); ++it) merged.insert(it.key(), it.value());
    target.insert(field, merged);
}

namespace {

// Map elements of a list by their trimmed "id"; empty ids skipped, a later duplicate wins.
QHash<QString, QVariantMap> indexById(const QVariantList &list) {
    QHash<QString, QVariantMap> out;
    for (const QVariant &v : list) {
        const auto m = base::asMap(v);
        if (!m) continue;
        const QString id = base::textForm(m->value(QStringLiteral("id"))).trimmed();
        if (!id.isEmpty()) out.insert(id, *m);
    }
    return out;
}

// Must shape the id exactly as indexById does, or the lookups in the overlay would miss.
QString trimmedId(const QVariantMap &m) { return base::textForm(m.value(QStringLiteral("id"))).trimmed(); }

}  // namespace

// Adds the translations to the raw list in place. It only enriches what the list has: a
// translation whose category, service, question or answer is gone is ignored, so leftovers cannot
// bring deleted entries back.
void ServicesRepository::applyTranslationsOverlay(QVariantMap &list, const QVariantMap &tr) {
    const QString kCategories = QStringLiteral("categories");
    const QString kServices = QStringLiteral("services");
    const QString kQuestionnaire = QStringLiteral("questionnaire");
    const QString kAnswers = QStringLiteral("answers");

    if (auto categories = base::asMap(list.value(kCategories))) {
        const QVariantMap trCategories = base::asMap(tr.value(kCategories)).value_or(QVariantMap());
        for (auto it = trCategories.cbegin(); it != trCategories.cend(); ++it) {
            // The map gives out a copy of the entry, so the changed copy has to be put back under
            // its key. The same holds for each level below.
            auto category = base::asMap(categories->value(it.key()));
            const auto value = base::asMap(it.value());
            if (!category || !value) continue;
            mergeLocalizedField(*category, *value, QStringLiteral("nameLocalized"));
            categories->insert(it.key(), *category);
        }
        list.insert(kCategories, *categories);
    }

    if (auto services = base::asMap(list.value(kServices))) {
        const QVariantMap trServices = base::asMap(tr.value(kServices)).value_or(QVariantMap());
        for (auto it = trServices.cbegin(); it != trServices.cend(); ++it) {
            auto service = base::asMap(services->value(it.key()));
            const auto value = base::asMap(it.value());
            if (!service || !value) continue;
            mergeLocalizedField(*service, *value, QStringLiteral("nameLocalized"));
            mergeLocalizedField(*service, *value, QStringLiteral("categoryNameLocalized"));
            const auto questions = base::asList(service->value(kQuestionnaire));
            const auto trQuestions = base::asList(value->value(kQuestionnaire));
            if (questions && trQuestions) {
                // Questions are paired by id: with [q1, q2] in the list and only q2 in the
                // translations, q2 gets its texts and q1 stays as it is, wherever q2 stands in the
                // other list.
                const QHash<QString, QVariantMap> byId = indexById(*trQuestions);
                // Starting from the full list keeps the order and the number of the questions;
                // elements that are skipped below remain unchanged.
                QVariantList merged = *questions;
                for (QVariant &qv : merged) {
                    auto question = base::asMap(qv);
                    if (!question) continue;
                    const QString id = trimmedId(*question);
                    // A question without an id cannot be paired and keeps just the texts of the
                    // list.
                    if (id.isEmpty() || !byId.contains(id)) continue;
                    const QVariantMap &trQuestion = byId[id];
                    mergeLocalizedField(*question, trQuestion, QStringLiteral("textLocalized"));
                    mergeLocalizedField(*question, trQuestion, QStringLiteral("descriptionLocalized"));
                    const auto answers = base::asList(question->value(kAnswers));
                    const auto trAnswers = base::asList(trQuestion.value(kAnswers));
                    if (answers && trAnswers) {
                        const QHash<QString, QVariantMap> answersById = indexById(*trAnswers);
                        QVariantList mergedAnswers = *answers;
                        for (QVariant &av : mergedAnswers) {
                            auto answer = base::asMap(av);
                            if (!answer) continue;
                            const QString answerId = trimmedId(*answer);
                            // Same pairing as for the questions, but only among the answers of
                            // this one question, so answer ids need to be unique only within it.
                            if (answerId.isEmpty() || !answersById.contains(answerId)) continue;
                            mergeLocalizedField(*answer, answersById[answerId], QStringLiteral("textLocalized"));
                            av = *answer;
                        }
                        // The answers have to go into the question before the question goes back
                        // into the list below; the other way round their texts would be lost.
                        question->insert(kAnswers, mergedAnswers);
                    }
                    qv = *question;
                }
                service->insert(kQuestionnaire, merged);
            }
            // Puts the service back with all its merged parts; the services map itself returns to
            // the list after the loop.
            services->insert(it.key(), *service);
        }
        list.insert(kServices, *services);
    }
}

}  // namespace settings
