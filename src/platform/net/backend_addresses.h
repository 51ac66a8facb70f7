#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace platform {

// The addresses of the servers that serve one backend ("backend/url" or --backend may list
// several, separated by commas) and the one the desk uses now. A client that meets no answer
// from the current one reports it; the next one becomes current and every client follows
// (the documents client re-adds its live targets there, the sign-in client and the functions
// and media addresses use it from their next request).
class BackendAddresses : public QObject {
    Q_OBJECT
public:
    explicit BackendAddresses(QList<QUrl> addresses, QObject *parent = nullptr);
    ~BackendAddresses() override;

    // "URL1,URL2,…": http or https addresses with a host; nullopt with the first bad one in `bad`.
    static std::optional<QList<QUrl>> parse(const QString &text, QString *bad = nullptr);

    QUrl current() const { return m_addresses.value(m_current); }
    const QList<QUrl> &all() const { return m_addresses; }
    // `tried` (an address of the list, any path) did not answer. When it is the current one,
    // the next one becomes current. Nothing changes with a single address.
    void reportUnreachable(const QUrl &tried);

    // The addresses of the running desk, which the functions and media addresses follow (the
    // desk has one backend; set by whoever makes its clients, cleared when they go).
    static BackendAddresses *active();
    static void setActive(BackendAddresses *addresses);

signals:
    void moved(const QUrl &current);

private:
    QList<QUrl> m_addresses;
    qsizetype m_current = 0;
};

}  // namespace platform
