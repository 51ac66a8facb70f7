/*
 * Remembers a colour per pair of business path and equipment id in a hash, mirrored as one JSON
 * object in the settings. load() replaces the hash from the store; setColor() and removeColor()
 * change it, notify, and then let persist() rewrite the object. Lookups that find no chosen colour
 * compute one from the id, so defaults are never stored.
 */
#include "core/local/equipment_color_preferences.h"

#include "platform/desktop/settings_store.h"
#include "shared/base/value_readers.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace core {

namespace {

// Replaces the alpha byte and keeps the rest: 0x001976D2 and 0x801976D2 both become 0xFF1976D2.
constexpr quint32 opaque(quint32 argb) { return 0xFF000000u | (argb & 0x00FFFFFFu); }

}  // namespace

// Order and length are part of the default colours: the hash is reduced modulo the size, so
// inserting, removing or moving an entry recolours equipment that has no chosen colour.
const QList<quint32> &EquipmentColorPreferences::palette() {
    static const QList<quint32> colors{
        0xFF1976D2, 0xFF00897B, 0xFF43A047, 0xFFF9A825, 0xFFEF6C00, 0xFFE53935,
        0xFF8E24AA, 0xFF5E35B1, 0xFF3949AB, 0xFF6D4C41, 0xFF546E7A, 0xFFD81B60,
    };
    return colors;
}

quint32 defaultEquipmentColorInt(const QString &equipmentId) {
    const QByteArray bytes = equipmentId.trimmed().toLower().toUtf8();
    quint32 hash = 0x811C9DC5u;
    for (const char c : bytes) {
        // The cast matters where char is signed: a UTF-8 byte above 0x7F would otherwise be
        // sign-extended and disturb the upper bits of the hash.
        hash ^= static_cast<quint8>(c);
        // Unsigned multiplication wraps modulo 2^32, which the hash relies on.
        hash *= 16777619u;
    }
    const auto &colors = EquipmentColorPreferences::palette();
    // The remainder is taken unsigned, so the index cannot be negative. An empty id keeps the
    // start value 2166136261, which modulo 12 is 1 and gives 0xFF00897B.
    return colors.at(static_cast<qsizetype>(hash % static_cast<quint32>(colors.size())));
}

QString EquipmentColorPreferences::settingsKey() { return QStringLiteral("equipment_colors_v1"); }

EquipmentColorPreferences::EquipmentColorPreferences(QObject *parent) : ChangeNotifier(parent) {}

QString EquipmentColorPreferences::key(const QString &businessPath, const QString &equipmentId) {
    // Letter case is kept here, unlike in the default colour: "EX-1" and "ex-1" share a default
    // but hold separate chosen colours.
    return businessPath.trimmed() + QLatin1Char('|') + equipmentId.trimmed();
}

void EquipmentColorPreferences::load() {
    const std::optional<QString> raw = platform::SettingsStore::instance().getString(settingsKey());
    // Cleared before parsing, so absent or malformed text leaves no colours from an earlier load.
    m_colors.clear();
    if (raw && !raw->trimmed().isEmpty()) {
        const QJsonDocument json = QJsonDocument::fromJson(raw->toUtf8());
        const QJsonObject object = json.object();  // empty unless the text is a JSON object
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isDouble()) continue;
            const auto value = base::truncateToInteger(it.value().toDouble());
            if (!value) continue;  // beyond any integer: not a colour
            // Only the low 32 bits count, so a negative integer works too: -1 becomes 0xFFFFFFFF.
            m_colors.insert(it.key(), opaque(static_cast<quint32>(*value & 0xFFFFFFFF)));
        }
    }
    notifyListeners();
}

void EquipmentColorPreferences::setBusinessPath(const std::optional<QString> &path) {
    const QString trimmed = path.value_or(QString()).trimmed();
    if (trimmed == m_businessPath) return;
    m_businessPath = trimmed;
    notifyListeners();
}

quint32 EquipmentColorPreferences::colorIntFor(const QString &equipmentId,
                                               const std::optional<QString> &businessPath) const {
    const QString id = equipmentId.trimmed();
    if (id.isEmpty()) return palette().first();
    // The current business stands in only when no path is passed; an empty path that is passed is
    // used as it is.
    const QString path = businessPath.value_or(m_businessPath).trimmed();
    const auto it = m_colors.constFind(key(path, id));
    if (it != m_colors.constEnd()) return *it;
    return defaultEquipmentColorInt(id);
}

QMap<QString, quint32> EquipmentColorPreferences::colorsFor(const QStringList &equipmentIds) const {
    QMap<QString, quint32> out;
    for (const QString &raw : equipmentIds) {
        const QString id = raw.trimmed();
        if (id.isEmpty()) continue;
        // Keyed by the trimmed id: " a" and "a" share one entry, and callers must look it up
        // trimmed.
        out.insert(id, colorIntFor(id));
    }
    return out;
}

void EquipmentColorPreferences::setColor(const QString &equipmentId, quint32 color, const QString &businessPath) {
    const QString id = equipmentId.trimmed();
    const QString path = businessPath.trimmed();
    if (id.isEmpty() || path.isEmpty()) return;
    m_colors.insert(key(path, id), opaque(color));
    notifyListeners();
    persist();
}

void EquipmentColorPreferences::removeColor(const QString &equipmentId, const QString &businessPath) {
    const QString id = equipmentId.trimmed();
    const QString path = businessPath.trimmed();
    if (id.isEmpty() || path.isEmpty()) return;
    // remove() returns how many entries went; zero means that only the default colour applied, so
    // nothing changed.
    if (m_colors.remove(key(path, id)) == 0) return;
    notifyListeners();
    persist();
}

// Writes the whole table, including the businesses not selected at the moment. After the last
// colour is removed the stored text is "{}".
void EquipmentColorPreferences::persist() {
    QJsonObject object;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        // An opaque colour does not fit a signed 32-bit integer; as qint64 it is written as a
        // positive number, 0xFF1976D2 as 4279858898.
        object.insert(it.key(), static_cast<qint64>(it.value()));
    }
    platform::SettingsStore::instance().setString(
        settingsKey(), QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

}  // namespace core
