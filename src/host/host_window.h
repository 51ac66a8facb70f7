#pragma once

#include <QtWidgets/QMainWindow>

namespace host {

// The program's main window: 1280 x 720 logical units at (10, 10), titled "zentavodesk" as on
// Windows, shown maximised once the application's root view is in place.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget *parent = nullptr);

    // Shows the window maximised, with the starting page already in place, or with why the
    // desk cannot start when `startProblem` says so.
    void openMaximised(const QString &startProblem, bool english);
    // Shows the application's root view (the window takes it).
    void setRoot(QWidget *root);
    // Shows that the desk is starting (its backend not answering yet), in the interface's
    // language: "Pokretanje…" or "Starting…".
    void showStarting(bool english);
    // Shows why the desk could not start, with a button that closes it.
    void showStartFailure(const QString &message);
};

}  // namespace host
