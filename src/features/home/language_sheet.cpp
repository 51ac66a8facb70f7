/*
 * Lets the user pick the interface language in a bottom sheet and reports the outcome afterwards.
 * openLanguageSheet starts a detached coroutine that notes the stored language tag, shows the
 * sheet and waits for it to close. Meanwhile a click on a choice stores the new tag through the
 * locale manager and closes the overlay. The coroutine then reads the tag again and hands both
 * values to the DefaultLanguageWriter, if there is one. The stored tag is the shared state between
 * the two halves; the sheet's own result is not used.
 */
#include "features/home/language_sheet.h"

#include "core/app_context.h"
#include "core/local/app_locale_manager.h"
#include "features/home/default_language_writer.h"
#include "features/home/home_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace home {

namespace {

// The window is held weakly because it may be gone before the coroutine runs. `app` is a plain
// pointer used again after the wait, so the context must outlive the open sheet.
QCoro::Task<> runLanguageSheet(QPointer<QWidget> window, core::AppContext *app) {
    if (!window) co_return;
    // Has to be read before the sheet is shown, because choose() overwrites the stored tag while
    // the sheet is open.
    const std::optional<QString> before = app->locale().localeTag();
    auto *sheet = new LanguageSheet(*app);
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = QStringLiteral("languageSheetOverlay");
    auto shown = platform::showSheet(window, sheet, options);
    co_await std::move(shown);
    const std::optional<QString> after = app->locale().localeTag();
    // The root view has applied the new language by now, so the default locale is the one shown.
    const QString systemTag = QLocale().bcp47Name();
    // Called even when the sheet was dismissed without a choice; `before` and `after` are then
    // equal unless the tag was changed elsewhere.
    if (DefaultLanguageWriter *writer = app->find<DefaultLanguageWriter>())
        writer->languageChanged(before, after, systemTag);
}

}  // namespace

const QList<std::optional<QString>> &LanguageSheet::choices() {
    static const QList<std::optional<QString>> list{std::nullopt, QStringLiteral("bs"), QStringLiteral("sr-Latn"),
                                                    QStringLiteral("en")};
    return list;
}

QString LanguageSheet::choiceName(const std::optional<QString> &tag) {
    return QStringLiteral("languageChoice:") + (tag ? *tag : QStringLiteral("system"));
}

LanguageSheet::LanguageSheet(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("languageSheet"));
    const auto l10n = context.localizations();
    const std::optional<QString> current = context.locale().localeTag();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = platform::plainLabel(l10n->text(QStringLiteral("Izaberi jezik"), QStringLiteral("Choose language")),
                                       QStringLiteral("languageSheetTitle"), QStringLiteral("sectionHeading"),
                                       QStringLiteral("onSurface"));
    column->addWidget(title);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (const std::optional<QString> &tag : choices()) {
        auto *radio = new QRadioButton(core::AppLocaleManager::labelForTag(l10n.get(), tag));
        radio->setObjectName(choiceName(tag));
        // Sibling radio buttons normally exclude each other, and Qt then refuses to uncheck the
        // marked one. Switched off, the click handler can set each button's state itself.
        radio->setAutoExclusive(false);
        radio->setChecked(tag == current || (!current && !tag));
        platform::setRole(radio, QStringLiteral("languageChoice"));
        radio->setCursor(Qt::PointingHandCursor);
        const std::optional<QString> value = tag;
        connect(radio, &QRadioButton::clicked, this, [this, radio, value] {
            // Undoes the toggle Qt has just made, so the mark follows the stored tag. With "en"
            // stored, a click on "bs" is unchecked again and a click on "en" is checked again.
            // Done before choose(), after which the button may no longer exist.
            radio->setChecked(value == m_context.locale().localeTag());
            choose(value);
        });
        listColumn->addWidget(radio);
    }
    column->addWidget(new HomeSurface(list, QMargins(10, 4, 10, 4)));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new HomeSheetFrame(body, QMargins(20, 20, 20, 24)));
}

void LanguageSheet::choose(const std::optional<QString> &tag) {
    if (tag == m_context.locale().localeTag()) return;
    // Storing the tag can lead to the pages being rebuilt, so the sheet may be destroyed before
    // the call returns.
    QPointer<LanguageSheet> self(this);
    try {
        m_context.locale().setLocaleTag(tag);
    } catch (const std::exception &e) {
        qWarning("Storing the interface language failed: %s", e.what());
    }
    // Reached after a failed store as well, so the sheet closes either way. The system choice is
    // passed on as an invalid QVariant, "en" as a string.
    if (self) platform::ModalOverlay::closeOverlayOf(self, tag ? QVariant(*tag) : QVariant());
}

void openLanguageSheet(QWidget *context, core::AppContext &app) {
    // Keeps the window rather than the page, which a language change may replace. Without a
    // context the pointer is null and the coroutine ends at once.
    QPointer<QWidget> window(context ? context->window() : nullptr);
    platform::startDetached(runLanguageSheet(window, &app), QStringLiteral("The language sheet"));
}

}  // namespace home
