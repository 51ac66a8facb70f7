#pragma once

// A client's reservation history: the page with one card per visit, and the denser tile the
// details page shows for its latest visits.

#include <QtCore/QList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace clients {

struct InventoryGroup;

class ClientHistoryPage : public QWidget {
    Q_OBJECT
public:
    // The history is shown in the order given.
    ClientHistoryPage(core::AppContext &context, QString clientName, QList<QVariantMap> history,
                      QWidget *parent = nullptr);
    const QString &clientName() const { return m_name; }

private:
    QString m_name;
};

namespace detail {

class HistoryCard : public QFrame {
    Q_OBJECT
public:
    HistoryCard(const QVariantMap &entry, core::AppContext &context, QWidget *parent = nullptr);
};

class HistoryTile : public QFrame {
    Q_OBJECT
public:
    HistoryTile(const QVariantMap &entry, core::AppContext &context, bool dense, QWidget *parent = nullptr);
};

// The answers of the services' inventory fields; closes on "Zatvori".
void showInventoryDialog(QWidget *context, const QList<InventoryGroup> &groups, int maxWidth, int maxHeight);

}  // namespace detail

}  // namespace clients
