#pragma once

// Reads REST JSON text straight into document values: no JSON tree is built in between, so a
// large answer (a query result of several megabytes, a listen snapshot) costs one pass over its
// bytes and the values it holds. It is the one decoder of the REST value shapes; RestCodec's
// QJsonValue decoders go through it too.
//
// The JSON it accepts is what QJsonDocument::fromJson accepts (including its leniency: a byte
// order mark, unknown escapes taken literally, lone surrogate escapes kept, ".5"), and a
// malformed text fails with QJsonParseError's wording. Field names that repeat in an object keep
// the last value, as QJsonObject does.
//
// A pull reader: the caller walks objects and arrays with beginObject/nextKey and
// beginArray/nextElement, and hands the parts it knows to readValue, readFields or readDocument.
// After a failure every call returns false / nullopt and error() tells why.

#include "platform/docs/model/document.h"
#include "platform/docs/model/text_cache.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <cstring>
#include <map>
#include <optional>

namespace docs {

class RestJsonReader {
public:
    enum class Kind { Object, Array, String, Number, Bool, Null, Invalid };

    // `json` must outlive the reader.
    explicit RestJsonReader(QByteArrayView json);

    bool failed() const { return m_failed; }
    // Why reading failed: QJsonParseError's text for malformed JSON, else the REST reason.
    const QString &error() const { return m_error; }
    bool syntaxFailed() const { return m_syntax; }

    Kind peek();
    bool beginObject();
    // The next member's name, or false at the end of the object (or on failure). The name stays
    // valid until the next call.
    bool nextKey();
    bool keyIs(QLatin1StringView name) const;
    QString key() const;
    bool beginArray();
    bool nextElement();
    bool skipValue();
    std::optional<QString> readString();
    std::optional<double> readNumber();
    // The next value as a QJsonValue, for the small generic parts of a message.
    QJsonValue readJson();
    // The next value as QJsonValue::toVariant gives it (objects as QVariantMap, arrays as
    // QVariantList, a whole number that fits as qint64, null as nullptr), read in one pass with
    // no JSON tree in between: for large plain answers (a server function's result).
    std::optional<QVariant> readPlain();
    // Only white space may follow the top-level value.
    bool finish();
    // For a part of a long array read on its own: the text begins inside the array, `depth`
    // containers deep, at the comma before its next element.
    void resumeInArray(int depth);
    // Nothing but white space is left (and nothing failed).
    bool atEnd();

    // REST shapes, with RestCodec's rules and reasons.
    std::optional<QVariant> readValue();
    // A "fields" object.
    std::optional<QVariantMap> readFields();
    std::optional<Document> readDocument(const QString &root);
    // The same, but a document of the wrong shape only gives its reason in *why and the reader
    // goes on with what follows (a list of documents where one bad document is skipped).
    std::optional<Document> readDocument(const QString &root, QString *why);
    std::optional<Timestamp> readTimestamp();

private:
    // The shape readers below read their value to its end even when it has the wrong shape (the
    // reason goes to *why), so that the caller can go on with what follows; only malformed JSON
    // stops the reader.
    std::optional<QVariant> readValueAt(bool insideArray, QString *why);
    std::optional<QVariant> readTypedValue(bool insideArray, QByteArrayView type, QString *why);
    std::optional<QVariantMap> readFieldsAt(QString *why);
    std::optional<Timestamp> readTimestampAt(QString *why);
    template <class T>
    std::optional<T> shape(QString *why, const QString &reason);
    bool stepInContainer(char close, int unterminated, int badSeparator);
    bool failSyntax(int code);
    bool failAtEnd(int unterminated);
    void failWith(const QString &why);
    void skipSpace();
    bool scanString(QByteArrayView *raw, bool *escaped);
    QString decodeString(QByteArrayView raw, bool escaped) const;
    QString internedKey();
    QString sharedText(QByteArrayView raw, bool escaped);
    // The text at the cursor is `literal` (stepped over) or not (nothing read). Its length is
    // known when compiled, so the comparison is a load or two, not a call.
    template <qsizetype N>
    bool expect(const char (&literal)[N]) {
        constexpr qsizetype n = N - 1;
        if (m_end - m_p < n || std::memcmp(m_p, literal, size_t(n)) != 0) return false;
        m_p += n;
        return true;
    }
    bool fastName(QString *name);
    bool fastFields(std::map<QString, QVariant> *out, int depth);
    // The members of a large object (the cursor after its brace) read in parts side by side:
    // 1 read (the cursor after its closing brace), 0 left to the one-pass reader (nothing read).
    int fastFieldsInParts(std::map<QString, QVariant> *out, int depth);
    // Members up to the end of the text (a part of an object cut between two members).
    bool fastMembers(std::map<QString, QVariant> *out, int depth);
    bool fastValue(QVariant *value, bool insideArray, int depth);
    bool open(char c);
    bool drainObject();
    bool drainArray();

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    int m_partedObjects = 0;  // large objects looked at for reading in parts
    bool m_first = false;
    enum class Token {
        Other,
        String,
        Number
    } m_last = Token::Other;  // at the first member or element of the container just opened
    bool m_failed = false;
    bool m_syntax = false;
    QString m_error;
    QByteArrayView m_key;
    bool m_keyEscaped = false;
    // Field names repeat across the documents of one answer, and so do short texts (statuses,
    // ids, names): one shared string each, as far as the caches reach.
    TextCache m_keys;
    TextCache m_texts;
    // The root documents are read under, and its UTF-8 with the "/" that follows it.
    QString m_rootText;
    QByteArray m_rootUtf8;
};

}  // namespace docs
