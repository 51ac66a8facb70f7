#include "shared/clients_index/clients_index_doc.h"

#include "platform/docs/model/in_parts.h"
#include "platform/docs/model/write.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace clients_index {

namespace {

const QString kPrefix = QStringLiteral("clients.");
// Fewer clients than this are read on the caller's thread alone.
constexpr qsizetype kSmallestClientsPart = 500;

}  // namespace

QMap<QString, QVariantMap> ClientsIndexDoc::mergeEntries(const QVariantMap &data) {
    QMap<QString, QVariantMap> entries;
    if (const auto nested = base::asMap(data.value(QStringLiteral("clients")))) {
        for (auto it = nested->cbegin(); it != nested->cend(); ++it) {
            if (const auto entry = base::asMap(it.value())) entries.insert(it.key(), *entry);
        }
    }

    // The literal names in the byte order of their UTF-8 form (QString's own order differs for
    // characters beyond the first plane).
    QList<QPair<QByteArray, QString>> literal;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key().startsWith(kPrefix)) literal.append({it.key().toUtf8(), it.key()});
    }
    std::sort(literal.begin(), literal.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    for (const auto &[utf8, name] : literal) {
        Q_UNUSED(utf8);
        const QString rest = name.mid(kPrefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString key = dot < 0 ? rest : rest.left(dot);
        if (key.isEmpty()) continue;
        const QVariant value = data.value(name);
        if (dot < 0) {
            const auto whole = base::asMap(value);
            if (!whole) continue;
            QVariantMap &entry = entries[key];
            for (auto f = whole->cbegin(); f != whole->cend(); ++f) entry.insert(f.key(), f.value());
            continue;
        }
        const QString field = rest.mid(dot + 1);
        if (field.isEmpty()) continue;
        entries[key].insert(field, value);
    }

    for (auto it = entries.begin(); it != entries.end();) {
        if (it.value().isEmpty()) it = entries.erase(it);
        else ++it;
    }
    return entries;
}

QList<ClientDoc> ClientsIndexDoc::parse(const QVariantMap &data) {
    const QMap<QString, QVariantMap> entries = mergeEntries(data);
    std::vector<QMap<QString, QVariantMap>::const_iterator> at;
    at.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) at.push_back(it);
    // Each client's search and sort texts depend on its entry alone: a large book's are worked
    // out side by side, each into its own place.
    QList<ClientDoc> read(entries.size());
    ClientDoc *place = read.data();
    docs::runOverRangesInParts(entries.size(), docs::partsFor(entries.size(), kSmallestClientsPart),
                               [&](qsizetype begin, qsizetype end) {
                                   for (qsizetype i = begin; i < end; ++i)
                                       place[i] = ClientDoc::fromIndexMap(at[size_t(i)].key(), at[size_t(i)].value());
                               });
    // Places are sorted rather than the clients themselves, which are costly to move.
    std::vector<qsizetype> order(size_t(read.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&read](qsizetype a, qsizetype b) { return ClientDoc::lessThan(read.at(a), read.at(b)); });
    QList<ClientDoc> out;
    out.reserve(read.size());
    for (const qsizetype i : order) out.append(std::move(read[i]));
    return out;
}

QString ClientsIndexDoc::wholeEntryField(const QString &key) { return kPrefix + key; }

QString ClientsIndexDoc::entryField(const QString &key, const QString &field) {
    return kPrefix + key + QLatin1Char('.') + field;
}

QString ClientsIndexDoc::letterMarkField(const QString &letter, const QString &key) {
    return QStringLiteral("letters.") + letter + QLatin1Char('.') + key;
}

QString ClientsIndexDoc::manualEntryLetter(const QString &name, const QString &email) {
    const QString n = name.trimmed();
    const QString e = email.trimmed();
    const QString source = !n.isEmpty() ? n : e;
    if (source.isEmpty()) return QStringLiteral("#");
    const QString first = source.at(0).isHighSurrogate() && source.size() > 1 ? source.left(2) : source.left(1);
    return first.toUpper();
}

std::optional<QString> ClientsIndexDoc::textField(const QVariantMap &entry, const QString &field) {
    const QVariant v = entry.value(field);
    if (base::isText(v)) return v.toString();
    if (base::isNumber(v) || base::isBool(v)) return base::textForm(v);
    return std::nullopt;
}

qint64 ClientsIndexDoc::sizeAfterMerge(const QVariantMap &current, const QVariantMap &mergeFields) {
    const QString path =
        base::BusinessDocs::clientsIndex(base::BusinessPath::fromParts(QStringLiteral("x"), QStringLiteral("b")));
    docs::Document doc;
    doc.path = path;
    doc.fields = current;
    const docs::Write write = docs::WriteBuilder::merge(path, mergeFields);
    const docs::WriteOutcome outcome = docs::applyWrite(
        std::optional<docs::Document>(doc), write, QVariant::fromValue(docs::Timestamp::now()), docs::Timestamp::now());
    return outcome.document ? docs::documentSize(*outcome.document) : 0;
}

bool ClientsIndexDoc::wouldPassLimit(const QVariantMap &current, const QVariantMap &mergeFields) {
    return sizeAfterMerge(current, mergeFields) > docs::kMaxDocumentSize;
}

QString ClientsIndexDoc::fullMessage(bool english) {
    return english ? QStringLiteral(
                         "The client book is full: the clients index of this business cannot take more "
                         "data. Nothing was saved.")
                   : QStringLiteral(
                         "Knjiga klijenata je puna: indeks klijenata ovog salona ne može primiti više "
                         "podataka. Ništa nije sačuvano.");
}

}  // namespace clients_index
