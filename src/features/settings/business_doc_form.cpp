#include "features/settings/business_doc_form.h"

#include "platform/docs/document_snapshot.h"
#include "shared/base/app_error.h"

namespace settings::detail {

namespace {

void requireBusiness(const docs::DocumentReference &ref) {
    if (!ref.isValid()) throw base::AppError(QStringLiteral("Nije izabran biznis."));
}

}  // namespace

QCoro::Task<BusinessDocRead> readBusinessDoc(docs::DocumentReference ref) {
    BusinessDocRead read;
    try {
        requireBusiness(ref);
        auto reading = ref.get();
        const docs::DocumentSnapshot snap = co_await std::move(reading);
        read.data = snap.data();
    } catch (const std::exception &e) {
        read.failure = base::AppError::textOf(e);
    }
    co_return read;
}

QCoro::Task<QString> mergeIntoBusinessDoc(docs::DocumentReference ref, QVariantMap fields) {
    QString failure;
    try {
        requireBusiness(ref);
        const docs::SetOptions merge{true};
        auto write = ref.set(fields, merge);
        co_await std::move(write);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    co_return failure;
}

}  // namespace settings::detail
