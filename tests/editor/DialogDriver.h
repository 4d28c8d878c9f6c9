#pragma once

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace mbtest {

// Modal dialogs that a test answers as a user would: once a top-level
// widget with that object name shows, action gets it (and should close it).
// A dialog that does not show within the time fails the test.
void whenShown(const char* objectName, std::function<void(QWidget*)> action, int timeoutMs = 10000);

// The same with the dialog's own class.
template <class Dialog> void whenShown(const char* objectName, std::function<void(Dialog*)> action) {
    whenShown(objectName, [action](QWidget* w) {
        auto* dialog = qobject_cast<Dialog*>(w);
        ASSERT_NE(dialog, nullptr) << "not the expected kind of dialog";
        action(dialog);
    });
}

} // namespace mbtest
