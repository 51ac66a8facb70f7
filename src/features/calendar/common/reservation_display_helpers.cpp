/*
 * Turns stored reservation values into what the calendar shows: status colours, clock times,
 * approval labels and tidy text lists. A status is first reduced to a token name, and the colour
 * lookup goes through that same token, so pill tones and colours agree. The only state is one
 * constant table, built on first use.
 */
#include "features/calendar/common/reservation_display_helpers.h"

#include "platform/docs/model/value.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"
#include "shared/booking/approval_reviews.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace calendar {

QString statusToken(const QString &status) {
    const QString s = status.toLower().trimmed();
    if (s == QLatin1String("confirmed")) return QStringLiteral("statusConfirmed");
    if (s == QLatin1String("done") || s == QLatin1String("completed")) return QStringLiteral("statusDone");
    if (s == QLatin1String("no_show") || s == QLatin1String("noshow")) return QStringLiteral("statusNoShow");
    if (s == QLatin1String("cancelled") || s == QLatin1String("canceled")) return QStringLiteral("statusCancelled");
    if (s == QLatin1String("blocked") || s == QLatin1String("block")) return QStringLiteral("statusBlocked");
    return QStringLiteral("statusPending");  // pending and anything unknown
}

QColor statusColor(const QString &status) {
    using Role = QColor platform::ThemeTokens::*;
    // Holds pointers to theme members rather than colours, so each call reads the theme that is
    // current at that moment. Each token that statusToken can return needs an entry here: a failed
    // lookup gives a null member pointer, which must not be dereferenced.
    static const QHash<QString, Role> roles = {
        {QStringLiteral("statusConfirmed"), &platform::ThemeTokens::statusConfirmed},
        {QStringLiteral("statusDone"), &platform::ThemeTokens::statusDone},
        {QStringLiteral("statusNoShow"), &platform::ThemeTokens::statusNoShow},
        {QStringLiteral("statusCancelled"), &platform::ThemeTokens::statusCancelled},
        {QStringLiteral("statusBlocked"), &platform::ThemeTokens::statusBlocked},
        {QStringLiteral("statusPending"), &platform::ThemeTokens::statusPending}};
    return platform::ThemeTokens::current().*roles.value(statusToken(status));
}

QString fmtHm(const QDateTime &dateTime) {
    const QTime t = dateTime.time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> pendingApprovalStatusLabel(const QVariantMap &data, bool uppercase) {
    // Trimmed but compared with letter case intact, unlike statusToken, so "Approval_Pending" gets
    // no label.
    if (base::textForm(data.value(QStringLiteral("status"))).trimmed() != QLatin1String("approval_pending")) {
        return std::nullopt;
    }
    const QStringList pending =
        booking::pendingApprovals(booking::requiredApprovals(data), booking::approvalReviews(data));
    const bool consultation = pending.contains(QStringLiteral("consultation"));
    const bool healthCard = pending.contains(QStringLiteral("health_card"));

    QString label;
    // The case with both reviews pending must be tested first, or the single-review branches would
    // hide it. The last branch covers a reservation awaiting approval with neither of these two
    // reviews pending.
    if (consultation && healthCard) label = QStringLiteral("Čeka konsultaciju i pregled medicinskog kartona");
    else if (consultation) label = QStringLiteral("Čeka konsultaciju");
    else if (healthCard) label = QStringLiteral("Čeka pregled medicinskog kartona");
    else label = QStringLiteral("Čeka odobrenje");
    return uppercase ? label.toUpper() : label;
}

namespace detail {

std::optional<QDateTime> timestampLikeToDateTime(const QVariant &value) { return booking::timestampOrDateTime(value); }

QStringList parseStringList(const QVariant &value) {
    const auto list = base::asList(value);
    if (!list) return {};
    QStringList out;
    for (const QVariant &e : *list) {
        if (base::isNone(e)) continue;
        const QString text = base::textForm(e).trimmed();
        // Compared after trimming, so " a" and "a" count as one: the list "b", " a", "a", "" comes
        // out as "a", "b".
        if (!text.isEmpty() && !out.contains(text)) out.append(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace detail

}  // namespace calendar
