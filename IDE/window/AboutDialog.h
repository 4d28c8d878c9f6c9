#pragma once

#include <QDialog>

class QLabel;

namespace mb {

// The about page: the program's title and its version line.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);

    QLabel* lblVerInfo;
};

} // namespace mb
