#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

namespace core {
class AppContext;
}

namespace home {

// The choice of the interface language: the system's, Bosnian, Serbian (Latin) and English, the
// current one marked. Choosing another applies it on this computer at once and closes the sheet
// (with the chosen tag); the marked one does nothing.
class LanguageSheet : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSheet(core::AppContext &context, QWidget *parent = nullptr);

    // The choices in their order: none (the system's language), "bs", "sr-Latn", "en".
    static const QList<std::optional<QString>> &choices();
    // "languageChoice:system", "languageChoice:bs", ...
    static QString choiceName(const std::optional<QString> &tag);

    void choose(const std::optional<QString> &tag);

private:
    core::AppContext &m_context;
};

// Opens the sheet over `context`'s window and, once it has closed, has the context's
// DefaultLanguageWriter keep a changed choice in the owner record. The page that opened it may
// be gone by then (a new language makes every page anew).
void openLanguageSheet(QWidget *context, core::AppContext &app);

}  // namespace home
