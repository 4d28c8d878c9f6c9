#pragma once

#include "engine/values/Variant.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <vector>

namespace mb::api {

// One registered function or member: its declaration text (what the engine
// parses and what scripts and the editor rely on), the upper-case key its
// dispatcher compares (a null declaration: a key that is registered some
// other way, such as a default property's), and the operation behind it (Self is the object the
// member belongs to; void for global functions).
template <class Self> struct HostMethod {
    const char* declaration;
    const char* key;
    Variant (*call)(Self* self, Variant& args);
};

// A procedure's entry: runs the operation and gives the script nothing back,
// also where the operation reports a Boolean.
template <class Self, auto Operation> Variant procedure(Self* self, Variant& args) {
    Operation(self, args);
    return Variant();
}

// The members of one class (or the global functions) in registration order,
// with an index by key for the dispatcher.
template <class Self> class HostMethodTable {
public:
    HostMethodTable(std::initializer_list<HostMethod<Self>> methods) : methods_(methods) {
        for (const HostMethod<Self>& m : methods_)
            index_.insert(QString::fromLatin1(m.key), &m);
    }
    // The index points into this table's own entries.
    HostMethodTable(const HostMethodTable&) = delete;
    HostMethodTable& operator=(const HostMethodTable&) = delete;
    const std::vector<HostMethod<Self>>& methods() const { return methods_; }
    // The entry of a key, nullptr for an unknown one.
    const HostMethod<Self>* find(const QString& key) const { return index_.value(key, nullptr); }

    // Runs the member of that name; an unknown name does nothing and leaves
    // the result unset.
    Variant dispatch(Self* self, const QString& key, Variant& args) const {
        const HostMethod<Self>* m = find(key);
        return m ? m->call(self, args) : Variant();
    }

private:
    std::vector<HostMethod<Self>> methods_;
    QHash<QString, const HostMethod<Self>*> index_;
};

} // namespace mb::api
