/*
 * Starts Xvfb through ServerProcess, so it runs in its own process group and writes into the
 * server log, then polls that log for the display number Xvfb prints. Only once the socket file of
 * that display exists is ":N" stored in name_. Every failure leaves a reason in error_, with what
 * Xvfb printed where there is any.
 */
#include "support/XvfbDisplay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace mbtest {

bool XvfbDisplay::start(const QSize& screen) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        error_ = QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    // -displayfd: Xvfb takes the first free display number and writes it to
    // standard output, so that parallel tests never meet on one display.
    const QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    if (!server_.start(program, args)) {
        error_ = QStringLiteral("Xvfb did not start");
        return false;
    }
    // A line made only of digits counts wherever it is in the log, so other text in the log does
    // not disturb the match.
    const QRegularExpression number(QStringLiteral("^(\\d+)$"), QRegularExpression::MultilineOption);
    QElapsedTimer waited;
    waited.start();
    // Waits up to 60 s, checking every 20 ms; Xvfb ending first stops the wait with its output as
    // the reason.
    while (waited.elapsed() < 60000) {
        if (!server_.running()) {
            error_ = QStringLiteral("Xvfb ended: ") + QString::fromLocal8Bit(server_.output());
            return false;
        }
        const auto match = number.match(QString::fromLocal8Bit(server_.output()));
        // The number alone is not enough: the display's socket under /tmp/.X11-unix must exist for
        // clients to connect.
        if (match.hasMatch() &&
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + match.captured(1))) {
            name_ = QLatin1Char(':') + match.captured(1);
            return true;
        }
        QThread::msleep(20);
    }
    error_ = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(server_.output());
    return false;
}

} // namespace mbtest
