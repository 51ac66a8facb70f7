#pragma once

// The staff access operations on the owner access documents ("owners/<e-mail>"): adding a
// person's access to a business (or extending the person's record), editing it, removing it,
// listing the people with access, and which features the signed-in owner may grant. Each change
// runs as one transaction on the person's document.

#include "features/home/access/access_user_vm.h"
#include "features/home/access/granted_feature_key.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}
namespace platform {
class AuthClient;
}

namespace home {

// What the add writes: the person, the access entry and who grants it.
struct AddAccessRequest {
    QString email;  // normalised
    QString firstName;
    QString lastName;
    QString phone;
    QString role;
    bool active = true;          // the form's switch: the entry's access and, where the record is this
                                 // business's alone, the account's
    FeatureMap grantedFeatures;  // sanitised
    QString businessPath;        // normalised
    QString businessDisplayName;
    QString businessFlow;
    QString callerEmail;  // the signed-in owner (normalised)
};

// What the edit writes over the person's entry for the row's business.
struct EditAccessRequest {
    AccessUserVm user;
    QString firstName;
    QString lastName;
    QString phone;
    QString role;
    bool active = true;
    FeatureMap grantedFeatures;
    QString flow;
    QString displayName;
    QString callerEmail;
};

// The grantable features and the form's first selection.
struct AssignableFeatures {
    FeatureMap assignable;
    FeatureMap selected;
};

class OwnerAccessRepository {
public:
    explicit OwnerAccessRepository(docs::Firestore &firestore) : m_firestore(firestore) {}

    // Trimmed and lower-cased.
    static QString normalizeEmail(const QString &email);
    // Trimmed, without one trailing "/".
    static QString normalizeBusinessPath(const QString &path);
    // Whether a normalised address may name a person's document: an "@" and a ".", exactly one
    // "@", and no "/", white space or control character.
    static bool isValidEmail(const QString &normalized);
    // The first map of "accessLevels" whose "businessPath" equals `businessPath`.
    static std::optional<QVariantMap> accessForBusiness(const QVariantMap &data, const QString &businessPath);
    // Every grantable key (true in `assignable`) with the selection's value; nothing else.
    static FeatureMap sanitizeGrantedFeatures(const FeatureMap &assignable, const FeatureMap &selection);

    // Failures carry the message shown after "Greška: " (the store's, or the messages below).
    QCoro::Task<> addAccess(AddAccessRequest request) const;
    // "Owner document does not exist." when the person's document is gone, "Access entry does not
    // exist." when its entry for the business is.
    QCoro::Task<> editAccess(EditAccessRequest request) const;
    // Nothing to do (and no failure) when the person's document is gone.
    QCoro::Task<> removeAccess(QString businessPath, QString email, QString callerEmail) const;
    // The people with an entry for the business, sorted by name (those without one first).
    QCoro::Task<QList<AccessUserVm>> loadAccessUsers(QString businessPath) const;
    // The features `email`'s own record grants (exactly true), else calendar and clients; never
    // fails.
    QCoro::Task<AssignableFeatures> loadAssignableFeatures(QString email) const;

    // Refused before anything is written: an owner's change that takes away the own access.
    static QString ownLockOutMessage();

private:
    docs::Firestore &m_firestore;
};

}  // namespace home
