#pragma once

#include "app/windows_update_service.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace docs {
class Firestore;
}
namespace platform {
class AppLifecycle;
}

namespace app {

// Keeps a build below the operators' minimum out of use: until the first check ends it shows a
// waiting view, then either its child or the update screen, from which the user lets the desk
// download and start the installer, or opens the download page. A failed check lets the
// application through.
class WindowsUpdateGate : public QWidget {
    Q_OBJECT
public:
    struct Options {
        platform::AppLifecycle *lifecycle = nullptr;  // the application's own when null
        std::chrono::milliseconds timeLimit{8000};
        std::chrono::milliseconds exitDelay{700};
        // Ends the desk once the helper runs (the application's event loop by default).
        std::function<void(int exitCode)> exitApplication;
    };

    // `firestore`: where the update settings are read.
    WindowsUpdateGate(QWidget *child, docs::Firestore &firestore, QWidget *parent = nullptr);
    WindowsUpdateGate(QWidget *child, docs::Firestore &firestore, Options options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isChecking() const { return m_checking; }
    const std::optional<WindowsUpdateDecision> &decision() const { return m_decision; }
    bool isInstalling() const { return m_installing; }
    std::optional<double> progress() const { return m_progress; }
    std::optional<QString> error() const { return m_error; }

    // "Preuzimanje " and the percentage, or the waiting line while nothing has arrived.
    static QString progressText(std::optional<double> progress);

signals:
    void checkFinished();
    void installFinished();

private:
    QCoro::Task<void> checkVersion();
    QCoro::Task<void> downloadAndInstall();
    void openDownloadPage();
    void refresh();
    QWidget *buildUpdateScreen();
    void paintButtonIcons();

    QWidget *m_child;
    docs::Firestore *m_firestore;
    QWidget *m_waiting;
    QWidget *m_updateScreen;
    QStackedLayout *m_stack;
    QProgressBar *m_progressBar;
    QLabel *m_progressLabel;
    QLabel *m_errorLabel;
    QPushButton *m_install;
    QPushButton *m_openPage;
    Options m_options;

    bool m_checking = true;
    std::optional<WindowsUpdateDecision> m_decision;
    bool m_installing = false;
    std::optional<double> m_progress;
    std::optional<QString> m_error;
};

}  // namespace app
