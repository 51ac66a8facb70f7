#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

// The application-wide state objects, one per type, looked up by type from anywhere in the view
// tree. An object is either made by its factory the first time someone looks it up, or given
// ready-made. The scope belongs to the root view (a QObject child of it) and destroys the objects
// it made, newest first, when the root goes; given objects stay their owner's. Objects are
// never made twice.
class AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject *root);
    ~AppScope() override;

    // Registers how to make a T on its first lookup.
    template <typename T>
    void provide(std::function<T *()> factory) {
        Entry &e = m_entries[std::type_index(typeid(T))];
        e.factory = [f = std::move(factory)]() -> QObject * { return f(); };
    }
    // Registers an object that already exists (its owner keeps it).
    template <typename T>
    void provideValue(T *object) {
        Entry &e = m_entries[std::type_index(typeid(T))];
        e.object = object;
        e.owned = false;
        e.factory = nullptr;
    }

    // The T of this scope, made now if it does not exist yet; nullptr when T was never provided.
    template <typename T>
    T *get() {
        return static_cast<T *>(lookup(std::type_index(typeid(T)), true));
    }
    // The T of this scope if it exists already (never makes it).
    template <typename T>
    T *existing() const {
        return static_cast<T *>(const_cast<AppScope *>(this)->lookup(std::type_index(typeid(T)), false));
    }
    template <typename T>
    bool provides() const {
        return m_entries.count(std::type_index(typeid(T))) > 0;
    }

    // The scope that `object` lives under: the nearest one up its parent chain, else the scope
    // of the running application (a view still being built has no parent yet). Null only when no
    // scope exists.
    static AppScope *of(const QObject *object);

    // The T that `object` sees; throws std::logic_error when none is provided, since that is a
    // wiring fault of the program, not something a user can mend.
    template <typename T>
    static T *of(const QObject *object) {
        AppScope *scope = AppScope::of(object);
        T *found = scope ? scope->get<T>() : nullptr;
        if (!found) throw std::logic_error(std::string("No app-wide object of type ") + typeid(T).name());
        return found;
    }

    // Looks T up and calls `onChange` (in the context of `receiver`) whenever it notifies.
    template <typename T, typename F>
    static T *watch(QObject *receiver, F onChange) {
        T *object = of<T>(receiver);
        QObject::connect(object, &T::changed, receiver, std::move(onChange));
        return object;
    }

private:
    struct Entry {
        std::function<QObject *()> factory;
        QPointer<QObject> object;
        bool owned = false;
    };
    QObject *lookup(std::type_index type, bool create);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<QPointer<QObject>> m_madeInOrder;
};

}  // namespace platform
