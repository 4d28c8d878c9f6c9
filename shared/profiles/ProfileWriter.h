#pragma once

#include "shared/profiles/ProfileTypes.h"

#include <QString>

#include <memory>

namespace mb {

// Builds a profile file: the XML declaration, a root element without attributes
// and one child per written property, one tab of indent, CR LF line ends.
// Integers, Booleans and modes are always written, strings only when not empty.
class ProfileWriter {
public:
    explicit ProfileWriter(const char* rootName);
    ~ProfileWriter();

    void operator()(const char* name, const QString& value);
    void operator()(const char* name, qint32 value);
    void operator()(const char* name, bool value);
    void operator()(const char* name, TFtpsMode value);

    QByteArray bytes() const;
    // Through a temporary file renamed into place, mode 0600. The folder must
    // exist; failures raise the file system's error.
    void save(const QString& fileName) const;

private:
    void add(const char* name, const QByteArray& text);

    struct Document;
    std::unique_ptr<Document> doc_;
};

// Saves a profile record through its property list.
template <class Profile> void saveProfile(const Profile& profile, const QString& fileName) {
    ProfileWriter writer(Profile::kRootName);
    Profile::visitProperties(profile, writer);
    writer.save(fileName);
}

} // namespace mb
