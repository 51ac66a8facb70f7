#pragma once

// The client book of an appointment business: a searchable, letter-filtered list of the clients
// index on the left (painted cards, one list model) and the chosen client's details in a pane of
// its own on the right.

#include "platform/ui/navigator.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace l10n {
class AppLocalizations;
}

namespace core {
class AppContext;
}

namespace clients {

class ClientsIndexController;
class ClientsListModel;
namespace detail {
class LetterChip;
}

class ClientsIndexPage : public QWidget {
    Q_OBJECT
public:
    ClientsIndexPage(core::AppContext &context, base::BusinessPath business, QWidget *parent = nullptr);
    ~ClientsIndexPage() override;

    QString cityCollection() const { return m_business.cityCollection(); }
    QString businessId() const { return m_business.businessId(); }
    ClientsIndexController &controller() const { return *m_controller; }
    // The pane's navigator, keyed by the shown client ("client-pane-<id>"); null when no client
    // is shown.
    platform::Navigator *pane() const { return m_pane; }

signals:
    void paneChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader(const l10n::AppLocalizations &l10n);
    QWidget *buildSearchPanel(const l10n::AppLocalizations &l10n);
    QWidget *buildListRow(const l10n::AppLocalizations &l10n);
    void onListChanged();
    void refreshPane();
    void refreshLetters();
    void applyLayoutMeasures();

    core::AppContext &m_context;
    base::BusinessPath m_business;
    ClientsIndexController *m_controller;
    ClientsListModel *m_model;
    QLabel *m_subtitle;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QList<detail::LetterChip *> m_letterChips;
    QWidget *m_listColumn;
    QStackedWidget *m_listStack;
    QListView *m_list;
    QWidget *m_listState = nullptr;
    QWidget *m_paneHost;
    QPointer<platform::Navigator> m_pane;
    QPointer<QWidget> m_paneEmpty;
    QString m_paneKey;
    QHBoxLayout *m_row;
};

}  // namespace clients
