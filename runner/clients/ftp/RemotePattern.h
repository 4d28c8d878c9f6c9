#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace mb {

// Which names a deletion of the FTP client takes: "regex:" followed by a
// regular expression (PCRE2, found anywhere in the name; case-sensitive
// unless the expression says otherwise), or file masks joined by "|"
// ("*.txt|*.log"), each matched as the transfers match masks. Blanks around
// the pieces and empty pieces are dropped, so "*.txt|" takes only *.txt; a
// pattern without "|" is one mask as it stands.
class RemotePattern {
public:
    // Throws std::invalid_argument when the expression does not compile.
    RemotePattern(const QString& pattern, bool caseSensitive);
    ~RemotePattern();
    RemotePattern(const RemotePattern&) = delete;
    RemotePattern& operator=(const RemotePattern&) = delete;

    bool matches(const QString& name) const;
    // Whether a mask without "*" or "?" (one that names one file) matches name.
    bool named(const QString& name) const;
    // The masks without "*" or "?" that match none of the names found.
    QStringList missingNames(const QStringList& found) const;

private:
    struct Expression;
    std::unique_ptr<Expression> expression_;
    QStringList masks_;
    bool caseSensitive_;
};

} // namespace mb
