/*
 * Turns an e-mail address, a business path and a role into an owner record under "owners/" and
 * commits it. runGrant checks the arguments, opens the session, reads the person's present record
 * and the business document, and passes both to grantedOwnerRecord, which works out the new record
 * without touching the store. Either document may be missing: a new record is then started, or
 * defaults stand in for the business's values. The normalized address and path are used from the
 * checks onward, so the document id, the entry and the messages agree.
 */
#include "cloud/cli/grant_command.h"

#include "cloud/auth/email_address.h"
#include "cloud/cli/admin_session.h"
#include "cloud/cli/serve_command.h"
#include "cloud/rules/access_rules.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_path.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

namespace cloud {

namespace {

// Roles are compared exactly, including case: "Owner" is refused.
const QStringList kRoles{QStringLiteral("owner"), QStringLiteral("manager"), QStringLiteral("employee"),
                         QStringLiteral("employee_plus")};

// Returns the first value that is not blank, trying the short key before the long one. A missing
// key reads as an empty string, so an empty result means neither key had a usable text.
QString textOf(const QVariantMap &doc, const char *shortKey, const char *longKey) {
    for (const char *key : {shortKey, longKey}) {
        const QString v = doc.value(QLatin1String(key)).toString().trimmed();
        if (!v.isEmpty()) return v;
    }
    return QString();
}

// "business_<city>/<id>" with plain segments only: what an administrator types by hand.
bool isBusinessPath(const QString &text) {
    // The city part allows lower-case letters only, while the id may also have capitals. These
    // patterns come on top of what BusinessPath accepts.
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9_-]+$"));
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const base::BusinessPath path = base::BusinessPath::parse(text);
    return path.isValid() && slug.match(path.citySlug()).hasMatch() && id.match(path.businessId()).hasMatch();
}

int runGrant(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gives a person access to a business: creates or completes the owner record with an active "
                       "entry for the business and the role (owner, manager, employee or employee_plus)."));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    parser.addOption(dataOption);
    parser.addOption(AdminSession::storeOption());
    const QCommandLineOption employeeOption(
        QStringLiteral("employee-id"),
        QStringLiteral("The employee whose own figures the person sees in the worker overview."), QStringLiteral("ID"));
    parser.addOption(employeeOption);
    parser.addPositionalArgument(QStringLiteral("EMAIL"), QStringLiteral("The person's e-mail address."));
    parser.addPositionalArgument(QStringLiteral("BUSINESS_PATH"), QStringLiteral("business_<city>/<id>"));
    parser.addPositionalArgument(QStringLiteral("ROLE"), kRoles.join(QStringLiteral(", ")));
    parser.addHelpOption();
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud grant")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList pos = parser.positionalArguments();
    if (pos.size() != 3) {
        err << "Usage: zentavo-cloud grant EMAIL BUSINESS_PATH ROLE [--employee-id ID] [--data DIR]\n";
        return 2;
    }
    // Normalized before it is checked, because this form becomes the document id and the key of
    // the account lookup. The error messages quote the text as typed.
    const QString email = EmailAddress::normalize(pos[0]);
    const QString businessPath = AccessRules::normalizeBusinessPath(pos[1]);
    const QString role = pos[2].trimmed();
    if (!EmailAddress::isValid(email)) {
        err << "Not a valid e-mail address: \"" << pos[0] << "\".\n";
        return 2;
    }
    if (!isBusinessPath(businessPath)) {
        err << "Not a business path: \"" << pos[1] << "\" (expected business_<city>/<id>).\n";
        return 2;
    }
    if (!kRoles.contains(role)) {
        err << "Unknown role \"" << role << "\"; one of: " << kRoles.join(QStringLiteral(", ")) << ".\n";
        return 2;
    }
    // Stays empty when the option is not given, which leaves a link already in the entry as it is.
    // An option given with an empty value fails the pattern, so this command can't be used to
    // clear a link.
    std::optional<QString> employeeId;
    if (parser.isSet(employeeOption)) {
        static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9_-]+$"));
        employeeId = parser.value(employeeOption).trimmed();
        if (!idForm.match(*employeeId).hasMatch()) {
            err << "Not an employee id: \"" << parser.value(employeeOption) << "\".\n";
            return 2;
        }
    }
    auto session = AdminSession::open(parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir(), err,
                                      parser.value(QStringLiteral("store")));
    if (!session) return 1;
    try {
        const QString recordPath = QStringLiteral("owners/") + email;
        const auto existing = session->store().get(Caller::system(), recordPath);
        const auto business = session->store().get(Caller::system(), businessPath);
        const QVariantMap record =
            grantedOwnerRecord(existing ? std::optional(existing->fields) : std::nullopt, email, businessPath, role,
                               business ? std::optional(business->fields) : std::nullopt, employeeId);
        // The record was built from the stored fields, so keys that the grant does not touch are
        // written back with it.
        session->store().commit(Caller::system(), {docs::WriteBuilder::set(recordPath, record)});
        out << (existing ? "Owner record completed: " : "Owner record created: ") << email << " is " << role << " of "
            << businessPath << ".\n";
        // The two notes do not change the exit code: a grant may come before the business document
        // or the account exists.
        if (!business)
            out << "Note: the business document " << businessPath
                << " does not exist yet; the entry's flow is \"slots\".\n";
        if (!session->accounts().findByEmail(email))
            out << "Note: no account has this address yet; the person can register with it "
                   "(or use zentavo-cloud add-user).\n";
        return 0;
    } catch (const docs::DocsError &e) {
        err << "The owner record could not be written: " << e.message() << "\n";
        return 1;
    }
}

}  // namespace

// Starts from a copy of the existing record, so unknown keys survive, then rebuilds the two lists
// and sets the record's own fields. The caller must pass an already normalized businessPath, since
// it is compared with normalized entries and stored as given.
QVariantMap grantedOwnerRecord(const std::optional<QVariantMap> &existing, const QString &email,
                               const QString &businessPath, const QString &role,
                               const std::optional<QVariantMap> &business, const std::optional<QString> &employeeId) {
    QVariantMap record = existing.value_or(QVariantMap());
    const QVariantMap biz = business.value_or(QVariantMap());
    // Flow and display name are fallbacks for an entry that lacks them. With no business document,
    // "business_banja_luka/demo-salon" gives the flow "slots" and the name "demo salon", made from
    // the part after the slash with its hyphens turned into spaces.
    QString flow = textOf(biz, "f", "flow");
    if (flow.isEmpty()) flow = QStringLiteral("slots");
    QString displayName = textOf(biz, "n", "name");
    if (displayName.isEmpty())
        displayName = businessPath.section(QLatin1Char('/'), 1).replace(QLatin1Char('-'), QLatin1Char(' '));

    QVariantList levels;
    bool found = false;
    for (const QVariant &element : record.value(QStringLiteral("accessLevels")).toList()) {
        if (element.typeId() != QMetaType::QVariantMap) continue;  // the sign-in refuses records with such elements
        QVariantMap e = element.toMap();
        // Both sides are compared in normalized form, so an entry with another spelling of the
        // path is updated instead of doubled. Only the first match is changed; the remaining
        // entries pass through in their order.
        if (!found &&
            AccessRules::normalizeBusinessPath(e.value(QStringLiteral("businessPath")).toString()) == businessPath) {
            found = true;
            // Rewritten in normalized form because the employee step below looks the entry up by
            // exact text.
            e.insert(QStringLiteral("businessPath"), businessPath);
            e.insert(QStringLiteral("role"), role);
            e.insert(QStringLiteral("active"), true);
            // A blank flow is filled in, but a display name is added only when its key is absent,
            // so a name stored as empty stays empty.
            if (e.value(QStringLiteral("flow")).toString().trimmed().isEmpty()) e.insert(QStringLiteral("flow"), flow);
            if (!e.contains(QStringLiteral("displayName"))) e.insert(QStringLiteral("displayName"), displayName);
        }
        levels << e;
    }
    if (!found)
        levels << QVariantMap{{QStringLiteral("businessPath"), businessPath},
                              {QStringLiteral("displayName"), displayName},
                              {QStringLiteral("flow"), flow},
                              {QStringLiteral("role"), role},
                              {QStringLiteral("active"), true},
                              {QStringLiteral("grantedFeatures"), QVariantMap()}};
    // Done after the entry is updated or appended, so both cases get the link. toMap() returns a
    // copy, which has to be assigned back to the list element.
    if (employeeId) {
        for (QVariant &element : levels) {
            QVariantMap e = element.toMap();
            if (e.value(QStringLiteral("businessPath")).toString() != businessPath) continue;
            e.insert(QStringLiteral("employeeId"), *employeeId);
            element = e;
        }
    }
    // Keeps the order while dropping repeats and values that are not strings: "a", "b", "a", 5
    // becomes "a", "b". The granted path goes at the end unless it is already there.
    QVariantList assigned;
    for (const QVariant &p : record.value(QStringLiteral("assignedBusinesses")).toList())
        if (p.typeId() == QMetaType::QString && !assigned.contains(p)) assigned << p;
    if (!assigned.contains(businessPath)) assigned << businessPath;

    record.insert(QStringLiteral("email"), email);
    // This switches on the whole record, including one that was off before, while the other
    // entries keep their own active values.
    record.insert(QStringLiteral("active"), true);
    record.insert(QStringLiteral("accessLevels"), levels);
    record.insert(QStringLiteral("assignedBusinesses"), assigned);
    // An existing record keeps its creation time; the update time is set by each grant.
    if (!existing) record.insert(QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp());
    record.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    return record;
}

// The name is repeated in runGrant's parser call and usage text, so a rename has to change those
// too.
CliCommand grantCommand() {
    return CliCommand{QStringLiteral("grant"),
                      QStringLiteral("EMAIL BUSINESS_PATH ROLE [--employee-id ID] [--data DIR]"),
                      QStringLiteral("give a person an active access entry for a business"), runGrant};
}

}  // namespace cloud
