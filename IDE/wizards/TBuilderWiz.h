#pragma once

#include "IDE/core/TestCaseBuilder.h"

#include <QWizard>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace mb {

// The test-case builder: the server on the first page, the stress test on
// the second; Finish fills the installed templates into LastTestCase.qlavpas.
class TBuilderWiz final : public QWizard {
    Q_OBJECT
public:
    explicit TBuilderWiz(QWidget* parent = nullptr);

    // Shows the builder; on OK tpl receives the built script's path.
    static int Execute(QWidget* parent, QString& tpl);

    // What the two pages hold now.
    TestCaseSettings settings() const;

    QComboBox* cbSrvType;
    QLineEdit* edSrvAddr;
    QSpinBox* seSrvPort;
    QLineEdit* edUsername;
    QLineEdit* edPassword;
    QLineEdit* edPKFile;
    QToolButton* btnPKFile;
    QLineEdit* edPKPass;
    QCheckBox* cbPasv;
    QComboBox* cbOp;
    QSpinBox* seIter;
    QSpinBox* seMin;
    QSpinBox* seMax;
    QComboBox* cbConn;

    // Finish: builds the script; a template that cannot be read is reported
    // and the builder stays open.
    void accept() override;

private:
    // The enable rules of the key and passive fields.
    void updateFields();
    void cbSrvTypeChange();
    // Raises what keeps the script from being written.
    void buildTestCase();
};

} // namespace mb
