#pragma once

// The table definitions screen's state for one business: the live tables and locations, the
// location chosen as a filter, and every change forwarded to the repository. Only binding and
// the stream record failures; the changes pass theirs on to the caller.

#include "features/settings/tables/tables_repository.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <memory>
#include <optional>

namespace settings::tables {

class TablesController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    using MicrosSource = std::function<qint64()>;

    explicit TablesController(docs::Firestore &firestore, QObject *parent = nullptr);
    ~TablesController() override;

    void setMicrosSource(MicrosSource micros) { m_micros = std::move(micros); }

    const base::BusinessPath &business() const { return m_business; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<TableDef> &tables() const { return m_tables; }
    const QStringList &locations() const { return m_locations; }
    const std::optional<QString> &selectedLocation() const { return m_selectedLocation; }
    QList<TableDef> filteredTables() const;
    bool isSubscribed() const { return m_subscribed; }
    TablesRepository &repository() const { return *m_repository; }

    QCoro::Task<> bind(base::BusinessPath business);
    QCoro::Task<> unbind();
    void dispose();
    void setSelectedLocation(const std::optional<QString> &location);

    struct NewTable {
        bool active = true;
        QString description;
        QString location;
        qint64 maxGuests = 0;
        qint64 minGuests = 0;
        QString numberLabel;
        TableShape shape = TableShape::Square;
    };
    QCoro::Task<> addTable(NewTable table);
    // Writes the fields changed between `original` and `edited` over the stored table.
    QCoro::Task<> updateTable(TableDef original, TableDef edited);
    QCoro::Task<> deleteTable(QString tableId);
    QCoro::Task<> setActive(QString tableId, bool active);
    QCoro::Task<> addLocation(QString name);
    QCoro::Task<> renameLocation(QString oldName, QString newName);
    QCoro::Task<> deleteLocation(QString name, QString target);
    QCoro::Task<> setLocationsOrder(QStringList names);

private:
    base::BusinessPath requireBound() const;
    void subscribe();

    std::shared_ptr<TablesRepository> m_repository;
    MicrosSource m_micros;
    base::BusinessPath m_business;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<TableDef> m_tables;
    QStringList m_locations;
    std::optional<QString> m_selectedLocation;
    docs::ListenerRegistration m_subscription;
    bool m_subscribed = false;
};

}  // namespace settings::tables
