#pragma once

#include "features/home/home_entries.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace home {

class TodayOverviewCard;

// "/home": the header; today's overview of the selected store, or a notice about the user's
// locations; the entries (announcement, reviews, staff access, dark mode, language, problem
// report, account deletion, sign-out); the version. Follows the session; a new theme, store or
// language makes the page anew, so the list starts at the top.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(core::AppContext &context, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    TodayOverviewCard *overviewCard() const { return m_overview; }
    // The dark-mode flag, "|" and the selected store's path ("no-store" without one).
    QString listKey() const;
    // The messaging token, held here only (the desktop has none).
    const std::optional<QString> &messagingToken() const { return m_messagingToken; }

    // Rebuilds the content from the session.
    void refresh();
    void openEntry(HomeEntryKind kind);

private:
    static QCoro::Task<> initMessaging(QPointer<HomePage> page);
    QWidget *buildContent();

    core::AppContext &m_context;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    TodayOverviewCard *m_overview = nullptr;
    std::optional<QString> m_messagingToken;
};

}  // namespace home
