/*
 * Wraps a read and a merging write of the business document so that a failed call, or a reference
 * that isn't valid, comes back as text in the result.
 */
#include "features/settings/business_doc_form.h"

#include "platform/docs/document_snapshot.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"

namespace settings::detail {

namespace {

base::AppError noBusiness() { return base::AppError(QStringLiteral("Nije izabran biznis.")); }

}  // namespace

QCoro::Task<BusinessDocRead> readBusinessDoc(docs::DocumentReference ref) {
    BusinessDocRead read;
    if (!ref.isValid()) {
        read.failure = noBusiness().text();
        co_return read;
    }
    auto reading = ref.get();
    const platform::Outcome<docs::DocumentSnapshot> snap = co_await platform::outcomeOf(std::move(reading));
    // One of the two must be set: the failure is dereferenced whenever there is no value.
    if (snap.value) read.data = snap.value->data();
    else read.failure = *snap.failure;
    co_return read;
}

QCoro::Task<QString> mergeIntoBusinessDoc(docs::DocumentReference ref, QVariantMap fields) {
    if (!ref.isValid()) co_return noBusiness().text();
    // With merge on, document fields missing from the map keep their stored values.
    const docs::SetOptions merge{true};
    auto write = ref.set(fields, merge);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    co_return failure.value_or(QString());
}

}  // namespace settings::detail
