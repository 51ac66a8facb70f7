#pragma once

#include "cloud/auth/caller.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace cloud {

// What every function may use of the backend.
class DocumentStore;

struct FunctionContext {
    QString projectId;
    QString dataDir;                 // the backend's data folder
    DocumentStore *store = nullptr;  // the documents part's store (null when it has none)
    QString storeUrl{};              // a database that several servers share (their runtime switches live there)
    QTimeZone zone = QTimeZone::systemTimeZone();  // of the bookings' days and times of day
};

// One call of a server function, as its handler sees it.
struct FunctionCall {
    QString name;
    QVariant data;  // the "data" of the request, time values decoded to docs::Timestamp
    Caller caller;  // anonymous when the request carried no token
    // The caller's owner record ("owners/<e-mail>"), when the caller is a user that has one.
    std::optional<QVariantMap> owner;
    const FunctionContext *context = nullptr;

    // `data` as a map; {} when it is not one.
    QVariantMap args() const { return data.toMap(); }
};

// A handler answers with the function's result (any value; time values are sent in the
// callable form) or throws docs::DocsError with a code and a readable Bosnian message.
// Handlers run on the backend's worker threads, several at once: what they share beyond the
// call (the store, files) must be safe from any thread.
using FunctionHandler = std::function<QVariant(const FunctionCall &)>;

enum class FunctionAccess {
    SignedIn,  // refused without a valid ID token
    Public,    // also without a token (the caller is then anonymous)
};

// Whether a call may write documents: one that may runs alone, after every request that came
// before it and before any that came after; one that only reads runs beside other readers. A
// long read whose answer stands whether or not it sees the commits around it runs outside that
// order altogether, so that it holds up no commit (of its business or any other).
enum class FunctionEffect {
    MayWrite,
    ReadsOnly,
    ReadsUnordered,
};

// The named server functions. Each family of functions has one file with a register function
// that adds its functions here (see function_families.cpp).
class FunctionRegistry {
public:
    struct Entry {
        FunctionHandler handler;
        FunctionAccess access = FunctionAccess::SignedIn;
        FunctionEffect effect = FunctionEffect::MayWrite;
    };

    // A later registration of the same name replaces the earlier one (on the server's thread).
    void add(const QString &name, FunctionHandler handler, FunctionAccess access = FunctionAccess::SignedIn,
             FunctionEffect effect = FunctionEffect::MayWrite);
    const Entry *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, Entry> m_entries;
};

}  // namespace cloud
