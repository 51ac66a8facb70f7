#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace platform {

class Completion;
class Router;

// A stack of pages of which the top one is shown; the pages below keep their state. The
// router's root, shell and nested-shell navigators are Navigators, and a screen may hold one of
// its own (a pane with its own page stack). Pages belong to the navigator: a page taken off the
// stack is destroyed.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(const QString &name = {}, QWidget *parent = nullptr);
    ~Navigator() override;

    QString name() const { return m_name; }

    // Puts `page` on top; the task ends with the value the page is popped with (an empty value
    // when it leaves in another way, for example when the router replaces the stack).
    QCoro::Task<QVariant> push(QWidget *page);
    // Two or more pages.
    bool canPop() const;
    // Takes the top page off when there is one below it; false otherwise.
    bool maybePop(const QVariant &result = {});
    // Puts `page` in the place of the top page (pushes it when there is none): the top page is
    // destroyed and its push ends with `result`; the task ends with the value `page` is popped
    // with. A page that hands over to the next one (a runner to its result) leaves no step back.
    QCoro::Task<QVariant> replaceTop(QWidget *page, const QVariant &result = {});

    QWidget *topPage() const;
    QList<QWidget *> pages() const;
    int count() const { return int(m_pages.size()); }

    // The navigator a widget is shown in (the nearest one above it).
    static Navigator *of(const QWidget *widget);
    // Pops the page that holds `widget` when it is the top page of its navigator: how a page
    // closes itself with a result.
    static bool popPageOf(const QWidget *widget, const QVariant &result = {});

signals:
    void pagesChanged();

private:
    friend class Router;
    struct Entry {
        QPointer<QWidget> widget;
        QPointer<Completion> completion;
    };
    // The router's view of the stack: replaces the pages, keeps the ones listed again, destroys
    // the others and finishes their completions with `results` (by widget) or empty.
    void setPages(const QList<QWidget *> &pages, const QHash<QWidget *, QVariant> &results = {});
    QPointer<Completion> completionOf(QWidget *page) const;
    void attachCompletion(QWidget *page, Completion *completion);

    QString m_name;
    QStackedLayout *m_stack;
    QList<Entry> m_pages;
    QPointer<Router> m_router;  // set for the router's own navigators
};

}  // namespace platform
