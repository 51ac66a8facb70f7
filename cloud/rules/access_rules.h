#pragma once

#include "cloud/auth/caller.h"
#include "cloud/store/access_policy.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace cloud {

// Who may read and write which documents. Deny by default:
//  - "config/app_update": read by anyone, signed in or not (the update check runs before
//    sign-in); written by none.
//  - "owners/<e-mail>": read by the verified user of that e-mail; that user's own writes may
//    change only "defaultLanguage" and "updatedAt", or delete the record. A verified, active
//    "owner" of a business may list the records that name the business (only by the query
//    "assignedBusinesses" array-contains its path) and read a person's record by its address
//    (the add of a person who works elsewhere too reads it first), each once: never followed
//    live, nor many records in one batch. It may change a person's record
//    only in that business's access entry and its element of "assignedBusinesses" (never
//    leaving an entry that the list would not show); the name, phone and account switch only
//    of a new record or of one that names no other business. Features newly granted are the
//    owner's own (or "calendar" and "clients"). An owner's change of the own record keeps the
//    own account switch and "owner" entry for that business.
//  - "support_reports/owners/items/<id>": created once by a verified user, with exactly the
//    report's fields and that user as its "reporter"; never read, changed or removed by one.
//  - "business_<city>/<id>" and everything below: read and written by verified users whose
//    owner record is active and holds an active access entry for that business. Of these, only
//    "owner" and "manager" write "employees/list" and "payroll/list"; other roles may change
//    only the employees' "clientBookingFilter" entries of the list. Only "owner" and "manager"
//    write "health_card_settings"; "health_card_acceptances" records are only created, by an
//    "owner" or "manager" whose uid and e-mail they carry ("acceptedByUid", "acceptedByEmail").
//    The reviews ("meta/reviews_meta", "meta/reviews_batch_<n>") and "announcements" are
//    written only by the server functions.
// The system caller (the backend itself, the admin commands) is not subject to the rules.
class AccessRules {
public:
    using Reader = std::function<std::optional<docs::Document>(const QString &path)>;

    // The caller's access to one business, as its owner record grants it.
    struct BusinessAccess {
        QString businessPath;  // "business_<city>/<id>"
        QString role;          // "owner", "manager", "employee", "employee_plus" (or as stored)
        QVariantMap entry;     // the access entry as stored
    };

    static const QString &refusal();  // "Missing or insufficient permissions."

    // The policy the document store consults: the refusal, or nullopt when allowed.
    static std::optional<QString> check(const Caller &caller, const AccessRequest &request);
    static AccessPolicy policy() { return &AccessRules::check; }

    // For the server functions and the media worker: the caller's access to the business at
    // `businessPath` (a path below it is accepted too), or nullopt when it has none. The system
    // caller has the role "owner" everywhere.
    static std::optional<BusinessAccess> businessAccess(const Caller &caller, const QString &businessPath,
                                                        const Reader &read);
    // The same for a business named by its id alone (the media worker's requests): the first
    // granted business whose id is `businessId`.
    static std::optional<BusinessAccess> businessAccessById(const Caller &caller, const QString &businessId,
                                                            const Reader &read);
    // The caller's owner record when the caller's address is verified (it speaks for no record
    // otherwise).
    static std::optional<docs::Document> ownerRecord(const Caller &caller, const Reader &read);
    // Whether the caller may change the business's data with one of `roles` (any role when empty).
    static bool mayAccess(const Caller &caller, const QString &businessPath, const Reader &read,
                          const QStringList &roles = {});

    // "business_<city>/<id>" of a document or collection path under a business; empty when the
    // path is not under one.
    static QString businessPathOf(const QString &path);
    // Trimmed, without one trailing "/" (as the owner records store their paths).
    static QString normalizeBusinessPath(const QString &path);
};

}  // namespace cloud
