/*
 * Converts the questionnaire between its stored map and HealthCardTemplate, reading each part
 * through the catalog readers and leaving out empty lists and translations when writing.
 */
#include "features/settings/services/health_card_template.h"

namespace settings {

using namespace detail;

HealthCardTemplate HealthCardTemplate::fromMap(const QVariantMap &m) {
    HealthCardTemplate t;
    // Without a title the text is empty and reading goes on; isEnabled() then reports false,
    // however many questions there are.
    t.title = strictText(m, QStringLiteral("title")).value_or(QString()).trimmed();
    t.titleLocalized = localizedStringsMap(m.value(QStringLiteral("titleLocalized")));
    t.questions =
        readWithin(QStringLiteral("questions"), [&] { return questionList(m.value(QStringLiteral("questions"))); });
    return t;
}

QVariantMap HealthCardTemplate::toMap() const {
    QVariantMap m{{QStringLiteral("title"), title}};
    if (!titleLocalized.isEmpty()) m.insert(QStringLiteral("titleLocalized"), localizedToVariant(titleLocalized));
    if (!questions.isEmpty()) {
        QVariantList list;
        for (const ServiceQuestion &q : questions) list.append(q.toMap());
        m.insert(QStringLiteral("questions"), list);
    }
    return m;
}

}  // namespace settings
