#include "cloud/rules/access_rules.h"

#include "platform/docs/model/value.h"
#include "shared/base/business_docs.h"
#include "shared/base/owner_record_businesses.h"
#include "shared/base/value_readers.h"

#include <QtCore/QSet>

namespace cloud {

namespace {

using Op = AccessRequest::Operation;

const QString kOwners = QStringLiteral("owners");
const QString kAppUpdate = QStringLiteral("config/app_update");
const QString kServices = QStringLiteral("services");
const QString kAccessLevels = QStringLiteral("accessLevels");
const QString kAssigned = QStringLiteral("assignedBusinesses");
const QString kBusinessPathKey = QStringLiteral("businessPath");

QString entryPath(const QVariant &element) {
    if (element.typeId() != QMetaType::QVariantMap) return QString();
    const QVariant p = element.toMap().value(kBusinessPathKey);
    return p.typeId() == QMetaType::QString ? AccessRules::normalizeBusinessPath(p.toString()) : QString();
}

// The active access entries of an active owner record, by business path.
QList<AccessRules::BusinessAccess> grants(const docs::Document &record) {
    QList<AccessRules::BusinessAccess> out;
    if (!base::isTrue(record.fields.value(QStringLiteral("active")))) return out;
    for (const QVariant &element : record.fields.value(kAccessLevels).toList()) {
        const QString path = entryPath(element);
        if (path.isEmpty() || AccessRules::businessPathOf(path) != path) continue;
        const QVariantMap entry = element.toMap();
        if (base::isFalse(entry.value(QStringLiteral("active")))) continue;  // absent counts as active
        out.append({path, entry.value(QStringLiteral("role")).toString(), entry});
    }
    return out;
}

// The caller's own owner record; only a verified address speaks for its record.
std::optional<docs::Document> ownRecord(const Caller &caller, const AccessRules::Reader &read) {
    if (!caller.isUser() || !caller.emailVerified || caller.email.isEmpty() || !read) return std::nullopt;
    return read(kOwners + QLatin1Char('/') + caller.email);
}

// The businesses an owner record makes its person an active "owner" of.
QStringList ownedBusinesses(const docs::Document &record) {
    QStringList out;
    for (const auto &g : grants(record))
        if (g.role == QLatin1String("owner") && !out.contains(g.businessPath)) out << g.businessPath;
    return out;
}

QStringList ownedBusinesses(const Caller &caller, const AccessRules::Reader &read) {
    const auto record = ownRecord(caller, read);
    return record ? ownedBusinesses(*record) : QStringList();
}

// The features an owner may grant to others: those of the owner's own "features" that are the
// boolean true, and always the basic pair (what the staff page offers when it has nothing else).
QSet<QString> grantableFeatures(const docs::Document &record) {
    QSet<QString> out{QStringLiteral("calendar"), QStringLiteral("clients")};
    const QVariantMap features = record.fields.value(QStringLiteral("features")).toMap();
    for (auto it = features.cbegin(); it != features.cend(); ++it)
        if (base::isTrue(it.value())) out.insert(it.key());
    return out;
}

// The features granted (true) by the record's entries for `businessPath`.
QSet<QString> grantedFeatures(const QVariantMap &fields, const QString &businessPath) {
    QSet<QString> out;
    for (const QVariant &element : fields.value(kAccessLevels).toList()) {
        if (entryPath(element) != businessPath) continue;
        const QVariantMap granted = element.toMap().value(QStringLiteral("grantedFeatures")).toMap();
        for (auto it = granted.cbegin(); it != granted.cend(); ++it)
            if (base::isTrue(it.value())) out.insert(it.key());
    }
    return out;
}

bool sameField(const QVariantMap &before, const QVariantMap &after, const QString &key) {
    if (before.contains(key) != after.contains(key)) return false;
    return !before.contains(key) || docs::identicalValues(before.value(key), after.value(key));
}

bool onlyKeysChanged(const QVariantMap &before, const QVariantMap &after, const QSet<QString> &allowed) {
    QSet<QString> keys(before.keyBegin(), before.keyEnd());
    for (auto it = after.keyBegin(); it != after.keyEnd(); ++it) keys.insert(*it);
    for (const QString &key : keys)
        if (!allowed.contains(key) && !sameField(before, after, key)) return false;
    return true;
}

// A list as the staff screens' add leaves it, without the parts that belong to `businessPath`:
// of "accessLevels" the maps that are not its entries, of "assignedBusinesses" the texts that
// are not its path, each once. Anything that is not a list stays as it is.
QVariant withoutBusiness(const QVariant &value, const QString &businessPath, bool entries) {
    if (!value.isValid() || value.typeId() != QMetaType::QVariantList) return value;
    QVariantList kept;
    for (const QVariant &element : value.toList()) {
        if (entries) {
            if (element.typeId() == QMetaType::QVariantMap && entryPath(element) != businessPath) kept << element;
        } else if (element.typeId() == QMetaType::QString &&
                   AccessRules::normalizeBusinessPath(element.toString()) != businessPath && !kept.contains(element)) {
            kept << element;
        }
    }
    return kept;
}

bool sameOutside(const QVariantMap &before, const QVariantMap &after, const QString &key, const QString &businessPath,
                 bool entries) {
    const QVariant b = withoutBusiness(before.value(key), businessPath, entries);
    const QVariant a = withoutBusiness(after.value(key), businessPath, entries);
    const bool bEmpty = !b.isValid() || (b.typeId() == QMetaType::QVariantList && b.toList().isEmpty());
    const bool aEmpty = !a.isValid() || (a.typeId() == QMetaType::QVariantList && a.toList().isEmpty());
    if (bEmpty && aEmpty) return true;
    return b.isValid() && a.isValid() && docs::identicalValues(b, a);
}

bool hasEntryFor(const QVariantMap &fields, const QString &businessPath) {
    for (const QVariant &element : fields.value(kAccessLevels).toList())
        if (entryPath(element) == businessPath) return true;
    return false;
}

bool assigns(const QVariantMap &fields, const QString &businessPath) {
    for (const QVariant &element : fields.value(kAssigned).toList())
        if (element.typeId() == QMetaType::QString &&
            AccessRules::normalizeBusinessPath(element.toString()) == businessPath)
            return true;
    return false;
}

// What an owner of `businessPath` may do to a person's record: change that business's entry and
// its element of "assignedBusinesses" (and the time of the change), never leaving an entry that
// the business's list of people (which follows "assignedBusinesses") would not show. The
// person's address may be written as the record's id. A new record, or one that names no other
// business, may also take the person's name, phone and account switch; another business's
// people keep theirs. A feature newly granted must be one the owner may grant (grants made
// earlier, perhaps by another owner, stay).
bool changesOnlyBusiness(const docs::Document *existing, const docs::Document &incoming, const QString &businessPath,
                         const QSet<QString> &grantable) {
    const QVariantMap before = existing ? existing->fields : QVariantMap();
    const QVariantMap &after = incoming.fields;
    const QSet<QString> granted = grantedFeatures(before, businessPath);
    for (const QString &feature : grantedFeatures(after, businessPath))
        if (!granted.contains(feature) && !grantable.contains(feature)) return false;
    if (hasEntryFor(after, businessPath) && !assigns(after, businessPath)) return false;
    const QVariant email = after.value(QStringLiteral("email"));
    if (email.isValid() && !(email.typeId() == QMetaType::QString && email.toString() == incoming.id())) return false;
    QSet<QString> allowed{kAccessLevels, kAssigned, QStringLiteral("updatedAt"), QStringLiteral("email")};
    if (!existing) allowed += QStringLiteral("createdAt");
    if (!existing || !base::OwnerRecordBusinesses::namesOtherThan(before, businessPath))
        allowed += {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("phone"),
                    QStringLiteral("active")};
    return onlyKeysChanged(before, after, allowed) && sameOutside(before, after, kAccessLevels, businessPath, true) &&
           sameOutside(before, after, kAssigned, businessPath, false);
}

// An owner's change of the own record may not take away the owner's own access to the business
// it is made for: the account switch and an active "owner" entry stay.
bool keepsOwnOwnership(const docs::Document &incoming, const QString &businessPath) {
    return ownedBusinesses(incoming).contains(businessPath);
}

// The people of a business are listed by one query: "assignedBusinesses" array-contains the
// business path, for an active owner of that business.
bool listsOwnedBusiness(const Caller &caller, const AccessRequest &request) {
    if (!request.query) return false;
    const docs::StructuredQuery &q = *request.query;
    if (q.filters.size() != 1) return false;
    const docs::FieldFilter &f = q.filters.first();
    if (f.op != docs::FieldFilter::Op::ArrayContains || !(f.field == docs::FieldPath{kAssigned}) ||
        f.value.typeId() != QMetaType::QString)
        return false;
    return ownedBusinesses(caller, request.read).contains(f.value.toString());
}

bool ownerRecordAccess(const Caller &caller, const AccessRequest &request, const QString &id) {
    const bool self = caller.emailVerified && !caller.email.isEmpty() && id == caller.email;
    // Of another person's record, the staff screens need one read at a time: the list of a
    // business's people (one query), and each add, edit or removal reading the one record it
    // writes back. Nothing follows another's record live or reads many at once.
    const bool once = request.reach == AccessRequest::Reach::One;
    switch (request.operation) {
    case Op::List: return id.isEmpty() && once && listsOwnedBusiness(caller, request);
    case Op::Get:
        // An owner adding a person reads the person's record first, whatever businesses it names
        // (the add writes them back as they are), and learns that a person has no record yet.
        return self || (once && !ownedBusinesses(caller, request.read).isEmpty());
    case Op::Delete: return self;
    case Op::Create:
    case Op::Update: {
        if (!request.incoming) return false;
        if (self &&
            onlyKeysChanged(request.existing ? request.existing->fields : QVariantMap(), request.incoming->fields,
                            {QStringLiteral("defaultLanguage"), QStringLiteral("updatedAt")}))
            return true;
        const auto record = ownRecord(caller, request.read);
        if (!record) return false;
        const QSet<QString> grantable = grantableFeatures(*record);
        for (const QString &p : ownedBusinesses(*record)) {
            if (!changesOnlyBusiness(request.existing, *request.incoming, p, grantable)) continue;
            if (self && !keepsOwnOwnership(*request.incoming, p)) continue;
            return true;
        }
        return false;
    }
    }
    return false;
}

bool isManagingRole(const QString &role) { return role == QLatin1String("owner") || role == QLatin1String("manager"); }

// An entry of "emps" that changed only in its "clientBookingFilter".
bool onlyClientFiltersChanged(const docs::Document *existing, const docs::Document *incoming) {
    if (!existing || !incoming) return false;
    const QString emps = QStringLiteral("emps");
    if (!onlyKeysChanged(existing->fields, incoming->fields, {emps})) return false;
    const QVariant before = existing->fields.value(emps);
    const QVariant after = incoming->fields.value(emps);
    if (before.typeId() != QMetaType::QVariantMap || after.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap b = before.toMap();
    const QVariantMap a = after.toMap();
    if (QSet<QString>(b.keyBegin(), b.keyEnd()) != QSet<QString>(a.keyBegin(), a.keyEnd())) return false;
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const QVariant next = a.value(it.key());
        if (it.value().typeId() != QMetaType::QVariantMap || next.typeId() != QMetaType::QVariantMap) {
            if (!docs::identicalValues(it.value(), next)) return false;
            continue;
        }
        if (!onlyKeysChanged(it.value().toMap(), next.toMap(), {QStringLiteral("clientBookingFilter")})) return false;
    }
    return true;
}

// The employees list and the pay percentages are staff records: every role with access reads
// them, only owners and managers change them. Other roles (the client screens) may change only
// the employees' client booking filters.
bool staffRecordWriteAllowed(const AccessRules::BusinessAccess &access, const AccessRequest &request,
                             const QString &businessPath) {
    if (request.operation == Op::Get || request.operation == Op::List) return true;
    const base::BusinessPath business = base::BusinessPath::parse(businessPath);
    const bool employees = request.path == base::BusinessDocs::employeesList(business);
    const bool payroll = request.path == base::BusinessDocs::payrollList(business);
    if (!employees && !payroll) return true;
    if (isManagingRole(access.role)) return true;
    return employees && request.operation == Op::Update && onlyClientFiltersChanged(request.existing, request.incoming);
}

bool textEquals(const QVariantMap &fields, const QString &key, const QString &expected) {
    const QVariant v = fields.value(key);
    return v.typeId() == QMetaType::QString && v.toString() == expected;
}

// Health cards hold clients' sensitive data. Switching them on or off is the owner's and the
// manager's; each acceptance of the obligations is a record that such a person makes once, in
// their own name (uid and e-mail of the caller), and that nobody changes or removes afterwards.
bool healthCardWriteAllowed(const Caller &caller, const AccessRules::BusinessAccess &access,
                            const AccessRequest &request, const QStringList &segments) {
    if (request.operation == Op::Get || request.operation == Op::List || segments.size() < 3) return true;
    const bool settings = segments[2] == QLatin1String("health_card_settings");
    const bool acceptances = segments[2] == QLatin1String("health_card_acceptances");
    if (!settings && !acceptances) return true;
    const QString role = access.role.trimmed().toLower();
    if (role != QLatin1String("owner") && role != QLatin1String("manager")) return false;
    if (settings) return true;
    if (request.operation != Op::Create || segments.size() != 4 || !request.incoming) return false;
    const QVariantMap &fields = request.incoming->fields;
    return !caller.uid.isEmpty() && textEquals(fields, QStringLiteral("acceptedByUid"), caller.uid) &&
           textEquals(fields, QStringLiteral("acceptedByEmail"), caller.email);
}

// The clients' reviews, with the owner's replies, and the announcements to the clients are the
// server functions' to write ("upsertOwnerReviewReply", "sendBusinessAnnouncement"); every role
// with access reads them.
bool writtenByBackendOnly(const QStringList &segments) {
    if (segments.size() < 3) return false;
    if (segments[2] == QLatin1String("announcements")) return true;
    return segments[2] == QLatin1String("meta") && segments.size() >= 4 &&
           (segments[3] == QLatin1String("reviews_meta") || segments[3].startsWith(QLatin1String("reviews_batch_")));
}

// A problem report: made once by a signed-in person, never read back, changed or removed by
// one. It holds exactly the report's fields, its own id, and the person who sends it as the
// verified caller (the name is the caller's to give; the account has none of its own).
bool reportCreateAllowed(const Caller &caller, const AccessRequest &request, const QStringList &segments) {
    if (request.operation != Op::Create || !request.incoming || segments.size() != 4 ||
        segments[1] != QLatin1String("owners") || segments[2] != QLatin1String("items"))
        return false;
    if (!caller.emailVerified || caller.uid.isEmpty()) return false;
    const QVariantMap &f = request.incoming->fields;
    static const QSet<QString> keys{
        QStringLiteral("reportId"),    QStringLiteral("kind"),      QStringLiteral("status"),
        QStringLiteral("createdAt"),   QStringLiteral("updatedAt"), QStringLiteral("category"),
        QStringLiteral("description"), QStringLiteral("sourceApp"), QStringLiteral("sourceScreen"),
        QStringLiteral("platform"),    QStringLiteral("reporter"),  QStringLiteral("context")};
    if (QSet<QString>(f.keyBegin(), f.keyEnd()) != keys) return false;
    static const QSet<QString> categories{
        QStringLiteral("technical_issue"),       QStringLiteral("reservations_problem"),
        QStringLiteral("notifications_problem"), QStringLiteral("login_problem"),
        QStringLiteral("translation_problem"),   QStringLiteral("other")};
    const QVariant category = f.value(QStringLiteral("category"));
    const QVariant description = f.value(QStringLiteral("description"));
    if (!textEquals(f, QStringLiteral("reportId"), segments[3]) ||
        !textEquals(f, QStringLiteral("kind"), QStringLiteral("general_issue")) ||
        !textEquals(f, QStringLiteral("status"), QStringLiteral("pending")) ||
        !textEquals(f, QStringLiteral("sourceApp"), QStringLiteral("owner")) ||
        !textEquals(f, QStringLiteral("sourceScreen"), QStringLiteral("home_page")) ||
        !textEquals(f, QStringLiteral("platform"), QStringLiteral("windows")) ||
        category.typeId() != QMetaType::QString || !categories.contains(category.toString()) ||
        description.typeId() != QMetaType::QString || description.toString().trimmed().isEmpty() ||
        !docs::isTimestamp(f.value(QStringLiteral("createdAt"))) ||
        !docs::isTimestamp(f.value(QStringLiteral("updatedAt"))))
        return false;
    const QVariant context = f.value(QStringLiteral("context"));
    if (context.typeId() != QMetaType::QVariantMap ||
        context.toMap() != QVariantMap{{QStringLiteral("section"), QStringLiteral("owner_home_general_issue")}})
        return false;
    const QVariant reporter = f.value(QStringLiteral("reporter"));
    if (reporter.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap who = reporter.toMap();
    const QVariant name = who.value(QStringLiteral("displayName"));
    return QSet<QString>(who.keyBegin(), who.keyEnd()) ==
               QSet<QString>{QStringLiteral("uid"), QStringLiteral("email"), QStringLiteral("displayName")} &&
           textEquals(who, QStringLiteral("uid"), caller.uid) &&
           textEquals(who, QStringLiteral("email"), caller.email) &&
           (name.typeId() == QMetaType::QString || docs::isNull(name));
}

}  // namespace

const QString &AccessRules::refusal() {
    static const QString text = QStringLiteral("Missing or insufficient permissions.");
    return text;
}

QString AccessRules::normalizeBusinessPath(const QString &path) {
    return base::OwnerRecordBusinesses::normalizePath(path);
}

QString AccessRules::businessPathOf(const QString &path) {
    const base::BusinessPath business = base::BusinessPath::enclosing(path);
    return business.isValid() ? business.path() : QString();
}

std::optional<AccessRules::BusinessAccess> AccessRules::businessAccess(const Caller &caller, const QString &path,
                                                                       const Reader &read) {
    const QString businessPath = businessPathOf(normalizeBusinessPath(path));
    if (businessPath.isEmpty()) return std::nullopt;
    if (caller.isSystem()) return BusinessAccess{businessPath, QStringLiteral("owner"), {}};
    const auto record = ownRecord(caller, read);
    if (!record) return std::nullopt;
    for (auto &g : grants(*record))
        if (g.businessPath == businessPath) return g;
    return std::nullopt;
}

std::optional<AccessRules::BusinessAccess> AccessRules::businessAccessById(const Caller &caller,
                                                                           const QString &businessId,
                                                                           const Reader &read) {
    if (businessId.isEmpty() || businessId.contains(QLatin1Char('/'))) return std::nullopt;
    if (caller.isSystem()) return BusinessAccess{QString(), QStringLiteral("owner"), {}};
    const auto record = ownRecord(caller, read);
    if (!record) return std::nullopt;
    for (auto &g : grants(*record))
        if (g.businessPath.section(QLatin1Char('/'), 1) == businessId) return g;
    return std::nullopt;
}

std::optional<docs::Document> AccessRules::ownerRecord(const Caller &caller, const Reader &read) {
    return ownRecord(caller, read);
}

bool AccessRules::mayAccess(const Caller &caller, const QString &businessPath, const Reader &read,
                            const QStringList &roles) {
    const auto access = businessAccess(caller, businessPath, read);
    return access && (roles.isEmpty() || roles.contains(access->role));
}

std::optional<QString> AccessRules::check(const Caller &caller, const AccessRequest &request) {
    if (caller.isSystem()) return std::nullopt;
    const QString &path = request.path;

    // The update check runs at start, usually before anyone has signed in, and must stop an
    // outdated desk then; the document holds only version numbers and download addresses.
    if (path == kAppUpdate) {
        if (request.operation == Op::Get) return std::nullopt;
        return refusal();
    }
    if (!caller.isUser()) return refusal();

    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.first() == kOwners) {
        const bool allowed = segments.size() == 1   ? ownerRecordAccess(caller, request, QString())
                             : segments.size() == 2 ? ownerRecordAccess(caller, request, segments[1])
                                                    : false;
        return allowed ? std::nullopt : std::optional<QString>(refusal());
    }

    if (segments.first() == QLatin1String("support_reports"))
        return reportCreateAllowed(caller, request, segments) ? std::nullopt : std::optional<QString>(refusal());

    const QString businessPath = businessPathOf(path);
    if (businessPath.isEmpty()) return refusal();
    const auto access = businessAccess(caller, businessPath, request.read);
    if (!access) return refusal();
    // The catalog ("services/...") is the owner's and the manager's to change; the staff read it.
    if (request.operation != Op::Get && request.operation != Op::List && segments.size() >= 3 &&
        segments[2] == kServices) {
        const QString role = access->role.trimmed().toLower();
        if (role != QLatin1String("owner") && role != QLatin1String("manager")) return refusal();
    }
    if (request.operation != Op::Get && request.operation != Op::List && writtenByBackendOnly(segments))
        return refusal();
    if (!staffRecordWriteAllowed(*access, request, businessPath)) return refusal();
    if (!healthCardWriteAllowed(caller, *access, request, segments)) return refusal();
    return std::nullopt;
}

}  // namespace cloud
