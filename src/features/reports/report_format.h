#pragma once

// The number and day texts of the report pages and the export, each in one place. The day
// formatters take the server's "yyyy-MM-dd" (or "yyyy-MM") texts and never fail: a text of
// another form comes back unchanged, as each page's rule says.

#include <QtCore/QDate>
#include <QtCore/QString>

namespace reports {

// ---- Days ----------------------------------------------------------------------------------

// "2025-03-07" -> "07.03.25": exactly three parts and a first part of at least two characters,
// which loses its first two; anything else unchanged. (The reservations, finance, employees,
// services and the home page's range texts read days this way.)
QString fmtYmdShort(const QString &ymd);
// A date as fmtYmdShort of its "yyyy-MM-dd" (7 March 2025 -> "07.03.25").
QString fmtDtShort(const QDate &date);
// "2025-03-07" -> "07.03.25" from the LAST two characters of the first part (the whole part when
// it is shorter); not three parts: unchanged. (Cancellations.)
QString fmtYmdShortFromYearEnd(const QString &ymd);
// As fmtYmdShort, but parts after the third are ignored (three or more parts). (Clients.)
QString fmtYmdShortFirstThree(const QString &ymd);
// "2025-03-07" -> "07.03.2025." with the parts as they stand; not three parts: unchanged.
// (Reservation details.)
QString fmtYmdDotted(const QString &ymd);
// The "-"-separated parts in reverse order joined by ".": "2025-03-07" -> "07.03.2025".
// (Worker overview.)
QString fmtYmdReversed(const QString &ymd);
// "2025-03" -> "03.25": exactly two parts and a first part of at least two characters. (Months.)
QString fmtYm(const QString &ym);
// A date as "01.07.2025." (the text ends with a dot). (Vacation report.)
QString fmtDateDotted(const QDate &date);

// ---- Amounts -------------------------------------------------------------------------------
// All in fixed point from the double's exact value, "." as the decimal point unless said.

// "12.50": exactly two decimals.
QString fmtFixed2(double value);
// "12.50 KM".
QString fmtKm2(double value);
// No decimals when the value equals its own rounded value, else two: "150", "99.50".
QString fmtWholeOrFixed2(double value);
// Two decimals with a ".00" dropped: "120", "120.50" (120.001 gives "120": rounded first).
QString fmtFixed2DropZeros(double value);
// fmtWholeOrFixed2 with the digits before the point grouped in threes by spaces, then " KM":
// "1 234 567.50 KM", "1 000 KM". (Months.)
QString fmtKmGrouped(double value);
// Two decimals, digits grouped in threes by ".", "," before the decimals: "1.500,00".
// (Cancellations.)
QString fmtAmountDe(double value);
// Two decimals with "," as the decimal point and no grouping, then " KM": "12,50 KM".
// (Worker overview.)
QString fmtKmComma(double value);

}  // namespace reports
