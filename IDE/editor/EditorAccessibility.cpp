/*
 * While no assistive technology is active, gives text controls a plain editable-text widget
 * interface instead of their own. A single static object registers the factory and activation
 * observer and remembers each control the factory sees. When activity changes, it deletes their
 * cached interfaces so the next query builds the right kind.
 */
#include "IDE/editor/EditorAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <vector>

namespace mb {

namespace {

class EditorAccessibility : public QAccessible::ActivationObserver {
public:
    EditorAccessibility() : listening_(QAccessible::isActive()) {
        QAccessible::installActivationObserver(this);
        QAccessible::installFactory(&EditorAccessibility::create);
    }
    ~EditorAccessibility() override {
        QAccessible::removeFactory(&EditorAccessibility::create);
        QAccessible::removeActivationObserver(this);
    }
    EditorAccessibility(const EditorAccessibility&) = delete;
    EditorAccessibility& operator=(const EditorAccessibility&) = delete;

    static EditorAccessibility& instance() {
        // Built on the first call; its destructor unregisters the factory and observer at exit.
        static EditorAccessibility accessibility;
        return accessibility;
    }

    void accessibilityActiveChanged(bool active) override {
        if (active == listening_)
            return;
        listening_ = active;
        // The cached interfaces were made for the other state; the next query
        // makes the right one.
        for (const QPointer<QWidget>& control : controls_)
            if (control)
                if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(control))
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }

private:
    // Asked for each class name from the most derived up, before the control's
    // own factory (which answers only to its base class name).
    static QAccessibleInterface* create(const QString&, QObject* object) {
        auto* control = qobject_cast<QsciScintillaBase*>(object);
        if (!control)
            return nullptr;
        EditorAccessibility& self = instance();
        self.remember(control);
        // While active, returning nullptr lets Qt fall through to the control's own factory. The
        // control is still remembered, so its interface can be dropped later.
        if (self.listening_)
            return nullptr;
        return new QAccessibleWidget(control, QAccessible::EditableText);
    }

    void remember(QWidget* control) {
        // Dead pointers are dropped and duplicates skipped, so the list holds each live control
        // once.
        std::erase_if(controls_, [](const QPointer<QWidget>& known) { return known.isNull(); });
        if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
            controls_.emplace_back(control);
    }

    bool listening_;
    std::vector<QPointer<QWidget>> controls_;
};

} // namespace

void installEditorAccessibility() {
    EditorAccessibility::instance();
}

} // namespace mb
