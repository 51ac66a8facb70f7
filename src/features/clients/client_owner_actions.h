#pragma once

// The owner's changes to one client: tag (with blocking), phone, loyalty percentage and balance,
// and the two exemptions. Each change of the client writes the record and the client's entry of
// the clients index together (one batch, or one transaction where the change depends on what is
// stored), so that the list and the record never disagree; the pages
// show the result through their live documents.

#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace docs {
class Firestore;
class DocumentReference;
}  // namespace docs

namespace clients {

class ClientOwnerActions {
public:
    static constexpr int kMaxPhoneLength = 40;

    // `clientId` is the record's document id; one that is not a single safe path segment names
    // no client (every action then fails with "Klijent ne postoji.").
    ClientOwnerActions(docs::Firestore &firestore, base::BusinessPath business, QString clientId);

    static bool isUsableClientId(const QString &clientId);

    // The record's e-mail (as stored) decides the index key and the blocked key; the stored tag
    // decides blocking and the stored loyalty fraction goes to the index, read in one
    // transaction with the writes.
    QCoro::Task<> setTag(QString email, QString newTag);
    // An empty phone deletes it from the record and the index entry.
    QCoro::Task<> setPhone(QString phone, QString email);
    // `percent` 0..100 (stored as its fraction).
    QCoro::Task<> setLoyaltyPercentage(double percent, QString email);
    // Writes `newBalance` (units of 100 KM) only while the stored balance is still the
    // `confirmedBalance` the owner saw; otherwise writes nothing and fails with a message.
    QCoro::Task<> adjustLoyaltyBalance(double confirmedBalance, double newBalance, QString email);
    QCoro::Task<> setConsultationExemption(bool exempt);
    QCoro::Task<> setHealthCardExemption(bool exempt);

    // The fields of the clients index each change merges (for tests and the size check).
    QVariantMap indexFieldsForTag(const QString &email, const QString &tag, double loyaltyFraction) const;
    QString indexKey(const QString &email) const;

    static QString staleBalanceMessage(bool english);

    // The documents the client's page follows: the record, the business, its whitelisted
    // clients and the client's health card.
    docs::DocumentReference recordRef() const;
    docs::DocumentReference businessRef() const;
    docs::DocumentReference whitelistRef() const;
    docs::DocumentReference healthCardRef() const;

private:
    docs::DocumentReference indexRef() const;
    void checkClientId() const;
    QCoro::Task<> checkIndexRoom(QVariantMap indexFields) const;
    QCoro::Task<> setExemption(QString flag, bool exempt);

    docs::Firestore &m_firestore;
    base::BusinessPath m_business;
    QString m_clientId;
};

}  // namespace clients
