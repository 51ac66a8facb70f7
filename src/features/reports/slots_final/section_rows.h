#pragma once

// The list reader of the report section models: a list's elements read by a row reader, the
// ones it gives no row for (elements that are not maps) dropped, in order; anything else gives
// no rows.

#include "features/reports/report_values.h"

#include <QtCore/QList>
#include <QtCore/QVariant>

namespace reports::detail {

template <typename Row>
QList<Row> sectionRows(const QVariant &value) {
    QList<Row> rows;
    for (const QVariant &v : readReportList(value))
        if (auto row = Row::fromAny(v)) rows << *row;
    return rows;
}

}  // namespace reports::detail
