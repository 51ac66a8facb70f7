#pragma once

// The tables settings lists' empty state: a big faded icon, a title, a message and a button
// ("<name>Action") that adds the first entry.

#include <QtWidgets/QWidget>

#include <functional>

namespace settings::tables::detail {

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString &icon, const QString &title, const QString &message, const QString &actionLabel,
               std::function<void()> onAction, const QString &name, QWidget *parent = nullptr);
};

}  // namespace settings::tables::detail
