#pragma once

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace cloud {

class Accounts;

struct DemoSeedOptions {
    QString ownerEmail = QStringLiteral("demo@zentavo.local");
    QString citySlug = QStringLiteral("banja_luka");
    QString businessId = QStringLiteral("demo-salon");
    QString restaurantId = QStringLiteral("demo-restoran");  // the second store, a restaurant
    QDate today = QDate::currentDate();                      // the week shown is the one that holds this day
};

struct DemoSeedResult {
    QString email;
    QString password;  // generated; shown once
    QString businessPath;
    int documents = 0;
};

// A demo business to try the desk with: its business document, employees, services, clients
// and a week of reservations (with their used slots), and a verified owner account whose
// password is generated; the same owner's second store is a restaurant with floor plans, tables
// and a week of table reservations. The documents have the formats the desk reads.
class DemoSeed {
public:
    using Options = DemoSeedOptions;
    using Result = DemoSeedResult;

    using Documents = QList<QPair<QString, QVariantMap>>;  // path -> fields (server-time markers allowed)
    // Writes all documents in one commit; throws on failure.
    using Commit = std::function<void(const Documents &)>;

    static QString businessPath(const Options &options);
    static QString restaurantPath(const Options &options);
    // The documents of the demo, for the owner of `ownerEmail`.
    static Documents documents(const Options &options);
    // Refuses (throws std::runtime_error with a readable message) when the owner account exists
    // already; otherwise commits the documents, then creates the verified owner account.
    static Result run(Accounts &accounts, const Commit &commit, const Options &options = Options());
    // Writes the credentials to `path`, readable by its owner only (the desk shows where).
    static bool writeCredentials(const QString &path, const Result &result, QString *error = nullptr);
};

}  // namespace cloud
