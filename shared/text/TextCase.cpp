/*
 * Upper-cases or case-folds text with Qt while keeping every lone surrogate. Text with no
 * surrogate at all goes straight to Qt. Otherwise each run between lone surrogates is converted on
 * its own, with the surrogate copied unchanged between runs.
 */
#include "shared/text/TextCase.h"

#include "shared/text/LosslessUtf8.h"

#include <algorithm>

namespace mb {

namespace {

// Converts the runs between lone surrogates with Qt and keeps those as they are.
template <class Convert> QString keepingLoneSurrogates(const QString& text, Convert convert) {
    // Any surrogate, even one in a valid pair, takes the slow path; pairs then stay inside runs
    // because isLoneSurrogate passes over them.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return convert(text);
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLoneSurrogate(text, i))
            continue;
        out += convert(text.mid(run, i - run));
        out += text[i];
        run = i + 1;
    }
    out += convert(text.mid(run));
    return out;
}

} // namespace

QString upperCaseKeepingBytes(const QString& text) {
    return keepingLoneSurrogates(text, [](const QString& s) { return s.toUpper(); });
}

QString caseFoldedKeepingBytes(const QString& text) {
    return keepingLoneSurrogates(text, [](const QString& s) { return s.toCaseFolded(); });
}

} // namespace mb
