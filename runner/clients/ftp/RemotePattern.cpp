/*
 * Decides which remote names a pattern takes, either with a PCRE2 expression compiled once in the
 * constructor or with file masks tested by matchesFileMask. matches tests any name; named and
 * missingNames use only the masks that name one file, so a caller can collect the names it acted
 * on and afterwards learn which exact names were never found.
 */
#include "runner/clients/ftp/RemotePattern.h"

#include "runner/clients/FileMask.h"

// Set before including pcre2.h so its generic names pick the 16-bit library, which fits the UTF-16
// code units QString hands over.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <stdexcept>

namespace mb {

struct RemotePattern::Expression {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    // Both free functions do nothing on null, so an Expression whose compile failed can still be
    // destroyed.
    ~Expression() {
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

RemotePattern::RemotePattern(const QString& pattern, bool caseSensitive) : caseSensitive_(caseSensitive) {
    // The "regex:" prefix is recognised in any case; caseSensitive_ is not passed to PCRE2.
    if (pattern.left(6).toLower() == u"regex:") {
        const QString source = pattern.mid(6);
        expression_ = std::make_unique<Expression>();
        int error = 0;
        PCRE2_SIZE offset = 0;
        // No options: the expression is unanchored and case-sensitive, and the error code and
        // offset are not reported.
        expression_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.utf16()), PCRE2_SIZE(source.size()),
                                          0, &error, &offset, nullptr);
        if (expression_->code == nullptr)
            throw std::invalid_argument("the regular expression does not compile");
        // One match block made here is reused by every matches call, so one RemotePattern is not
        // matched from two threads at once.
        expression_->match = pcre2_match_data_create_from_pattern(expression_->code, nullptr);
        if (expression_->match == nullptr)
            throw std::invalid_argument("the regular expression does not compile");
        return;
    }
    // Without "|" the whole pattern, blanks and all, is one mask, even when empty.
    if (!pattern.contains(u'|')) {
        masks_ << pattern;
        return;
    }
    for (const QString& piece : pattern.split(u'|')) {
        const QString mask = piece.trimmed();
        if (!mask.isEmpty())
            masks_ << mask;
    }
}

RemotePattern::~RemotePattern() = default;

QStringList RemotePattern::missingNames(const QStringList& found) const {
    QStringList missing;
    // An expression names no particular file, so nothing can be missing.
    if (expression_)
        return missing;
    for (const QString& mask : masks_)
        if (namesOneFile(mask) && std::none_of(found.begin(), found.end(), [&](const QString& name) {
                return matchesFileMask(name, mask, caseSensitive_);
            }))
            missing << mask;
    return missing;
}

bool RemotePattern::named(const QString& name) const {
    return std::any_of(masks_.begin(), masks_.end(), [&](const QString& mask) {
        return namesOneFile(mask) && matchesFileMask(name, mask, caseSensitive_);
    });
}

bool RemotePattern::matches(const QString& name) const {
    if (expression_)
        return pcre2_match(expression_->code, reinterpret_cast<PCRE2_SPTR>(name.utf16()), PCRE2_SIZE(name.size()),
                           0, 0, expression_->match, nullptr) >= 0;
    for (const QString& mask : masks_)
        if (matchesFileMask(name, mask, caseSensitive_))
            return true;
    return false;
}

} // namespace mb
