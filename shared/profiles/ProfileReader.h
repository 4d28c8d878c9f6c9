#pragma once

#include "shared/profiles/ProfileTypes.h"

#include <QString>

#include <memory>
#include <optional>

namespace mb {

// Reads a profile file and fills properties from the root's children of the
// same name, whatever the root is called. A missing child leaves the property
// as it is; an unknown Boolean or mode name too. A zero-byte file or one without
// a root element fills nothing. An unreadable file, malformed XML and an integer
// that is not a number raise.
class ProfileReader {
public:
    explicit ProfileReader(const QString& fileName);
    ~ProfileReader();

    void operator()(const char* name, QString& value) const;
    void operator()(const char* name, qint32& value) const;
    void operator()(const char* name, bool& value) const;
    void operator()(const char* name, TFtpsMode& value) const;

private:
    // The text of the root's first child of that name, or none.
    std::optional<QString> text(const char* name) const;

    struct Document;
    std::unique_ptr<Document> doc_;
};

// Fills a profile record through its property list.
template <class Profile> void loadProfile(Profile& profile, const QString& fileName) {
    const ProfileReader reader(fileName);
    Profile::visitProperties(profile, reader);
}

} // namespace mb
