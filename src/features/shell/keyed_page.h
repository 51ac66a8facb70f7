#pragma once

#include "platform/ui/route_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace core {
class AppContext;
}

namespace shell {

// Holds the page of one location and makes it anew, discarding its state, whenever its key
// changes: inside the shell the key is the content key (location, theme brightness, selected
// store); every page also follows the interface language, whose texts are read when a page is
// made.
class KeyedPage : public QWidget {
    Q_OBJECT
public:
    enum class Key { Shell, LanguageOnly };
    using Builder = std::function<QWidget *(const platform::RouteState &)>;

    KeyedPage(core::AppContext &context, const platform::RouteState &state, Builder builder, Key key,
              QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    QString key() const { return m_key; }
    const platform::RouteState &state() const { return m_state; }

    // The key for the current theme, store and language.
    QString currentKey() const;
    // Makes the page anew when the key has changed.
    void refresh();

private:
    void build();

    core::AppContext &m_context;
    platform::RouteState m_state;
    Builder m_builder;
    Key m_kind;
    QString m_key;
    QPointer<QWidget> m_page;
};

}  // namespace shell
