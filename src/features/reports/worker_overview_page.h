#pragma once

#include "features/reports/report_key.h"

#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QGridLayout;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// A restricted employee's own takings over the period: four totals and a day table. Whose
// figures they are is the report function's answer to the signed-in user.
class WorkerOverviewPage : public QWidget {
    Q_OBJECT
public:
    WorkerOverviewPage(core::AppContext &context, ReportKey key, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QString &failure() const { return m_failure; }

    // Loads again (the refresh and retry buttons); does nothing without access.
    QCoro::Task<> load();
    void refresh();

private:
    core::AppContext &m_context;
    ReportKey m_key;
    bool m_loading = true;
    QString m_failure;
    std::optional<QVariantMap> m_overview;
    QToolButton *m_refreshButton;
    QWidget *m_content = nullptr;
    QWidget *m_body;
};

// The figures of one worker overview map ("totals" and "days") between two days.
class WorkerOverviewView : public QWidget {
    Q_OBJECT
public:
    WorkerOverviewView(const QVariantMap &overview, const QString &startYmd, const QString &endYmd,
                       QWidget *parent = nullptr);

    // Cards per row for a width: 4 from 900, 2 from 500, else 1.
    static int cardsPerRow(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutCards();

    QList<QWidget *> m_cards;
    QGridLayout *m_cardGrid;
    int m_columns = 0;
};

namespace detail {

// "12,50 KM" of a value that is a number (0 when missing); counts as their text form ("0").
QString workerMoney(const QVariant &value);
QString workerCount(const QVariant &value);

}  // namespace detail

}  // namespace reports
