/*
 * Builds the home page: a heading, then today's overview or a notice, the entry cards and the
 * version line, all in one scrolling column. Nothing is updated in place: when the session
 * changes, refresh() throws the column away and buildContent() makes a new one from the current
 * session, theme and language. Taps end in openEntry(), which acts directly or opens a screen from
 * the homeEntryPages() table. Work that can outlive the page, such as showing dialogs or setting
 * up messaging, runs in detached coroutines that hold it by QPointer.
 */
#include "features/home/home_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_manager.h"
#include "core/utils/package_version.h"
#include "features/home/home_entry_pages.h"
#include "features/home/home_simple_ui.h"
#include "features/home/language_sheet.h"
#include "features/home/today_overview_card.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/messaging.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/router.h"
#include "platform/ui/text_labels.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <exception>
#include <functional>

namespace home {

namespace {

constexpr int kMaxWidth = 1040;

// The home page's own palette: the kit's panels with the orange accent.
struct HomePalette {
    // current() fills these by position, so a change of order here must be repeated there.
    QColor background, surface, mutedSurface, border, accent, text, mutedText, error;

    static HomePalette current() {
        const HomeSimplePalette p = HomeSimplePalette::of();
        return {p.background, p.surface,   p.mutedSurface, p.border, core::AppTheme::accent(),
                p.text,       p.mutedText, p.error};
    }
};

// A bordered card in the surface colour that reacts to a click anywhere on it.
class PremiumCardShell : public HomeSurface {
public:
    // Without `onTap` the card keeps the normal cursor and still accepts mouse presses, but does
    // nothing with them.
    explicit PremiumCardShell(QWidget *child, std::function<void()> onTap = {})
        : HomeSurface(child, QMargins(14, 12, 14, 12)), m_onTap(std::move(onTap)) {
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        m_pressed = m_onTap && event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A tap needs the left button pressed and released on the card; dragging off it before
        // letting go cancels.
        const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        // Called last, after the card's own state is settled, because the tap may change the
        // session and so have this very card replaced.
        if (tap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// Icon, title and subtitle of a card, with what follows at the right.
QHBoxLayout *cardRow(QWidget *box, const QString &icon, const QColor &iconColor, const QString &title,
                     const QString &subtitle, QLabel **subtitleLabel = nullptr) {
    // Installs the row as the layout of `box` and returns it, so the caller can append a chevron
    // or a switch. The texts take the spare width, which pushes such additions to the right edge.
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *glyph = new platform::Icon(icon, 24);
    glyph->setColor(iconColor);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(platform::plainLabel(title, QStringLiteral("homeCardTitle"), QStringLiteral("heavy"),
                                          QStringLiteral("onSurface")));
    QLabel *sub = platform::plainLabel(subtitle, QStringLiteral("homeCardSubtitle"), QStringLiteral("sheetMutedSmall"));
    texts->addWidget(sub);
    if (subtitleLabel) *subtitleLabel = sub;
    row->addLayout(texts, 1);
    return row;
}

QWidget *actionCard(const QString &objectName, const QString &icon, const QString &title, const QString &subtitle,
                    bool danger, bool chevron, std::function<void()> onTap) {
    const HomePalette p = HomePalette::current();
    auto *box = new QWidget;
    // `danger` changes the colour of the icon alone; the title and subtitle keep theirs.
    QHBoxLayout *row = cardRow(box, icon, danger ? p.error : p.accent, title, subtitle);
    if (chevron) {
        auto *more = new platform::Icon(QStringLiteral("chevron_right"), 22);
        more->setObjectName(QStringLiteral("homeCardChevron"));
        more->setColor(p.mutedText);
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
    auto *card = new PremiumCardShell(box, std::move(onTap));
    card->setObjectName(objectName);
    return card;
}

QWidget *heroInfoCard(const QString &icon, const QString &title, const QString &message) {
    const HomePalette p = HomePalette::current();
    auto *box = new QWidget;
    cardRow(box, icon, p.accent, title, message);
    auto *card = new PremiumCardShell(box);
    card->setObjectName(QStringLiteral("homeNotice"));
    return card;
}

QCoro::Task<> showDialogOf(QPointer<QWidget> context, QWidget *dialog) {
    // The dialog has no parent yet, so if the page has gone it must be deleted here or it would
    // leak.
    if (!context) {
        delete dialog;
        co_return;
    }
    auto shown = platform::showModalDialog(context, dialog);
    co_await std::move(shown);
}

// The sheets of the home page draw their own frame (the kit's sheet frame).
QCoro::Task<> showSheetOf(QPointer<QWidget> context, QWidget *sheet) {
    // As with the dialog, the sheet is still without an owner at this point.
    if (!context) {
        delete sheet;
        co_return;
    }
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;
    auto shown = platform::showSheet(context, new HomeSheetFrame(sheet), options);
    co_await std::move(shown);
}

}  // namespace

HomePage::HomePage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_scroll(new QScrollArea) {
    setObjectName(QStringLiteral("homePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    platform::setRole(m_scroll, QStringLiteral("homeScroll"));
    layout->addWidget(m_scroll);
    // The session is the one source of rebuilds connected here; a rebuild replaces the whole
    // content, whatever it was that changed.
    connect(&context.session(), &core::OwnerSession::changed, this, &HomePage::refresh);
    refresh();
    QPointer<HomePage> self(this);
    // Handed a QPointer because asking for the permission and the token can take longer than the
    // page lives.
    platform::startDetached(initMessaging(self), QStringLiteral("Messaging set-up"));
}

QString HomePage::listKey() const {
    const std::optional<core::StoreContext> &store = m_context.session().selectedStore();
    // The theme and the store in one string, such as "true|no-store" for dark mode with no store
    // selected.
    return (m_context.theme().isDark() ? QStringLiteral("true") : QStringLiteral("false")) + u'|' +
           (store ? store->businessPath : QStringLiteral("no-store"));
}

void HomePage::refresh() {
    // Read before the content is taken out, and set again once the new content is in, so that a
    // rebuild does not throw the reader back to the top.
    const int at = m_scroll->verticalScrollBar()->value();
    // Hands ownership back to this method; null on the first call, from the constructor.
    QWidget *old = m_scroll->takeWidget();
    if (old) {
        old->hide();
        old->deleteLater();  // an entry's own tap may be what changed the session
    }
    m_content = buildContent();
    m_scroll->setWidget(m_content);
    m_scroll->verticalScrollBar()->setValue(at);
}

QWidget *HomePage::buildContent() {
    const auto l10n = m_context.localizations();
    const HomePalette p = HomePalette::current();
    const core::OwnerSession &session = m_context.session();
    // A reference into the session, good for this build only. The taps do not keep it: openEntry()
    // asks the session again.
    const std::optional<core::StoreContext> &store = session.selectedStore();

    // Has no parent until refresh() gives it to the scroll area, which then owns it.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("homeScrollContent"));
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(20, 20, 20, 24);
    auto *content = new QWidget;
    content->setMaximumWidth(kMaxWidth);
    centre->addStretch(1);
    // The column takes nearly all the width up to kMaxWidth, and the equal stretches centre it
    // beyond that: in a page 1400 pixels wide, the margins leave 1360, so 160 remain on either
    // side of the 1040.
    centre->addWidget(content, 100);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(platform::plainLabel(l10n->text(QStringLiteral("Početna"), QStringLiteral("Home")),
                                           QStringLiteral("homeHeaderTitle"), QStringLiteral("figureHeading"),
                                           QStringLiteral("onSurface")));
    column->addWidget(platform::plainLabel(
        l10n->text(QStringLiteral("Upravljaj svojim biznisom, obavijestima i postavkama na jednom mjestu."),
                   QStringLiteral("Manage your business, notifications, and settings in one place.")),
        QStringLiteral("homeHeaderSubtitle"), QStringLiteral("sheetMuted")));
    column->addSpacing(6);

    // The previous card belongs to the content that refresh() has just scheduled for deletion, so
    // the pointer must not keep it when no store is selected now.
    m_overview = nullptr;
    if (store) {
        QPointer<HomePage> self(this);
        m_overview = new TodayOverviewCard(m_context, [self] {
            // The callback is held by the card, so it checks that the page still exists and that
            // there is a router to go to.
            if (self && self->m_context.hasRouter()) self->m_context.router().go(QStringLiteral("/calendar"));
        });
        column->addWidget(m_overview);
    } else {
        bool hasStores = false;
        try {
            // Missing access, or an exception while reading the stores, counts as having none;
            // with an allowed state that leads to the notice about no locations.
            hasStores = session.access() && !session.access()->stores().isEmpty();
        } catch (const std::exception &) {
        }
        const HomeStoreNotice notice = HomeNotice::of(session.state(), false, hasStores);
        if (notice != HomeStoreNotice::None)
            column->addWidget(
                heroInfoCard(notice == HomeStoreNotice::NoAccess ? QStringLiteral("lock") : QStringLiteral("warning"),
                             HomeNotice::title(notice, *l10n), HomeNotice::message(notice, *l10n)));
    }

    for (const HomeEntry &entry : HomeEntries::visible(store.has_value(), store ? store->role : QString())) {
        if (entry.gapBefore) column->addSpacing(14);
        const QString name = QStringLiteral("homeEntry:") + entry.key;
        const HomeEntryKind kind = entry.kind;
        // `entry` refers to a temporary list that ends with the loop, so the tap copies the kind
        // instead of holding the entry.
        const auto tap = [this, kind] { openEntry(kind); };
        // This card gets no tap of its own: the switch alone toggles the theme, and a click beside
        // it has no effect.
        if (kind == HomeEntryKind::DarkMode) {
            const bool dark = m_context.theme().isDark();
            auto *box = new QWidget;
            QHBoxLayout *row = cardRow(box, dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"), p.accent,
                                       entry.title(*l10n), HomeEntries::darkModeSubtitle(*l10n, dark));
            auto *toggle = new platform::Switch;
            toggle->setObjectName(QStringLiteral("homeDarkModeSwitch"));
            // Set before the connection is made, so that showing the current state cannot itself
            // count as a tap.
            toggle->setChecked(dark);
            connect(toggle, &platform::Switch::clicked, this, tap);
            row->addWidget(toggle, 0, Qt::AlignVCenter);
            auto *card = new PremiumCardShell(box);
            card->setObjectName(name);
            column->addWidget(card);
            continue;
        }
        QString subtitle = entry.subtitle(*l10n);
        // The table leaves this subtitle empty; the name of the current language is filled in at
        // build time.
        if (kind == HomeEntryKind::Language)
            subtitle = core::AppLocaleManager::labelForTag(l10n.get(), m_context.locale().localeTag());
        column->addWidget(actionCard(name, entry.icon, entry.title(*l10n), subtitle, entry.danger, entry.chevron, tap));
    }

    const core::PackageVersion *version = m_context.find<core::PackageVersion>();
    // No version registered, or a blank one, means no line at all rather than a bare "Verzija".
    if (version && !version->version.trimmed().isEmpty()) {
        auto *label = platform::plainLabel(QStringLiteral("Verzija ") + version->version, QStringLiteral("homeVersion"),
                                           QStringLiteral("sheetMutedSmall"));
        label->setAlignment(Qt::AlignCenter);
        column->addSpacing(8);
        column->addWidget(label);
    }
    column->addStretch(1);
    return holder;
}

// Three kinds act right here; the others go through their row in homeEntryPages(). A new entry
// needs either a case here or a row there, otherwise its tap does nothing.
void HomePage::openEntry(HomeEntryKind kind) {
    switch (kind) {
    case HomeEntryKind::DarkMode: try { m_context.theme().toggleTheme();
        } catch (const std::exception &e) {
            // An exception must not escape into Qt's event handling, so a failed toggle ends in
            // the log.
            qWarning("Storing the dark mode failed: %s", e.what());
        }
        return;
    case HomeEntryKind::Language: openLanguageSheet(this, m_context); return;
    case HomeEntryKind::LogOut:
        platform::startDetached(m_context.session().signOut(), QStringLiteral("Signing out"));
        return;
    default: break;
    }
    const HomeEntryPage *row = homeEntryPage(kind);
    if (!row) return;
    QWidget *screen = row->make(m_context, m_context.session().selectedStore());
    // The rows for the announcement, reviews and staff access make no screen without a store,
    // which may have been deselected since the card was built.
    if (!screen) return;
    switch (row->show) {
    case HomeEntryShow::Push:
        if (platform::Navigator *nav = platform::Navigator::of(this)) {
            nav->push(screen);
            return;
        }
        // Outside a Navigator nothing would take over the new screen, so it is deleted.
        delete screen;
        return;
    case HomeEntryShow::Dialog:
        platform::startDetached(showDialogOf(QPointer<QWidget>(this), screen), QStringLiteral("A home dialog"));
        return;
    case HomeEntryShow::FullHeightSheet:
        platform::startDetached(showSheetOf(QPointer<QWidget>(this), screen), QStringLiteral("A home sheet"));
        return;
    }
}

// Works through `page` instead of `this`, since the page can be destroyed while either request is
// pending.
QCoro::Task<> HomePage::initMessaging(QPointer<HomePage> page) {
    platform::Messaging &messaging = platform::Messaging::instance();
    try {
        auto permission = messaging.requestPermission();
        co_await std::move(permission);
        auto tokenRequest = messaging.getToken();
        const QString token = co_await std::move(tokenRequest);
        // The first use of the page comes after both waits, so one check covers them; no further
        // suspension follows it.
        if (!page) co_return;
        page->m_messagingToken = token;
        HomePage *target = page.data();
        // The page is also the context object of the connection, so Qt drops it when the page is
        // destroyed and the raw pointer in the lambda is not used after that.
        connect(&messaging, &platform::Messaging::tokenRefreshed, target,
                [target](const QString &fresh) { target->m_messagingToken = fresh; });
    } catch (...) {
        // No messaging on the desktop: nothing to show, nothing to log.
        if (page) page->m_messagingToken.reset();
    }
}

}  // namespace home
