#include "platform/docs/model/query_answer_reader.h"

#include "platform/docs/model/in_parts.h"
#include "platform/docs/model/rest_json_reader.h"

#include <algorithm>
#include <exception>

namespace docs {

namespace {

// Below this a part costs more to hand to a thread than to read here.
constexpr qsizetype kSmallestAnswerPart = 512 * 1024;

// One row; false once the reader failed. Rows without a document only carry the read time, and
// an object naming "document" twice gives both.
bool readAnswerRow(RestJsonReader &reader, const QString &root, std::vector<Document> *out) {
    if (reader.peek() != RestJsonReader::Kind::Object) return reader.skipValue();
    reader.beginObject();
    while (reader.nextKey()) {
        if (!reader.keyIs(QLatin1StringView("document"))) {
            reader.skipValue();
            continue;
        }
        auto doc = reader.readDocument(root);
        if (!doc) break;
        out->push_back(std::move(*doc));
    }
    return !reader.failed();
}

std::optional<std::vector<Document>> readAnswerWhole(QByteArrayView json, const QString &root, QString *error) {
    std::vector<Document> out;
    RestJsonReader reader(json);
    reader.beginArray();
    while (reader.nextElement())
        if (!readAnswerRow(reader, root, &out)) break;
    if (!reader.finish()) {
        *error = reader.error();
        return std::nullopt;
    }
    return out;
}

struct AnswerPart {
    QByteArrayView text;
    bool first = false;
    bool last = false;
    bool read = false;
    std::vector<Document> documents;
};

// A part is read only if it is whole rows: it begins at the array (the first) or at the comma
// before a row, and ends where a row does (or with the array, the last). A cut that fell
// anywhere else makes its part, or the one before it, fail here.
void readAnswerPart(AnswerPart *part, const QString &root) {
    try {
        RestJsonReader reader(part->text);
        if (part->first) reader.beginArray();
        else reader.resumeInArray(1);
        while (true) {
            if (!part->last && reader.atEnd()) {
                part->read = true;
                return;
            }
            if (!reader.nextElement()) break;
            if (!readAnswerRow(reader, root, &part->documents)) return;
        }
        part->read = part->last && reader.finish();
    } catch (const std::exception &) {
        part->read = false;  // read again in one pass, where the fault is met on the caller's thread
    }
}

// Where the parts begin: at the comma between two rows as the backend writes them, near equal
// shares of the text. A pattern met inside a document only makes a cut that fails.
std::vector<qsizetype> answerCuts(QByteArrayView json, int parts) {
    static constexpr char kBetweenRows[] = "},{\"document\":{";
    const QByteArrayView between(kBetweenRows, qsizetype(sizeof kBetweenRows - 1));
    std::vector<qsizetype> cuts;
    qsizetype from = 0;
    for (int i = 1; i < parts; ++i) {
        const qsizetype at = json.indexOf(between, std::max(from, json.size() * i / parts));
        if (at < 0) break;
        cuts.push_back(at + 1);
        from = at + 2;
    }
    return cuts;
}

}  // namespace

std::optional<std::vector<Document>> readQueryAnswer(QByteArrayView json, const QString &root, QString *error,
                                                     int parts) {
    if (parts <= 0) parts = partsFor(json.size(), kSmallestAnswerPart);
    const std::vector<qsizetype> cuts = parts > 1 ? answerCuts(json, parts) : std::vector<qsizetype>();
    if (cuts.empty()) return readAnswerWhole(json, root, error);

    std::vector<AnswerPart> pieces(cuts.size() + 1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const qsizetype begin = i == 0 ? 0 : cuts[i - 1];
        const qsizetype end = i == cuts.size() ? json.size() : cuts[i];
        pieces[i].text = json.sliced(begin, end - begin);
        pieces[i].first = i == 0;
        pieces[i].last = i == cuts.size();
    }
    runInParts(int(pieces.size()), [&](int i) { readAnswerPart(&pieces[size_t(i)], root); });
    if (!std::all_of(pieces.begin(), pieces.end(), [](const AnswerPart &p) { return p.read; }))
        return readAnswerWhole(json, root, error);
    std::vector<Document> out = std::move(pieces[0].documents);
    size_t total = 0;
    for (const AnswerPart &p : pieces) total += p.documents.size();
    out.reserve(total);
    for (size_t i = 1; i < pieces.size(); ++i)
        std::move(pieces[i].documents.begin(), pieces[i].documents.end(), std::back_inserter(out));
    return out;
}

}  // namespace docs
