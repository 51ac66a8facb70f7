#pragma once

// The colour chosen for each piece of equipment, per business, on this computer
// ("equipment_colors_v1": a JSON object from "<business path>|<equipment id>" to an ARGB
// integer). Equipment nobody coloured gets a stable colour from its id.

#include "platform/ui/change_notifier.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

namespace core {

// The stable colour of an equipment id (any letter case, blanks around it ignored): one of
// twelve palette colours, chosen by the id's FNV-1a hash.
quint32 defaultEquipmentColorInt(const QString &equipmentId);

class EquipmentColorPreferences : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // The palette of defaultEquipmentColorInt, in index order.
    static const QList<quint32> &palette();

    explicit EquipmentColorPreferences(QObject *parent = nullptr);

    const QString &businessPath() const { return m_businessPath; }
    // Colour key -> ARGB, for every business ever coloured here.
    const QHash<QString, quint32> &colors() const { return m_colors; }

    // Reads the stored colours (malformed stored text gives none) and notifies.
    void load();
    // Follows the selected store; notifies when the path changes.
    void setBusinessPath(const std::optional<QString> &path);

    // The chosen colour of an equipment id in a business (the current one unless `businessPath`
    // is given), else its default colour; a blank id gives the first palette colour.
    quint32 colorIntFor(const QString &equipmentId, const std::optional<QString> &businessPath = std::nullopt) const;
    // Trimmed id -> colour in the current business, for every id that is not blank.
    QMap<QString, quint32> colorsFor(const QStringList &equipmentIds) const;

    // Chooses a colour (always opaque). Nothing happens for a blank id or path. Notifies first;
    // a failed write reaches the caller afterwards.
    void setColor(const QString &equipmentId, quint32 color, const QString &businessPath);
    // Forgets a chosen colour; notifies and writes only when one was chosen.
    void removeColor(const QString &equipmentId, const QString &businessPath);

    static QString settingsKey();

private:
    static QString key(const QString &businessPath, const QString &equipmentId);
    void persist();

    QString m_businessPath;
    QHash<QString, quint32> m_colors;
};

}  // namespace core
