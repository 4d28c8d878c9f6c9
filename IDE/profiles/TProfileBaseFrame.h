#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace mb {

// The editing frame of one profile: a header with the profile's path, the
// protocol's tabs and "Save Profile", shown only while there are unsaved
// changes. The two kinds load and save their own record.
class TProfileBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TProfileBaseFrame(QWidget* parent = nullptr);

    // Fills the controls from the file (an empty file gives a new record's
    // values); raises what reading the record raises.
    virtual void Load(const QString& path) = 0;
    // Writes the controls to fFilename, replacing the file; raises on failure.
    virtual void Save() = 0;

    // The path the header shows.
    void showProfileName(const QString& path);
    // Saves and clears the modified state.
    void btnSaveClick();

    bool IsModified = false;
    QString fFilename;
    QLabel* hpProfilename;
    QPushButton* btnSave;

    // The controls both kinds have.
    QLineEdit* edHost;
    QSpinBox* sePort;
    QLineEdit* edUser;
    QLineEdit* edPass;
    QCheckBox* cbZlib;
    QSpinBox* seUp;
    QSpinBox* seDown;
    QCheckBox* cbCaseSens;

protected:
    // The first tab's form: host, port, user and password so far; the kinds add their rows.
    QFormLayout* serverForm;
    // The second tab's form: the speed limits so far.
    QFormLayout* additionalForm;
    QTabWidget* tabs;

    void setTabCaptions(const QString& serverTab);
    // A file name field with a browse button that opens a file dialog without filter.
    QLineEdit* addFileRow(const QString& label, const char* objectName, const char* browseName);
    QCheckBox* addCheckBox(QFormLayout* form, const QString& text, const char* objectName);
    // Every change of the control marks the frame modified.
    void watch(QLineEdit* edit);
    void watch(QSpinBox* spin);
    void watch(QCheckBox* box);
    void watch(QComboBox* box);
    void markModified();
    // After loading or saving: nothing to save.
    void markUnmodified();

    // The controls both kinds share, to and from a record of either kind.
    template <class Profile> void loadCommon(const Profile& p);
    template <class Profile> void saveCommon(Profile& p) const;
};

} // namespace mb
