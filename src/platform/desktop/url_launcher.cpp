/*
 * Checks addresses against a short list of accepted forms before handing them to the desktop.
 * launch() is not virtual and calls the overridable open() only after isLaunchable() agrees, so a
 * replacement set through setInstance() receives checked addresses only.
 */
#include "platform/desktop/url_launcher.h"

#include <QtCore/QDebug>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>

namespace platform {

namespace {
std::unique_ptr<UrlLauncher> &slot() {
    static std::unique_ptr<UrlLauncher> launcher;
    return launcher;
}
}  // namespace

namespace {

// One recipient: a local part and a domain around one "@", nothing that separates recipients
// or starts another part of the address.
bool isOneRecipient(const QString &address) {
    // An empty address has no "@" and fails here too.
    if (address.count(QLatin1Char('@')) != 1 || address.startsWith(QLatin1Char('@')) ||
        address.endsWith(QLatin1Char('@')))
        return false;
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u',' || c == u';' || c == u'/' || c == u'?' ||
            c == u'&' || c == u'%' || c == u'<' || c == u'>' || c == u'"')
            return false;
    return true;
}

bool isPlainMail(const QUrl &url) {
    if (!url.host().isEmpty() || url.hasFragment() || !isOneRecipient(url.path(QUrl::FullyDecoded))) return false;
    const QUrlQuery query(url);
    QStringList seen;
    for (const auto &[key, value] : query.queryItems()) {
        Q_UNUSED(value);
        const QString k = key.toLower();
        // Keys compare without case and may appear once: "subject=x&body=y" passes, while "cc=x"
        // or "Subject=x&subject=y" does not.
        if ((k != QLatin1String("subject") && k != QLatin1String("body")) || seen.contains(k)) return false;
        seen << k;
    }
    return true;
}

}  // namespace

bool UrlLauncher::isLaunchable(const QUrl &url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // Must come before the host test, because a mail address has no host and would be refused
    // there.
    if (scheme == QLatin1String("mailto")) return isPlainMail(url);
    if (url.host().isEmpty()) return false;
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

bool UrlLauncher::launch(const QUrl &url) {
    if (!isLaunchable(url)) {
        qWarning().noquote() << "Refused to open an address that is not a web or mail address:"
                             << url.toDisplayString();
        return false;
    }
    return open(url);
}

bool UrlLauncher::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

UrlLauncher &UrlLauncher::instance() {
    if (!slot()) slot() = std::make_unique<UrlLauncher>();
    return *slot();
}

void UrlLauncher::setInstance(std::unique_ptr<UrlLauncher> launcher) { slot() = std::move(launcher); }

}  // namespace platform
