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
        // The nested map comes in key order, so each entry goes in at the end.
        for (auto it = nested->cbegin(); it != nested->cend(); ++it) {
            if (const auto entry = base::asMap(it.value())) entries.insert(entries.cend(), it.key(), *entry);
        }
    }

    // The literal names stand side by side in the document's order. That order is the byte
    // order of their UTF-8 form unless a name holds a character beyond the first plane (a
    // surrogate pair sorts before U+E000-U+FFFF in UTF-16, after it in UTF-8); only then are
    // they sorted again.
    using Field = QVariantMap::const_iterator;
    std::vector<Field> literal;
    bool beyondFirstPlane = false;
    for (auto it = data.lowerBound(kPrefix); it != data.cend() && it.key().startsWith(kPrefix); ++it) {
        literal.push_back(it);
        if (!beyondFirstPlane) {
            for (const QChar c : it.key()) {
                if (c.isSurrogate()) {
                    beyondFirstPlane = true;
                    break;
                }
            }
        }
    }
    if (beyondFirstPlane) {
        std::vector<std::pair<QByteArray, Field>> byUtf8;
        byUtf8.reserve(literal.size());
        for (const Field &f : literal) byUtf8.emplace_back(f.key().toUtf8(), f);
        std::stable_sort(byUtf8.begin(), byUtf8.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < byUtf8.size(); ++i) literal[i] = byUtf8[i].second;
    }

    // The fields of one entry usually follow each other: the last entry found is kept at hand.
    QString lastKey;
    QVariantMap *last = nullptr;
    for (const Field &f : literal) {
        const QStringView rest = QStringView(f.key()).mid(kPrefix.size());
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView key = dot < 0 ? rest : rest.left(dot);
        if (key.isEmpty()) continue;
        std::optional<QVariantMap> whole;
        if (dot < 0) {
            whole = base::asMap(f.value());
            if (!whole) continue;
        } else if (dot + 1 == rest.size()) {
            continue;
        }
        if (!last || key != QStringView(lastKey)) {
            lastKey = key.toString();
            last = &entries[lastKey];
        }
        if (!whole) {
            last->insert(rest.mid(dot + 1).toString(), f.value());
        } else if (last->isEmpty()) {
            *last = std::move(*whole);
        } else {
            for (auto w = whole->cbegin(); w != whole->cend(); ++w) last->insert(w.key(), w.value());
        }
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
    const auto it = entry.constFind(field);
    return it == entry.cend() ? std::nullopt : textValue(*it);
}

std::optional<QString> ClientsIndexDoc::textValue(const QVariant &value) {
    if (base::isText(value)) return value.toString();
    if (base::isNumber(value) || base::isBool(value)) return base::textForm(value);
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
