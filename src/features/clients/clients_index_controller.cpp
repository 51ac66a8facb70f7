/*
 * Follows the clients index document of one business and serves it as a searchable list. Each
 * snapshot is parsed into the full list, and the cards, the id lookup and the filtered rows are
 * rebuilt from it; these refer to clients by position, so they are valid only together. Changes of
 * search or letter recompute just the filtered rows. Both paths end in listChanged, on which the
 * list model resets itself and reads everything again from the controller. The selection is kept
 * as an id, apart from the rows, and so outlives a snapshot.
 */
#include "features/clients/clients_index_controller.h"

#include "features/clients/client_record_doc.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/in_parts.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace clients {

using clients_index::ClientDoc;

namespace {

// Fewer clients than this get their cards on the caller's thread alone.
constexpr qsizetype kSmallestCardsPart = 500;

// Where a card's fields may be stored for one client: its entry in the nested map, then the
// single fields under its key, under its plain e-mail and under its raw id. Worked out once per
// client for both fields.
class CardFieldSources {
public:
    // Keeps a reference to `data`, not a copy, so the map must outlive this object. The callers
    // here build it as a temporary within one expression.
    CardFieldSources(const QVariantMap &data, const std::optional<QVariantMap> &nested, bool hasSingleFields,
                     const ClientDoc &client)
        : m_data(data) {
        const QString key = clients_index::ClientIndexKey::forClient(client.id(), client.email().value_or(QString()));
        if (nested) {
            const auto it = nested->constFind(key);
            if (it != nested->cend()) m_entry = base::asMap(*it);
        }
        // Without single fields in the document the prefixes would only cause failing lookups for
        // each client, so they are not built.
        if (!hasSingleFields) return;
        // The order of appending is the order of precedence in value(): the index key, then the
        // lower-cased e-mail, then the raw id.
        m_prefixes << clients_index::ClientsIndexDoc::wholeEntryField(key);
        const QString email = client.email().value_or(QString()).trimmed().toLower();
        if (!email.isEmpty()) m_prefixes << clients_index::ClientsIndexDoc::wholeEntryField(email);
        m_prefixes << clients_index::ClientsIndexDoc::wholeEntryField(client.id());
    }

    // The first stored value that is not null.
    QVariant value(const QString &field) const {
        // The fallback works per field, not per entry: if the nested entry holds a tag but no
        // loyalty, the tag comes from there and the loyalty from the first single field that has
        // one.
        if (m_entry) {
            const QVariant v = m_entry->value(field);
            if (!base::isNone(v)) return v;
        }
        for (const QString &prefix : m_prefixes) {
            const QVariant v = m_data.value(prefix + QLatin1Char('.') + field);
            if (!base::isNone(v)) return v;
        }
        return {};
    }

private:
    const QVariantMap &m_data;
    std::optional<QVariantMap> m_entry;
    QStringList m_prefixes;
};

// Whether the document holds any field named "clients.<...>" at all.
bool hasSingleFieldForms(const QVariantMap &data) {
    // QVariantMap is sorted by key, so the first key not below the prefix is the only one to
    // check: if that one does not start with the prefix, no key does. This saves a walk over the
    // whole document.
    const QString prefix = clients_index::ClientsIndexDoc::wholeEntryField(QString());
    const auto it = data.lowerBound(prefix);
    return it != data.cend() && it.key().startsWith(prefix);
}

// Loyalty may be stored as a number or as text: "0.15" reads as 0.15, and a text that is no
// decimal number as 0.
ClientCardInfo cardInfoFrom(const CardFieldSources &sources) {
    ClientCardInfo info;
    const QVariant tag = sources.value(QStringLiteral("tag"));
    info.tag = tag.isValid() ? ClientTag::normalize(tag) : ClientTag::kStandard;
    const QVariant loyalty = sources.value(QStringLiteral("loyaltyPercentage"));
    if (base::isNumber(loyalty)) info.loyaltyFraction = loyalty.toDouble();
    else if (loyalty.isValid())
        info.loyaltyFraction = base::parseDecimalText(base::textForm(loyalty).trimmed()).value_or(0);
    // An infinite or not-a-number fraction would otherwise spread into every calculation made with
    // the card.
    if (!std::isfinite(info.loyaltyFraction)) info.loyaltyFraction = 0;
    return info;
}

}  // namespace

// 0.125 gives 12.5 and is rounded to 13. std::clamp lets a not-a-number value through and
// std::lround has no defined result for it, hence the check after clamping.
int ClientCardInfo::loyaltyPercent() const {
    const double p = std::clamp(loyaltyFraction * 100.0, 0.0, 100.0);
    return std::isfinite(p) ? int(std::lround(p)) : 0;
}

// Unpacks the nested map and looks for single fields on every call; for a whole list
// cardInfosFromData does this once.
ClientCardInfo ClientsIndexController::cardInfoFromData(const QVariantMap &data, const ClientDoc &client) {
    return cardInfoFrom(
        CardFieldSources(data, base::asMap(data.value(QStringLiteral("clients"))), hasSingleFieldForms(data), client));
}

// The result runs parallel to `clients`: the card at i belongs to the client at i, and onSnapshot
// and cardInfo count on that.
QList<ClientCardInfo> ClientsIndexController::cardInfosFromData(const QVariantMap &data,
                                                                const QList<ClientDoc> &clients) {
    const std::optional<QVariantMap> nested = base::asMap(data.value(QStringLiteral("clients")));
    const bool singleFields = hasSingleFieldForms(data);
    // One client's card depends on its own fields alone: a large book's are worked out side by
    // side, each into its own place.
    QList<ClientCardInfo> out(clients.size());
    // The pointer is taken once, before the parts start, so that they do not go through the list's
    // own detaching access. The parts write separate ranges and only read the shared inputs. The
    // lambda captures locals by reference, so all parts must have ended before this function
    // returns.
    ClientCardInfo *place = out.data();
    docs::runOverRangesInParts(
        clients.size(), docs::partsFor(clients.size(), kSmallestCardsPart), [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                place[i] = cardInfoFrom(CardFieldSources(data, nested, singleFields, clients.at(i)));
        });
    return out;
}

ClientsIndexController::ClientsIndexController(docs::Firestore &firestore, base::BusinessPath business, QObject *parent)
    : QObject(parent), m_business(std::move(business)) {
    // Connected before follow(), so that a change reported right away is not missed.
    connect(&m_index, &LiveDocument::changed, this, &ClientsIndexController::onSnapshot);
    // Read from the member because the parameter has already been moved from. With an invalid path
    // nothing is followed and the list stays empty.
    const base::BusinessPath path = m_business;
    if (path.isValid()) m_index.follow(firestore.doc(base::BusinessDocs::clientsIndex(path)));
}

// Gives 28 entries: the "all" choice, A to Z, and "#". setSelectedLetter expects one of these, as
// the filter compares it exactly with a client's first letter.
QStringList ClientsIndexController::letters() {
    QStringList out{kAllLetters};
    for (char c = 'A'; c <= 'Z'; ++c) out << QString(QLatin1Char(c));
    out << QStringLiteral("#");
    return out;
}

// The order matters: cards, id lookup and filtered rows all hold positions in m_all, so each is
// rebuilt before listChanged lets a view read them.
void ClientsIndexController::onSnapshot() {
    QElapsedTimer clock;
    clock.start();
    m_all = m_index.exists() ? clients_index::ClientsIndexDoc::parse(m_index.data()) : QList<ClientDoc>();
    m_cards = cardInfosFromData(m_index.data(), m_all);
    // Filled from the last row to the first, since an insert replaces the earlier value: ids a, b,
    // a end with a at row 0.
    m_rowOfId.clear();
    m_rowOfId.reserve(m_all.size());
    // The first client of an id is the one the pane shows.
    for (qsizetype i = m_all.size() - 1; i >= 0; --i) m_rowOfId.insert(m_all.at(i).id(), i);
    // Calls filter() and not refilter(), so that listChanged goes out once. The measured time
    // covers parsing, cards and filtering, but not the work of the views.
    filter();
    m_snapshotWorkNanos = clock.nsecsElapsed();
    emit listChanged();
}

// std::less gives a valid order even for pointers into different arrays, where a plain < does not.
// A copy of a client lies outside the list's storage and takes the slower search by key; a key
// that is not in the list gets the standard tag and 0.
ClientCardInfo ClientsIndexController::cardInfo(const ClientDoc &client) const {
    // A client of this list finds its card by its place; any other by its key.
    const std::less<const ClientDoc *> before;
    const ClientDoc *first = m_all.constData();
    if (!m_all.isEmpty() && !before(&client, first) && before(&client, first + m_all.size()))
        return m_cards.at(&client - first);
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        if (m_all.at(i).key() == client.key()) return m_cards.at(i);
    }
    return ClientCardInfo{ClientTag::kStandard, 0};
}

// `row` counts filtered rows and must be in range: with m_filtered holding 3 and 7, row 1 gives
// the card at 7. The reference lasts only until the next snapshot replaces the cards.
const ClientCardInfo &ClientsIndexController::filteredCardInfo(qsizetype row) const {
    return m_cards.at(m_filtered.at(row));
}

void ClientsIndexController::refilter() {
    filter();
    emit listChanged();
}

// Stores positions in the order of the full list and emits nothing; the caller has to emit
// listChanged afterwards. A client must pass both the letter and the search. The query is prepared
// once, outside the loop.
void ClientsIndexController::filter() {
    const clients_index::ClientQuery query = clients_index::ClientQuery::from(m_search.trimmed());
    const bool allLetters = m_letter == kAllLetters;
    m_filtered.clear();
    m_filtered.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        const ClientDoc &c = m_all.at(i);
        if (!allLetters && c.firstLetter() != m_letter) continue;
        if (!c.matches(query)) continue;
        m_filtered.append(i);
    }
}

void ClientsIndexController::setSearchText(const QString &text) {
    m_search = text;
    // A search covers the whole book, so a letter chosen earlier is dropped. Clearing the search
    // does not bring it back.
    if (!text.trimmed().isEmpty()) m_letter = kAllLetters;
    refilter();
}

// The search text stays, so a letter picked during a search narrows its results further.
void ClientsIndexController::setSelectedLetter(const QString &letter) {
    m_letter = letter;
    refilter();
}

void ClientsIndexController::selectClient(const QString &id) {
    // Selecting the same id again emits nothing. An unset selection equals no id, so the first
    // choice always gets through.
    if (m_selectedId == id) return;
    m_selectedId = id;
    emit selectionChanged();
}

// Looks in the full list, not the filtered one, so the selected client stays shown when a search
// or letter hides its row. If there is no selection, or its id has left the index, the first
// client of the book stands in, except during a search.
std::optional<ClientDoc> ClientsIndexController::shownClient() const {
    if (m_selectedId) {
        const auto it = m_rowOfId.constFind(*m_selectedId);
        if (it != m_rowOfId.cend()) return m_all.at(*it);
    }
    if (hasSearch() || m_all.isEmpty()) return std::nullopt;
    return m_all.first();
}

// Turns the client shown by default into the real selection, and also replaces a selected id that
// is no longer in the index. While the search field has the focus the selection is left alone.
void ClientsIndexController::adoptShownClient(bool searchFocused) {
    if (searchFocused) return;
    const std::optional<ClientDoc> shown = shownClient();
    if (shown && shown->id() != m_selectedId) selectClient(shown->id());
}

ClientsListModel::ClientsListModel(ClientsIndexController *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller) {
    // The model keeps no rows of its own, so a full reset is how views learn of a change; pointers
    // and indexes from before must not be kept.
    connect(controller, &ClientsIndexController::listChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ClientsListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_controller->filteredCount());
}

// Gives null for a row out of range, including the -1 of an invalid index. The pointer leads into
// the controller's list and is good only until the next snapshot.
const ClientDoc *ClientsListModel::clientAt(int row) const {
    return row >= 0 && row < m_controller->filteredCount() ? &m_controller->filteredClient(row) : nullptr;
}

QVariant ClientsListModel::data(const QModelIndex &index, int role) const {
    const ClientDoc *c = clientAt(index.row());
    if (!c) return {};
    switch (role) {
    case ClientIdRole: return c->id();
    case TagRole: return m_controller->filteredCardInfo(index.row()).tag;
    case LoyaltyRole: return m_controller->filteredCardInfo(index.row()).loyaltyPercent();
    case EmailRole: return c->email().value_or(QString());
    case InitialsRole: return c->initials().trimmed().toUpper();
    // A missing name gives an invalid QVariant, so a view can tell it from a name stored as an
    // empty text; a missing e-mail, by contrast, reads as empty.
    case NameRole:
    case Qt::DisplayRole: return c->name() ? QVariant(*c->name()) : QVariant();
    default: return {};
    }
}

}  // namespace clients
