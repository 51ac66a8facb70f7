#pragma once

#include "core/auth/store_context.h"
#include "features/pictures/pictures_overview.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace pictures {

// The pictures hub of one business: what it has (logo, slides, gallery pictures and their
// categories) and the two editors, the logo and slideshow page and the gallery. Its figures are
// read anew when it opens, when an editor it opened closes, and on F5. Texts in Bosnian only.
class PicturesSettingsPage : public QWidget {
    Q_OBJECT
public:
    PicturesSettingsPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);

    // Starts a new load and shows it when it ends (an earlier one that ends later is dropped).
    QCoro::Task<void> refresh();
    bool isLoading() const { return m_loading; }
    const std::optional<PicturesOverview> &overview() const { return m_overview; }

signals:
    void loaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showOverview(const PicturesOverview &overview);
    void showError(const QString &error);
    void open(QWidget *editor);
    QCoro::Task<void> openAndRefresh(QWidget *editor);

    core::AppContext &m_context;
    core::StoreContext m_store;
    QString m_workerUrl;
    std::optional<PicturesOverview> m_overview;
    bool m_loading = false;
    int m_serial = 0;
    QStackedLayout *m_stack;
    QWidget *m_content = nullptr;
};

}  // namespace pictures
