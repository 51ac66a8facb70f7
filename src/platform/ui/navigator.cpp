/*
 * Keeps a stack of pages in a QStackedLayout and ties each pushed page to a completion that its
 * caller awaits. Without a router, push, replaceTop and maybePop work out the new page list and
 * hand it to setPages, which compares it with the old one, drops the missing pages and finishes
 * their completions. With a router set, these calls go to the router instead, which changes the
 * stack through its friend access.
 */
#include "platform/ui/navigator.h"

#include "platform/ui/completion.h"
#include "platform/ui/router.h"

#include <QtWidgets/QStackedLayout>

namespace platform {

Navigator::Navigator(const QString &name, QWidget *parent) : QWidget(parent), m_name(name) {
    setObjectName(name.isEmpty() ? QStringLiteral("navigator") : QStringLiteral("navigator:") + name);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    // Callers still waiting for a page get an empty value when the whole navigator goes.
    for (const Entry &e : m_pages)
        if (e.completion) e.completion->finish();
}

QCoro::Task<QVariant> Navigator::push(QWidget *page) {
    QPointer<Completion> done = Completion::create();
    if (m_router) {
        m_router->pushPageless(this, page, done);
    } else {
        QList<QWidget *> next = pages();
        next << page;
        setPages(next);
        // Has to follow setPages: the completion is stored in the page's entry, which does not
        // exist before.
        attachCompletion(page, done);
    }
    return awaitCompletion(done);
}

QCoro::Task<QVariant> Navigator::replaceTop(QWidget *page, const QVariant &result) {
    QPointer<Completion> done = Completion::create();
    if (m_router) {
        m_router->replaceTopPageless(this, page, done, result);
    } else {
        QList<QWidget *> next = pages();
        QHash<QWidget *, QVariant> results;
        if (!next.isEmpty()) results.insert(next.takeLast(), result);
        next << page;
        setPages(next, results);
        attachCompletion(page, done);
    }
    return awaitCompletion(done);
}

bool Navigator::canPop() const { return m_pages.size() >= 2; }

bool Navigator::maybePop(const QVariant &result) {
    if (!canPop()) return false;
    if (m_router) return m_router->popNavigator(this, result);
    QList<QWidget *> next = pages();
    QWidget *top = next.takeLast();
    setPages(next, {{top, result}});
    return true;
}

QWidget *Navigator::topPage() const { return m_pages.isEmpty() ? nullptr : m_pages.last().widget.data(); }

QList<QWidget *> Navigator::pages() const {
    QList<QWidget *> out;
    for (const Entry &e : m_pages)
        if (e.widget) out << e.widget.data();
    return out;
}

// The search begins at the parent, so for a navigator the answer is the one around it, not itself.
Navigator *Navigator::of(const QWidget *widget) {
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w)) return nav;
    return nullptr;
}

bool Navigator::popPageOf(const QWidget *widget, const QVariant &result) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        Navigator *nav = qobject_cast<Navigator *>(w->parentWidget());
        if (!nav) continue;
        // Refuses when another page covers this one or it has already left the stack, so a late
        // answer cannot pop a page that is not its own.
        if (nav->topPage() != w) return false;
        return nav->maybePop(result);
    }
    return false;
}

// Going from pages A, B to A, C with the result 5 for B, A keeps its completion, C joins the
// layout, and B is hidden and its completion finishes with 5.
void Navigator::setPages(const QList<QWidget *> &next, const QHash<QWidget *, QVariant> &results) {
    QList<Entry> kept;
    for (QWidget *page : next) {
        Entry entry{page, {}};
        for (const Entry &old : m_pages)
            if (old.widget == page) entry.completion = old.completion;
        kept << entry;
        if (m_stack->indexOf(page) < 0) m_stack->addWidget(page);
    }
    for (const Entry &old : m_pages) {
        if (!old.widget || next.contains(old.widget.data())) continue;
        m_stack->removeWidget(old.widget);
        old.widget->hide();
        // Later, not now: the page may be the one whose button started this navigation.
        old.widget->deleteLater();
        if (old.completion) old.completion->finish(results.value(old.widget.data()));
    }
    m_pages = kept;
    // The layout holds pages in the order they were added, which may differ from the stack's, so
    // the top page is chosen explicitly.
    if (QWidget *top = topPage()) m_stack->setCurrentWidget(top);
    emit pagesChanged();
}

QPointer<Completion> Navigator::completionOf(QWidget *page) const {
    for (const Entry &e : m_pages)
        if (e.widget == page) return e.completion;
    return {};
}

void Navigator::attachCompletion(QWidget *page, Completion *completion) {
    for (Entry &e : m_pages)
        if (e.widget == page) e.completion = completion;
}

}  // namespace platform
