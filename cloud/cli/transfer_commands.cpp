/*
 * Copies documents between a store and a file, with a count and a SHA-256 checksum to prove the
 * copy. Export streams the documents in scope into the file and ends it with both figures. Import
 * reads the whole file into memory and checks those figures before it opens the store, refuses if
 * any of the paths is taken, writes in batches and then sums up what the store gives back. Both
 * commands share the option handling in addStoreOptions and parse, and both rely on forEachStored
 * giving the documents in the same order.
 */
#include "cloud/cli/transfer_commands.h"

#include "cloud/cli/serve_command.h"
#include "cloud/store/document_store.h"
#include "cloud/store/pg_connection.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <variant>

namespace cloud {

namespace {

// The 16 raw bytes an export begins with. Import refuses a file that begins otherwise, so a new
// file layout needs a new mark here.
const QByteArray kMagic = QByteArrayLiteral("zentavo-export-1");
// The most documents handed to one restore call: 1200 go in as 500, 500 and 200.
constexpr qsizetype kRowsPerCommit = 500;

// Over the paths, times and bytes of the documents in path order: the same on both sides.
class Checksum {
public:
    // QDataStream writes a length before each text and byte array, so "ab" and "c" do not hash
    // like "a" and "bc". The order of the calls counts too: the same documents in another order
    // give another checksum.
    void add(const StoredDocument &d) {
        QByteArray row;
        QDataStream s(&row, QIODevice::WriteOnly);
        s << d.path << d.createTime.seconds << d.createTime.nanoseconds << d.updateTime.seconds
          << d.updateTime.nanoseconds << d.blob;
        m_hash.addData(row);
        ++m_count;
    }
    QString text() const { return QString::fromLatin1(m_hash.result().toHex()); }
    qint64 count() const { return m_count; }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_count = 0;
};

// Names the store to open. When storeUrl is filled, dataDir is empty; parse sees to that.
struct Where {
    QString dataDir;
    QString storeUrl;
};

void addStoreOptions(QCommandLineParser &parser) {
    parser.addOption({QStringLiteral("data"),
                      QStringLiteral("The embedded store's data folder (default: %1).").arg(defaultDataDir()),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("store"),
                      QStringLiteral("A PostgreSQL database instead (postgresql://USER@HOST:PORT/DATABASE)."),
                      QStringLiteral("URL")});
    parser.addOption({QStringLiteral("file"), QStringLiteral("The export file."), QStringLiteral("FILE")});
    parser.addHelpOption();
}

// The parsed options, or an exit code.
std::variant<Where, int> parse(QCommandLineParser &parser, const QString &name, const QStringList &args,
                               QTextStream &err) {
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud ") + name} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    // Both commands need --file, so its absence is caught here once, together with stray
    // arguments.
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(QStringLiteral("file"))) {
        err << "Give --file FILE.\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("data")) && parser.isSet(QStringLiteral("store"))) {
        err << "Give --data DIR or --store URL, not both.\n";
        return 2;
    }
    Where where;
    where.storeUrl = parser.value(QStringLiteral("store"));
    where.dataDir = parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data")) : defaultDataDir();
    // A database URL is judged before any store is opened, and it takes the place of the data
    // folder, whose default was filled in just above.
    if (!where.storeUrl.isEmpty()) {
        if (const auto refused = PgConnection::refusal(where.storeUrl)) {
            err << *refused << "\n";
            return 2;
        }
        where.dataDir.clear();
    }
    return where;
}

// Prints the reason itself and returns null on failure, so the callers only have to end with exit
// code 1.
std::unique_ptr<DocumentStore> openStore(const Where &where, QTextStream &err) {
    auto store = std::make_unique<DocumentStore>(where.dataDir, where.storeUrl);
    QString error;
    if (!store->open(&error)) {
        err << error << "\n";
        return nullptr;
    }
    return store;
}

// The added slash keeps neighbours out: for "business_a/1" the path "business_a/1/x" is in scope
// and "business_a/10" is not. An empty business takes in every document.
bool inScope(const QString &path, const QString &business) {
    return business.isEmpty() || path == business || path.startsWith(business + QLatin1Char('/'));
}

int runExport(const QStringList &args) {
    QTextStream out(stdout), err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the store's documents (or one business's) to a file."));
    addStoreOptions(parser);
    parser.addOption({QStringLiteral("business"),
                      QStringLiteral("Only this business and what lies below it (business_CITY/ID)."),
                      QStringLiteral("PATH")});
    auto parsed = parse(parser, QStringLiteral("export"), args, err);
    if (const int *code = std::get_if<int>(&parsed)) return *code;
    const Where where = std::get<Where>(parsed);
    const QString business = parser.value(QStringLiteral("business"));
    if (!business.isEmpty() && !base::BusinessPath::parse(business).isValid()) {
        err << "Not a business path: \"" << business << "\" (business_CITY/ID).\n";
        return 2;
    }
    const auto store = openStore(where, err);
    if (!store) return 1;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a run that
    // fails earlier leaves an older export of that name untouched.
    QSaveFile file(parser.value(QStringLiteral("file")));
    if (!file.open(QIODevice::WriteOnly)) {
        err << "Cannot write " << file.fileName() << ": " << file.errorString() << "\n";
        return 1;
    }
    QDataStream s(&file);
    // Import sets the same version, so the encoding does not depend on which Qt release wrote or
    // reads the file.
    s.setVersion(QDataStream::Qt_6_4);
    s.writeRawData(kMagic.constData(), static_cast<int>(kMagic.size()));
    Checksum sum;
    store->forEachStored([&](const StoredDocument &d) {
        if (!inScope(d.path, business)) return;
        // The leading true says that another document follows, so the reader needs no count in
        // advance.
        s << true << d.path << d.createTime.seconds << d.createTime.nanoseconds << d.updateTime.seconds
          << d.updateTime.nanoseconds << d.blob;
        sum.add(d);
    });
    // The false ends the list. Count and checksum come last because they are known only after the
    // pass; with nothing in scope the file is still complete, with a count of 0.
    s << false << sum.count() << sum.text();
    // Write errors gather in the stream's status, so it is looked at before commit() puts the file
    // in place.
    if (s.status() != QDataStream::Ok || !file.commit()) {
        err << "Cannot write " << file.fileName() << ": " << file.errorString() << "\n";
        return 1;
    }
    out << "exported " << sum.count() << " documents, checksum " << sum.text() << "\n";
    return 0;
}

int runImport(const QStringList &args) {
    QTextStream out(stdout), err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the documents of an export file into a store that holds none of them yet, their times kept, and "
        "checks them there."));
    addStoreOptions(parser);
    auto parsed = parse(parser, QStringLiteral("import"), args, err);
    if (const int *code = std::get_if<int>(&parsed)) return *code;
    const Where where = std::get<Where>(parsed);
    QFile file(parser.value(QStringLiteral("file")));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << file.fileName() << ": " << file.errorString() << "\n";
        return 1;
    }
    QDataStream s(&file);
    s.setVersion(QDataStream::Qt_6_4);
    QByteArray magic(kMagic.size(), '\0');
    // A file shorter than the mark gives fewer bytes than asked for and is refused like one with
    // the wrong mark.
    if (s.readRawData(magic.data(), static_cast<int>(magic.size())) != kMagic.size() || magic != kMagic) {
        err << file.fileName() << " is no export of zentavo-cloud.\n";
        return 1;
    }
    QList<StoredDocument> documents;
    Checksum sum;
    // Ends at the false marker or at a read error. A file that was cut off leaves an error in the
    // status, which the check after the loop turns into a refusal.
    for (bool more = true; s.status() == QDataStream::Ok;) {
        s >> more;
        if (!more) break;
        StoredDocument d;
        s >> d.path >> d.createTime.seconds >> d.createTime.nanoseconds >> d.updateTime.seconds >>
            d.updateTime.nanoseconds >> d.blob;
        // A document read only in part is neither summed nor kept.
        if (s.status() != QDataStream::Ok) break;
        sum.add(d);
        documents.push_back(std::move(d));
    }
    qint64 count = -1;
    QString checksum;
    s >> count >> checksum;
    if (s.status() != QDataStream::Ok || count != sum.count() || checksum != sum.text()) {
        err << file.fileName() << " is damaged or incomplete (its checksum does not match); nothing was imported.\n";
        return 1;
    }
    const auto store = openStore(where, err);
    if (!store) return 1;
    // Counts the file's paths that the store holds already. A single one stops the import before
    // the first write, so existing documents are not replaced.
    qint64 present = 0;
    QSet<QString> paths;
    for (const StoredDocument &d : documents) paths.insert(d.path);
    store->forEachStored([&](const StoredDocument &d) {
        if (paths.contains(d.path)) ++present;
    });
    if (present > 0) {
        err << "The store holds " << present << " of these documents already; nothing was imported.\n";
        return 1;
    }
    try {
        for (qsizetype at = 0; at < documents.size(); at += kRowsPerCommit)
            store->restore(documents.mid(at, kRowsPerCommit));
    } catch (const docs::DocsError &e) {
        err << "The import stopped: " << e.message() << "\n";
        return 1;
    }
    // Read back from the store, in the same order.
    Checksum stored;
    // The store may hold other documents as well, so only the imported paths are summed. The
    // result can match only if they come in the order they have in the file.
    store->forEachStored([&](const StoredDocument &d) {
        if (paths.contains(d.path)) stored.add(d);
    });
    out << "imported " << stored.count() << " documents, checksum " << stored.text() << "\n";
    if (stored.count() != sum.count() || stored.text() != sum.text()) {
        err << "The store does not hold what the file holds (" << sum.count() << " documents, checksum " << sum.text()
            << ").\n";
        return 1;
    }
    return 0;
}

}  // namespace

// The usage text repeats by hand what addStoreOptions and runExport define, so a new option has to
// be entered in both places.
CliCommand exportCommand() {
    return CliCommand{QStringLiteral("export"),
                      QStringLiteral("--file FILE [--data DIR | --store URL] [--business PATH]"),
                      QStringLiteral("write the documents (or one business's) to a file"), runExport};
}

CliCommand importCommand() {
    return CliCommand{QStringLiteral("import"), QStringLiteral("--file FILE [--data DIR | --store URL]"),
                      QStringLiteral("write an export's documents into a store, checked"), runImport};
}

}  // namespace cloud
