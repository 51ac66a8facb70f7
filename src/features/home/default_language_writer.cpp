/*
 * Stores a changed language choice in the owner record of the signed-in person. languageChanged()
 * lets valueToStore() decide whether and what to write, then starts the save without waiting for
 * it.
 */
#include "features/home/default_language_writer.h"

#include "core/auth/owner_doc.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"

#include <QtCore/QVariantMap>

#include <exception>

namespace home {

DefaultLanguageWriter::DefaultLanguageWriter(docs::Firestore &firestore, platform::AuthClient &auth)
    : m_firestore(firestore), m_auth(auth) {}

std::optional<QString> DefaultLanguageWriter::valueToStore(const std::optional<QString> &before,
                                                           const std::optional<QString> &after,
                                                           const QString &systemTag) {
    // Compared as optionals, so no choice and an empty tag count as different. From "bs" to "en"
    // stores "en"; from "en" to none with the system tag "de" stores "de".
    if (before == after) return std::nullopt;
    if (after && !after->isEmpty()) return after;
    const QString system = systemTag.trimmed();
    return system.isEmpty() ? QStringLiteral("bs") : system;
}

void DefaultLanguageWriter::languageChanged(const std::optional<QString> &before, const std::optional<QString> &after,
                                            const QString &systemTag) {
    const std::optional<QString> value = valueToStore(before, after, systemTag);
    if (!value) return;
    // The coroutine takes the tag by value, because `value` ends with this method while the write
    // may still be running.
    platform::startDetached(saveDefaultLanguageToOwnerDoc(*value), QStringLiteral("Saving the default language"));
}

QCoro::Task<> DefaultLanguageWriter::saveDefaultLanguageToOwnerDoc(QString tag) {
    const std::optional<platform::AuthUser> user = m_auth.currentUser();
    // Trimmed and in lower case before it becomes part of the path, so that different spellings of
    // one address lead to the same record.
    const QString email = user ? user->email.trimmed().toLower() : QString();
    if (email.isEmpty()) co_return;
    const docs::DocumentReference ref = m_firestore.doc(core::OwnerDoc::pathForEmail(email));
    const QVariantMap data{{core::OwnerDoc::defaultLanguageKey(), tag},
                           {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    docs::SetOptions options;
    // Without merge, set() would replace the whole record and drop its other fields.
    options.merge = true;
    try {
        auto write = ref.set(data, options);
        co_await std::move(write);
    } catch (const std::exception &) {
        // The device keeps its language; the record catches up with the next choice.
    }
}

}  // namespace home
