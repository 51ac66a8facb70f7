#pragma once

// What the business profile screen edits: the address and map point, description, contacts,
// social links and weekly hours of the business document, read once on opening, checked and
// written with one merging set; and the active switch, written on its own. Nothing here knows a
// widget: the screen shows it, asks the confirmations and forwards the owner's edits.

#include "l10n/app_localizations.h"
#include "platform/docs/document_reference.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QTime>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace docs {
class Firestore;
}

namespace settings::detail {

// One weekday: open or not, and its times (none when absent). A copy never clears a time.
struct WorkingDay {
    bool open = false;
    std::optional<QTime> start;
    std::optional<QTime> end;

    WorkingDay copyWith(std::optional<bool> open, std::optional<QTime> start = std::nullopt,
                        std::optional<QTime> end = std::nullopt) const;
    bool operator==(const WorkingDay &) const = default;
};

class BusinessProfileState : public QObject {
    Q_OBJECT
public:
    // The ten text fields, in the screen's order.
    enum Field {
        Address,
        Latitude,
        Longitude,
        Description,
        Phone,
        Email,
        Instagram,
        Facebook,
        Website,
        TikTok,
        FieldCount
    };

    // "mon" to "sun".
    static const QStringList &dayKeys();
    // Monday to Friday 09:00–17:00, Saturday 09:00–15:00, Sunday closed.
    static QMap<QString, WorkingDay> initialHours();

    // "H:m" with hour 0..23 and minute 0..59 (trimmed), else none.
    static std::optional<QTime> parseHHmm(const QVariant &value);
    // Trimmed, "," read as "."; none when not a number.
    static std::optional<double> tryParseDouble(const QString &text);
    static bool validEmail(const QString &text);
    static bool validPhone(const QString &text);
    static bool validUrlLoose(const QString &text);
    static QString fmt(const QTime &time);
    // To the nearest quarter hour; what would pass midnight stays at 23:59.
    static QTime roundToQuarter(const QTime &time);
    static QString dayLabel(const QString &dayKey, const l10n::AppLocalizations &l10n);
    // A stored coordinate as text: the shortest form that reads back the same, ".0" when whole.
    static QString coordinateText(double value);

    // `businessPath` is "business_<city>/<id>".
    BusinessProfileState(docs::Firestore &firestore, std::shared_ptr<const l10n::AppLocalizations> l10n,
                         const QString &businessPath, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool saving() const { return m_saving; }
    bool active() const { return m_active; }
    bool togglingActive() const { return m_toggling; }

    const QString &text(Field f) const { return m_texts[f]; }
    void setText(Field f, const QString &value) { m_texts[f] = value; }
    const QMap<QString, WorkingDay> &hours() const { return m_hours; }

    // On: the day's times, or 09:00 and 17:00 where it has none. Off keeps the times.
    void setDayOpen(const QString &dayKey, bool open);
    // Does nothing for a closed day. An end not after the start moves to an hour after the
    // start, at most 23:59.
    void setDayTime(const QString &dayKey, bool isStart, const QTime &time);

    // The "wh" map to store: all seven short day keys.
    QVariantMap workingHoursToFirestore() const;
    // The first failing check of the form in the save's order, or none.
    std::optional<QString> validationMessage() const;
    // What the save writes, for a form that passed the checks. A field saved empty also deletes
    // its older long key, or the readers' fall-back would show the cleared value again.
    QVariantMap savePayload() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    // The owner has confirmed; writes the switch on its own.
    QCoro::Task<> toggleActive(bool value);

signals:
    void stateChanged();
    void message(const QString &text);

private:
    QString say(const char *bs, const char *en, const char *sr = "") const;

    docs::Firestore &m_firestore;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    docs::DocumentReference m_ref;
    QString m_texts[FieldCount];
    QMap<QString, WorkingDay> m_hours = initialHours();
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_saving = false;
    bool m_active = false;
    bool m_toggling = false;
};

}  // namespace settings::detail
