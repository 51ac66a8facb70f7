/*
 * Turns one document's snapshot stream into a state, a data map and an error text, all set before
 * changed() goes out.
 */
#include "features/clients/live_document.h"

#include "platform/docs/document_snapshot.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QPointer>

namespace clients {

void LiveDocument::follow(const docs::DocumentReference &ref) {
    m_registration.remove();
    m_state = State::Loading;
    // This reset sends no changed(), so connected code hears nothing until the first callback.
    m_data.clear();
    m_error.clear();
    if (!ref.isValid()) return;
    QPointer<LiveDocument> self(this);
    m_registration = ref.addSnapshotListener(
        [self](const docs::DocumentSnapshot &snap) {
            // The guarded pointer turns null with the object, so a late callback returns here.
            if (!self) return;
            self->m_state = snap.exists() ? State::Ready : State::Missing;
            self->m_data = snap.data();
            self->m_error.clear();
            emit self->changed();
        },
        [self](const docs::DocsError &e) {
            if (!self) return;
            self->m_state = State::Failed;
            self->m_data.clear();
            self->m_error = e.message();
            emit self->changed();
        });
}

}  // namespace clients
