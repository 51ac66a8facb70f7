/*
 * Follows the business's client index document and keeps the list of clients, their card values,
 * the filters and the selection. Each snapshot replaces the full list and the card values, and
 * refilter() then derives the visible list and emits listChanged(), on which the list model resets
 * itself. The model holds no rows of its own and reads the controller's filtered list. The
 * selection is looked up in the full list, so filtering does not lose it.
 */
#include "features/clients/slots/clients_index_controller.h"

#include "features/clients/slots/client_record_doc.h"
#include "platform/docs/firestore.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"

#include <algorithm>
#include <cmath>

namespace clients {

using clients_index::ClientDoc;

namespace {

// The first stored value of a card field: the nested map, then the single field under the key,
// under the plain e-mail and under the raw id.
QVariant cardField(const QVariantMap &data, const ClientDoc &client, const QString &field) {
    const QString key = clients_index::ClientIndexKey::forClient(client.id(), client.email().value_or(QString()));
    if (const auto nested = base::asMap(data.value(QStringLiteral("clients")))) {
        if (const auto entry = base::asMap(nested->value(key))) {
            const QVariant v = entry->value(field);
            // A null in the nested entry does not end the search; the flat fields below still get
            // their turn.
            if (!base::isNone(v)) return v;
        }
    }
    QStringList names{clients_index::ClientsIndexDoc::entryField(key, field)};
    const QString email = client.email().value_or(QString()).trimmed().toLower();
    if (!email.isEmpty()) names << clients_index::ClientsIndexDoc::entryField(email, field);
    names << clients_index::ClientsIndexDoc::entryField(client.id(), field);
    for (const QString &name : names) {
        const QVariant v = data.value(name);
        if (!base::isNone(v)) return v;
    }
    return {};
}

}  // namespace

int ClientCardInfo::loyaltyPercent() const {
    // A fraction of 0.256 gives 26 and 1.3 is held at 100. Clamping lets NaN through, so it is
    // caught before rounding.
    const double p = std::clamp(loyaltyFraction * 100.0, 0.0, 100.0);
    return std::isfinite(p) ? int(std::lround(p)) : 0;
}

ClientCardInfo ClientsIndexController::cardInfoFromData(const QVariantMap &data, const ClientDoc &client) {
    ClientCardInfo info;
    const QVariant tag = cardField(data, client, QStringLiteral("tag"));
    info.tag = tag.isValid() ? ClientTag::normalize(tag) : ClientTag::kStandard;
    const QVariant loyalty = cardField(data, client, QStringLiteral("loyaltyPercentage"));
    // The value may be stored as a number or as text; text that does not parse counts as 0.
    if (base::isNumber(loyalty)) info.loyaltyFraction = loyalty.toDouble();
    else if (loyalty.isValid()) info.loyaltyFraction = base::parseDecimalText(base::textForm(loyalty).trimmed()).value_or(0);
    if (!std::isfinite(info.loyaltyFraction)) info.loyaltyFraction = 0;
    return info;
}

ClientsIndexController::ClientsIndexController(docs::Firestore &firestore, QString cityCollection, QString businessId,
                                               QObject *parent)
    : QObject(parent), m_city(std::move(cityCollection)), m_business(std::move(businessId)) {
    // Connected before follow(), so that the first snapshot cannot be missed. With an invalid path
    // nothing is followed and the list stays empty.
    connect(&m_index, &LiveDocument::changed, this, &ClientsIndexController::onSnapshot);
    const base::BusinessPath path = base::BusinessPath::fromCityCollection(m_city, m_business);
    if (path.isValid()) m_index.follow(firestore.doc(path.documentPath(clients_index::ClientsIndexDoc::relativePath())));
}

QStringList ClientsIndexController::letters() {
    QStringList out{kAllLetters};
    for (char c = 'A'; c <= 'Z'; ++c) out << QString(QLatin1Char(c));
    out << QStringLiteral("#");
    return out;
}

void ClientsIndexController::onSnapshot() {
    // A missing document or a failed stream empties the list instead of leaving the old clients in
    // it.
    m_all = m_index.exists() ? clients_index::ClientsIndexDoc::parse(m_index.data()) : QList<ClientDoc>();
    m_cards.clear();
    // Card values are worked out once per snapshot, so painting a row needs just a lookup.
    for (const ClientDoc &c : m_all) m_cards.insert(c.key(), cardInfoFromData(m_index.data(), c));
    refilter();
}

ClientCardInfo ClientsIndexController::cardInfo(const ClientDoc &client) const {
    return m_cards.value(client.key(), ClientCardInfo{ClientTag::kStandard, 0});
}

void ClientsIndexController::refilter() {
    const clients_index::ClientQuery query = clients_index::ClientQuery::from(m_search.trimmed());
    m_filtered.clear();
    for (const ClientDoc &c : m_all) {
        // The letter and the search must both match, and the order of the full list is kept.
        if (m_letter != kAllLetters && c.firstLetter().toUpper() != m_letter) continue;
        if (!c.matches(query)) continue;
        m_filtered.append(c);
    }
    emit listChanged();
}

void ClientsIndexController::setSearchText(const QString &text) {
    m_search = text;
    // Typing a search goes back to all letters, so it covers the whole list. A letter chosen
    // afterwards leaves the text alone and narrows its results.
    if (!text.trimmed().isEmpty()) m_letter = kAllLetters;
    refilter();
}

void ClientsIndexController::setSelectedLetter(const QString &letter) {
    m_letter = letter;
    refilter();
}

void ClientsIndexController::selectClient(const QString &id) {
    // With nothing selected yet the comparison is false, so a first selection is always announced.
    if (m_selectedId == id) return;
    m_selectedId = id;
    emit selectionChanged();
}

// The selected client wins while it is still in the index, even if the filters hide it. Otherwise
// the first client stands in, but not during a search.
std::optional<ClientDoc> ClientsIndexController::shownClient() const {
    if (m_selectedId) {
        for (const ClientDoc &c : m_all) {
            if (c.id() == *m_selectedId) return c;
        }
    }
    if (hasSearch() || m_all.isEmpty()) return std::nullopt;
    return m_all.first();
}

void ClientsIndexController::adoptShownClient(bool searchFocused) {
    if (searchFocused) return;
    const std::optional<ClientDoc> shown = shownClient();
    if (shown && shown->id() != m_selectedId) selectClient(shown->id());
}

ClientsListModel::ClientsListModel(ClientsIndexController *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller) {
    connect(controller, &ClientsIndexController::listChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ClientsListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_controller->filteredClients().size());
}

// The pointer leads into the controller's filtered list and is good until the next refilter(), so
// it must not be kept.
const ClientDoc *ClientsListModel::clientAt(int row) const {
    const auto &list = m_controller->filteredClients();
    return row >= 0 && row < list.size() ? &list.at(row) : nullptr;
}

QVariant ClientsListModel::data(const QModelIndex &index, int role) const {
    const ClientDoc *c = clientAt(index.row());
    if (!c) return {};
    switch (role) {
    case ClientIdRole: return c->id();
    case TagRole: return m_controller->cardInfo(*c).tag;
    case LoyaltyRole: return m_controller->cardInfo(*c).loyaltyPercent();
    case EmailRole: return c->email().value_or(QString());
    case InitialsRole: return c->initials().trimmed().toUpper();
    case NameRole:
    case Qt::DisplayRole: return c->name() ? QVariant(*c->name()) : QVariant();
    default: return {};
    }
}

}  // namespace clients
