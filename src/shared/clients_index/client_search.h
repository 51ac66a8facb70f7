#pragma once

// The search rules of the client book: a query and a client's name, e-mail and phone are
// compared in one simplified form (lower case, the local letters without their marks, every other
// sign a blank), and phone numbers by their digits, with the local and the international forms
// of a number compared alike.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace clients_index {

#include <initializer_list>

// Trimmed, lower-cased, "č"/"ć" -> "c", "š" -> "s", "đ" -> "d", "ž" -> "z"; every run of other
// characters than "a"-"z", "0"-"9" and "@" becomes one blank; trimmed again. Other accented and
// all Cyrillic letters become blanks.
QString normalizeSearchText(const QString &text);
// The same form of the texts joined by blanks, appended to `out`: a client's search text is
// made in the buffer that keeps it, without the joined text in between.
void appendSearchText(QString &out, std::initializer_list<QStringView> texts);

// The same as QString::toLower, without its full case tables for the usual plain-ASCII text.
QString lowerText(const QString &text);
void appendLowerText(QString &out, QStringView text);

// Only the digits "0"-"9" of a text.
QString digitsOf(const QString &text);
void appendDigits(QString &out, QStringView text);

// A leading "00" goes, then a leading "387", then a leading "0" (each at most once, in this
// order), so that "0038761…", "+38761…" and "061…" compare alike.
QString comparablePhoneDigits(const QString &digits);
// Where comparablePhoneDigits(digits) starts within `digits` (it is always a tail of them).
qsizetype comparablePhoneDigitsStart(QStringView digits);

// A query worked out once and tested against many clients (every keystroke filters the whole
// book at once).
struct ClientQuery {
    QStringList words;         // the normalised query split at blanks; empty: matches everything
    QString digits;            // the raw query's digits
    QString comparableDigits;  // comparablePhoneDigits(digits)

    static ClientQuery from(const QString &query);
    bool isEmpty() const { return words.isEmpty(); }
};

}  // namespace clients_index
