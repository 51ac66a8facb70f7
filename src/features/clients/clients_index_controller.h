#pragma once

// What the client book's list shows: the clients index followed live, parsed and sorted once per
// snapshot (each client keeps its search text), filtered at once on every keystroke or letter,
// and which client the details pane shows.

#include "features/clients/live_document.h"
#include "shared/base/business_path.h"
#include "shared/clients_index/client_doc.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace docs {
class Firestore;
}

namespace clients {

// The tag and loyalty a card shows, read from the document as stored (the nested map first).
struct ClientCardInfo {
    QString tag;
    double loyaltyFraction = 0;
    // The card's figure: the fraction times 100, limited to 0..100, rounded.
    int loyaltyPercent() const;
};

class ClientsIndexController : public QObject {
    Q_OBJECT
public:
    static inline const QString kAllLetters = QStringLiteral("All");

    ClientsIndexController(docs::Firestore &firestore, base::BusinessPath business, QObject *parent = nullptr);

    QString cityCollection() const { return m_business.cityCollection(); }
    QString businessId() const { return m_business.businessId(); }

    LiveDocument::State state() const { return m_index.state(); }
    const QString &errorText() const { return m_index.errorText(); }
    bool documentExists() const { return m_index.exists(); }

    const QList<clients_index::ClientDoc> &allClients() const { return m_all; }
    // The clients the list shows, in the sorted order: places in allClients(), so that a
    // keystroke copies no client.
    qsizetype filteredCount() const { return m_filtered.size(); }
    const clients_index::ClientDoc &filteredClient(qsizetype row) const { return m_all.at(m_filtered.at(row)); }
    const ClientCardInfo &filteredCardInfo(qsizetype row) const;
    ClientCardInfo cardInfo(const clients_index::ClientDoc &client) const;
    // How long the last snapshot took to parse, sort, look up the cards and filter (the list's
    // own reaction to it not included).
    qint64 lastSnapshotWorkNanos() const { return m_snapshotWorkNanos; }

    const QString &searchText() const { return m_search; }
    bool hasSearch() const { return !m_search.trimmed().isEmpty(); }
    // A non-blank search sets the letter back to "All".
    void setSearchText(const QString &text);
    const QString &selectedLetter() const { return m_letter; }
    void setSelectedLetter(const QString &letter);
    // "All", "A" to "Z", "#".
    static QStringList letters();

    const std::optional<QString> &selectedClientId() const { return m_selectedId; }
    void selectClient(const QString &id);
    // The client the pane shows: the selected one among all clients; else none while a search
    // is typed; else the first client.
    std::optional<clients_index::ClientDoc> shownClient() const;
    // While the search field has no focus, the shown client becomes the selection (the first
    // client on opening, and again when the selected one leaves the index).
    void adoptShownClient(bool searchFocused);

    // The tag and loyalty lookups over raw index data (for tests and the benchmark).
    static ClientCardInfo cardInfoFromData(const QVariantMap &data, const clients_index::ClientDoc &client);
    static QList<ClientCardInfo> cardInfosFromData(const QVariantMap &data,
                                                   const QList<clients_index::ClientDoc> &clients);

signals:
    // The list changed (snapshot, search or letter).
    void listChanged();
    void selectionChanged();

private:
    void onSnapshot();
    void refilter();
    void filter();

    base::BusinessPath m_business;
    LiveDocument m_index;
    QList<clients_index::ClientDoc> m_all;
    QList<ClientCardInfo> m_cards;        // one per client of m_all, worked out per snapshot
    QHash<QString, qsizetype> m_rowOfId;  // the first client of each id
    QList<qsizetype> m_filtered;          // places in m_all
    qint64 m_snapshotWorkNanos = 0;
    QString m_search;
    QString m_letter = kAllLetters;
    std::optional<QString> m_selectedId;
};

// The filtered clients as a list model for the painted cards.
class ClientsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClientIdRole = Qt::UserRole + 1, TagRole, LoyaltyRole, EmailRole, InitialsRole, NameRole };

    explicit ClientsListModel(ClientsIndexController *controller, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const clients_index::ClientDoc *clientAt(int row) const;

private:
    ClientsIndexController *m_controller;
};

}  // namespace clients
