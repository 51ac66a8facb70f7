#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace platform {

// A button on a snack bar ("Poništi"): pressing it runs `onPressed` and closes the snack bar.
struct SnackbarAction {
    QString label;
    std::function<void()> onPressed;
    bool isValid() const { return !label.isEmpty(); }
};

// A short message floating at the bottom of the window, above pages, sheets and dialogs.
// One at a time per window: a message shown while another is on screen waits until that one has
// gone (its time is up, it is removed, or its action is pressed); removeCurrent() makes room at
// once and clear() drops the waiting ones too.
class Snackbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    // Shows `text` in the window of `context` for `durationMs` (0: until removed or its action is
    // pressed). Returns the snack bar once it is on screen, null while it waits its turn.
    static Snackbar *show(QWidget *context, const QString &text, int durationMs = kDefaultDurationMs,
                          SnackbarAction action = {});
    // The same for a failure: the body in the error colour and the text in the colour on it (also
    // when it waits its turn; both follow a theme switch).
    static Snackbar *showError(QWidget *context, const QString &text, int durationMs = kDefaultDurationMs);
    // Removes the snack bar on screen (the next waiting one follows).
    static void removeCurrent(QWidget *context);
    // Removes the snack bar on screen and every waiting one.
    static void clear(QWidget *context);
    // The snack bar on screen in the window of `context`, or null.
    static Snackbar *current(QWidget *context);

    QString text() const;
    int durationMs() const { return m_durationMs; }
    // Whether it tells of a failure (showError).
    bool isError() const { return m_error; }

signals:
    void closed();

protected:
    bool event(QEvent *event) override;

private:
    friend class SnackbarMessenger;
    Snackbar(const QString &text, int durationMs, SnackbarAction action);
    void place();
    void setError(bool error);

    QLabel *m_label;
    QPushButton *m_actionButton = nullptr;
    int m_durationMs;
    SnackbarAction m_action;
    bool m_error = false;
};

}  // namespace platform
