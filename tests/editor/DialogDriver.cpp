/*
 * Polls the top-level widgets every 20 ms until a visible one has the given object name, then
 * hands it to the action once; past the timeout it fails the test instead.
 */
#include "DialogDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace mbtest {

void whenShown(const char* objectName, std::function<void(QWidget*)> action, int timeoutMs) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString name = QString::fromLatin1(objectName);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, name, action, timeoutMs] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) {
                // Stopped before the action runs, so a tick during a modal loop that the action
                // starts cannot hand the same dialog on twice.
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog " << name.toStdString() << " showed";
            // Whatever modal loop is waiting would wait for ever.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(20);
}

} // namespace mbtest
