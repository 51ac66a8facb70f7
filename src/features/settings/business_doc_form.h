#pragma once

// What the forms over the business document (the profile, the reservation rules) do with it: read
// it once when the form opens, and merge a form's fields into it. Both give the failure's text
// instead of throwing, since the form shows it in its own words.

#include "platform/docs/document_reference.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace settings::detail {

struct BusinessDocRead {
    QVariantMap data;
    QString failure;  // empty when the read succeeded
};

// The document's data; "Nije izabran biznis." for a reference to no business.
QCoro::Task<BusinessDocRead> readBusinessDoc(docs::DocumentReference ref);
// Merges `fields` into the document; the failure's text, or empty when it was written.
QCoro::Task<QString> mergeIntoBusinessDoc(docs::DocumentReference ref, QVariantMap fields);

}  // namespace settings::detail
