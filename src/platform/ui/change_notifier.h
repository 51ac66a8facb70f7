#pragma once

#include <QtCore/QObject>

#include <utility>

namespace platform {

// Shared state that screens watch: whoever listens connects to changed() and refreshes.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ChangeNotifier(QObject *parent = nullptr) : QObject(parent) {}

    // Tells every listener that the state changed.
    void notifyListeners() { emit changed(); }

signals:
    void changed();
};

// A notifier that holds one value and notifies when a different value is set.
template <typename T>
class ValueNotifier : public ChangeNotifier {
public:
    explicit ValueNotifier(T initial = T{}, QObject *parent = nullptr)
        : ChangeNotifier(parent), m_value(std::move(initial)) {}

    const T &value() const { return m_value; }
    void setValue(T v) {
        if (v == m_value) return;
        m_value = std::move(v);
        notifyListeners();
    }

private:
    T m_value;
};

}  // namespace platform
