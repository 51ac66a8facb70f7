#pragma once

#include "core/auth/store_context.h"
#include "features/home/reviews/owner_reviews_repository.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace core {
class AppContext;
}

namespace home {

// The clients' reviews of the business with the stored average and count; the owner answers
// each one (once, and edits the answer later). Loaded when opened and again with F5, the retry
// button and after every reply.
class OwnerReviewsPage : public QWidget {
    Q_OBJECT
public:
    OwnerReviewsPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // Starts a new load (what F5 does).
    void reload();

private:
    QCoro::Task<> refresh();
    QCoro::Task<> openReplySheet(OwnerReviewItem review);
    void render();
    QWidget *summaryCard() const;
    QWidget *tile(const OwnerReviewItem &item);
    QWidget *errorView(const QString &text);

    core::AppContext &m_context;
    core::StoreContext m_store;
    bool m_loading = false;
    int m_generation = 0;
    std::optional<OwnerReviewsBundle> m_bundle;
    QString m_error;
    QVBoxLayout *m_body;
};

}  // namespace home
