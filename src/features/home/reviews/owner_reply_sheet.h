#pragma once

#include "core/auth/store_context.h"
#include "features/home/reviews/owner_reviews_repository.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QPlainTextEdit;
class QPushButton;

namespace core {
class AppContext;
}

namespace home {

// The owner's reply to one review, published under the business's name. Closes with true once
// the server has it, with false when cancelled.
class OwnerReplySheet : public QWidget {
    Q_OBJECT
public:
    OwnerReplySheet(core::AppContext &context, core::StoreContext store, OwnerReviewItem review,
                    QWidget *parent = nullptr);

    bool isSubmitting() const { return m_submitting; }

private:
    QCoro::Task<> submit();
    void setSubmitting(bool on);

    core::AppContext &m_context;
    core::StoreContext m_store;
    OwnerReviewItem m_review;
    bool m_submitting = false;
    QPlainTextEdit *m_text;
    QPushButton *m_cancel;
    QPushButton *m_send;
};

}  // namespace home
