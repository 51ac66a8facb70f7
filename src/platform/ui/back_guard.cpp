/*
 * An event filter on the application object picks out back keys and the mouse's back button and
 * hands the window concerned to dispatch(), which stops at the first taker. Guards and fallbacks
 * sit in two process-wide lists that hold QPointers, so an entry whose object has died reads as
 * null and is skipped or pruned. A guard enters its list on construction, while fallbacks are
 * added and removed by key.
 */
#include "platform/ui/back_guard.h"

#include "platform/ui/modal_overlay.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct Fallback {
    QPointer<QObject> key;
    std::function<bool(QWidget *)> fn;
};

std::vector<Fallback> &fallbacks() {
    static std::vector<Fallback> list;
    return list;
}

QList<QPointer<BackGuard>> &guards() {
    static QList<QPointer<BackGuard>> list;
    return list;
}

int depthOf(const QWidget *w) {
    int d = 0;
    for (; w; w = w->parentWidget()) ++d;
    return d;
}

bool isBackKey(const QKeyEvent *e) {
    // Some platforms flag arrow keys as keypad keys; without the mask Alt+Left would fail the
    // exact comparison there.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
           (e->key() == Qt::Key_Left && mods == Qt::AltModifier) || e->key() == Qt::Key_Back;
}

class BackFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *w = qobject_cast<QWidget *>(watched);
            // Only once the key has travelled up to the window unused: a field, a list or a
            // pop-up that wants the key has had it by then.
            if (!w || !w->isWindow() || !isBackKey(static_cast<QKeyEvent *>(event))) return false;
            if (qobject_cast<QDialog *>(w) && !qobject_cast<ModalOverlay *>(w)) return false;  // its own Escape
            // A held key repeats: only the press itself asks to go back, once. The repeats are
            // kept here so that they neither walk on through the back rules nor reach an
            // overlay's own Escape.
            if (static_cast<QKeyEvent *>(event)->isAutoRepeat()) return true;
            return BackRequests::dispatch(w);
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            // The same press also reaches the QWindow, which is no widget; the cast leaves it
            // alone, so one click gives one request.
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || me->button() != Qt::BackButton) return false;
            BackRequests::dispatch(w->window());
            // Swallowed even when nobody took it: passed on, the press would climb to the parent
            // widgets and ask again at each.
            return true;
        }
        return false;
    }
};

}  // namespace

BackGuard::BackGuard(QWidget *owner, Handler onBack) : QObject(owner), m_handler(std::move(onBack)) {
    guards().append(this);
}

BackGuard *BackGuard::install(QWidget *owner, Handler onBack) {
    BackRequests::ensureInstalled();
    return new BackGuard(owner, std::move(onBack));
}

QWidget *BackGuard::owner() const { return static_cast<QWidget *>(parent()); }

void BackRequests::ensureInstalled() {
    // Owned by the application object, so the pointer clears when that goes and a later
    // application gets a filter of its own.
    static QPointer<BackFilter> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new BackFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool BackRequests::offerToGuards(QWidget *window) {
    std::vector<BackGuard *> shown;
    guards().removeAll(nullptr);
    for (const QPointer<BackGuard> &g : guards()) {
        QWidget *owner = g->owner();
        if (owner && owner->isVisible() && owner->window() == window) shown.push_back(g.data());
    }
    // Innermost first; of two at the same depth the newer one.
    std::reverse(shown.begin(), shown.end());
    // Reversing first and sorting stably gives both orders: guards A, B, C at depths 3, 2, 3
    // become C, B, A and then C, A, B.
    std::stable_sort(shown.begin(), shown.end(),
                     [](BackGuard *a, BackGuard *b) { return depthOf(a->owner()) > depthOf(b->owner()); });
    for (BackGuard *g : shown) {
        QPointer<BackGuard> alive = g;
        if (alive && alive->offer()) return true;
    }
    return false;
}

bool BackRequests::dispatch(QWidget *window) {
    if (!window) return false;
    // Has to precede the QDialog test: an overlay that is also a dialog would otherwise be
    // rejected without handleBackRequest() having its say.
    if (auto *overlay = qobject_cast<ModalOverlay *>(window)) return overlay->handleBackRequest();
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->reject();
        return true;
    }
    if (offerToGuards(window)) return true;
    // Works on a copy, since a fallback may add or remove entries while it runs; the newest is
    // asked first.
    std::vector<Fallback> list = fallbacks();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->key && it->fn && it->fn(window)) return true;
    return false;
}

void BackRequests::addFallback(QObject *key, std::function<bool(QWidget *)> fallback) {
    ensureInstalled();
    fallbacks().push_back({key, std::move(fallback)});
}

void BackRequests::removeFallback(QObject *key) {
    auto &list = fallbacks();
    list.erase(std::remove_if(list.begin(), list.end(), [key](const Fallback &f) { return !f.key || f.key == key; }),
               list.end());
}

}  // namespace platform
