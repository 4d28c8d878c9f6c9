/*
 * Turns the text FTP servers send about a folder into RemoteEntry values. FtpListingReader::feed
 * cuts incoming bytes at LF, and take strips a CR and hands each line to parseMlsxLine or
 * parseListLine. parseListLine picks the DOS reader when the line begins with a digit and the Unix
 * reader otherwise. Each reader splits the line into blank-separated tokens, tests every field
 * strictly and gives nothing at the first field it cannot read, so one bad line is dropped while
 * the rest of the listing goes on. parseListing runs the same reader over a whole buffer at once.
 */
#include "runner/clients/ftp/FtpListing.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace mb {

namespace {

// Byte offsets of one word within its line, so a name can later be cut from the line itself with
// its inner blanks intact.
struct Token {
    qsizetype start;
    qsizetype end; // one past the last byte
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at runs of blanks and tabs; leading and trailing blanks give no token, so "  a  b " gives
// two tokens, [2,3) and [5,6).
std::vector<Token> tokens(const QByteArray& line) {
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !isBlank(line[i]))
            ++i;
        out.push_back({start, i});
    }
    return out;
}

QByteArray text(const QByteArray& line, Token t) {
    return line.mid(t.start, t.end - t.start);
}

// At most 18 digits keeps every accepted value below the qint64 maximum, so toLongLong cannot
// overflow; an empty string is not a number.
bool allDigits(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 18)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 1..12 for "Jan".."Dec" in any case, else 0.
int monthOf(const QByteArray& s) {
    static constexpr std::array<const char*, 12> names{"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3)
        return 0;
    const QByteArray lower = s.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == names[size_t(i)])
            return i + 1;
    return 0;
}

// "hh:mm" (or "h:mm") into hour and minute.
bool timeOfDay(const QByteArray& s, int& hour, int& minute) {
    const qsizetype colon = s.indexOf(':');
    // The colon must sit at index 1 or 2 and be followed by exactly two characters: "9:05" and
    // "09:05" pass, "905" and "9:5" do not.
    if (colon < 1 || colon > 2 || s.size() != colon + 3)
        return false;
    const QByteArray h = s.left(colon), m = s.mid(colon + 1);
    if (!allDigits(h) || !allDigits(m))
        return false;
    hour = h.toInt();
    minute = m.toInt();
    return hour < 24 && minute < 60;
}

// The nine rwx bits of "rwxr-xr-x" (set-id and sticky letters count as x when lower case).
unsigned permissionBits(const QByteArray& p) {
    unsigned bits = 0;
    for (int i = 0; i < 9; ++i) {
        const char c = p[i];
        // Bit 8 is the owner's r and bit 0 the others' x, so "rwxr-xr-x" gives 0755; an upper-case
        // S or T (set-id or sticky without x) leaves that x clear.
        const unsigned bit = 1u << (8 - i);
        const int col = i % 3;
        if ((col == 0 && c == 'r') || (col == 1 && c == 'w') ||
            (col == 2 && (c == 'x' || c == 's' || c == 't')))
            bits |= bit;
    }
    return bits;
}

// False for an empty name, one holding CR, LF or NUL, or bytes that are not valid UTF-8.
bool usableName(const QByteArray& raw, QString& name) {
    if (raw.isEmpty() || raw.contains('\r') || raw.contains('\n') || raw.contains('\0'))
        return false;
    // Stateless: a sequence cut short at the end of the name is an error too,
    // not a character held back for more bytes that never come.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    name = decode(raw);
    return !decode.hasError();
}

std::optional<RemoteEntry> unixLine(const QByteArray& line, const QDateTime& now) {
    const std::vector<Token> t = tokens(line);
    // The date search below starts at the fourth token and needs three tokens from there, so fewer
    // than six tokens leave no date to find.
    if (t.size() < 6)
        return std::nullopt;
    const QByteArray mode = text(line, t[0]);
    // The first letter is the file type and the next nine the permissions; a mode longer than ten
    // characters (a mark after the bits) is still read.
    if (mode.size() < 10 || !QByteArray("-dlbcpsD").contains(mode[0]))
        return std::nullopt;
    for (int i = 1; i < 10; ++i)
        if (!QByteArray("rwxsStT-lL").contains(mode[i]))
            return std::nullopt;
    // The date is the first "Mmm d hh:mm|yyyy" after the link count; the size stands before it.
    for (size_t m = 3; m + 2 < t.size(); ++m) {
        const int month = monthOf(text(line, t[m]));
        if (month == 0)
            continue;
        const QByteArray dayText = text(line, t[m + 1]);
        const QByteArray when = text(line, t[m + 2]);
        if (!allDigits(dayText) || dayText.toInt() < 1 || dayText.toInt() > 31)
            continue;
        int hour = 0, minute = 0, year = 0;
        const bool hasTime = timeOfDay(when, hour, minute);
        if (!hasTime) {
            if (when.size() != 4 || !allDigits(when))
                continue;
            year = when.toInt();
        }
        const QByteArray sizeText = text(line, t[m - 1]);
        // Block and character devices show other numbers where the size stands, so their size
        // token need not be digits and they get no size.
        const bool device = mode[0] == 'b' || mode[0] == 'c';
        if (!allDigits(sizeText) && !device)
            continue;
        // One blank separates the date from the name; the rest is the name.
        const qsizetype nameStart = t[m + 2].end + 1;
        // Nothing follows the date and its one blank: there is no name.
        if (nameStart >= line.size())
            return std::nullopt;
        QByteArray rawName = line.mid(nameStart);
        RemoteEntry e;
        switch (mode[0]) {
        case '-':
            e.kind = RemoteEntry::Kind::File;
            break;
        case 'd':
            e.kind = RemoteEntry::Kind::Directory;
            break;
        case 'l': {
            e.kind = RemoteEntry::Kind::Link;
            // Only a " -> " after the first byte cuts, and at its first occurrence, so a name
            // holding " -> " itself loses the rest.
            const qsizetype arrow = rawName.indexOf(" -> ");
            if (arrow > 0)
                rawName.truncate(arrow);
            break;
        }
        default:
            e.kind = RemoteEntry::Kind::Other;
        }
        if (!usableName(rawName, e.name))
            return std::nullopt;
        e.size = !device && allDigits(sizeText) ? sizeText.toLongLong() : 0;
        e.hasSize = !device;
        e.permissions = permissionBits(mode.mid(1, 9));
        e.hasPermissions = true;
        // With the month at index 4 (mode, links, owner, size) there is no group column, so a
        // group is taken only when the month stands at index 5 or later.
        if (m >= 3)
            e.owner = QString::fromUtf8(text(line, t[2]));
        if (m >= 5)
            e.group = QString::fromUtf8(text(line, t[3]));
        const int day = dayText.toInt();
        if (hasTime) {
            const QDate today = now.date();
            // A time of day puts the date within about the past year: with now at 5 Jan 2024, "Dec
            // 30 10:00" in 2024 would be later than now plus a day, so it becomes 30 Dec 2023; a
            // date the current year cannot hold also falls back a year.
            QDateTime stamp(QDate(today.year(), month, day), QTime(hour, minute), Qt::LocalTime);
            if (!stamp.isValid() || stamp > now.addDays(1))
                stamp = QDateTime(QDate(today.year() - 1, month, day), QTime(hour, minute), Qt::LocalTime);
            e.modified = stamp;
        } else {
            // A year in place of the time gives midnight of that day.
            e.modified = QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
        }
        return e;
    }
    return std::nullopt;
}

// "mm-dd-yy" or "mm-dd-yyyy".
bool dosDate(const QByteArray& s, QDate& date) {
    const QList<QByteArray> parts = s.split('-');
    if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2]))
        return false;
    // Month first; a two-digit year below 70 is 20yy and others 19yy: "01-02-24" is 2 Jan 2024,
    // "12-31-85" is 31 Dec 1985. QDate rejects a month or day out of range.
    int year = parts[2].toInt();
    if (parts[2].size() == 2)
        year += year < 70 ? 2000 : 1900;
    else if (parts[2].size() != 4)
        return false;
    date = QDate(year, parts[0].toInt(), parts[1].toInt());
    return date.isValid();
}

// "hh:mm", "hh:mmAM" or "hh:mmPM".
bool dosTime(QByteArray s, QTime& time) {
    int add = 0;
    bool twelveHour = false;
    const QByteArray upper = s.toUpper();
    if (upper.endsWith("AM") || upper.endsWith("PM")) {
        twelveHour = true;
        add = upper.endsWith("PM") ? 12 : 0;
        s.chop(2);
    }
    int hour = 0, minute = 0;
    if (!timeOfDay(s, hour, minute))
        return false;
    if (twelveHour) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM is hour 0 and 12 PM hour 12: 12 % 12 + 0 = 0, 12 % 12 + 12 = 12, and "1:05PM"
        // gives 1 + 12 = 13.
        hour = hour % 12 + add;
    }
    time = QTime(hour, minute);
    return true;
}

std::optional<RemoteEntry> dosLine(const QByteArray& line) {
    const std::vector<Token> t = tokens(line);
    // Date, time, size or <DIR>, and at least one token of name.
    if (t.size() < 4)
        return std::nullopt;
    QDate date;
    QTime time;
    if (!dosDate(text(line, t[0]), date) || !dosTime(text(line, t[1]), time))
        return std::nullopt;
    const QByteArray third = text(line, t[2]);
    RemoteEntry e;
    if (third.toUpper() == "<DIR>") {
        e.kind = RemoteEntry::Kind::Directory;
    } else if (allDigits(third)) {
        e.kind = RemoteEntry::Kind::File;
        e.size = third.toLongLong();
        e.hasSize = true;
    } else {
        return std::nullopt;
    }
    // The name runs from its first byte to the end of the line, so blanks inside it survive while
    // those before it are skipped.
    if (!usableName(line.mid(t[3].start), e.name))
        return std::nullopt;
    e.modified = QDateTime(date, time, Qt::LocalTime);
    return e;
}

// "YYYYMMDDHHMMSS[.sss]" in UTC.
QDateTime factTime(const QByteArray& s) {
    // Only the first fourteen digits count; fractional seconds are ignored. "20240102100000" is 2
    // Jan 2024 10:00:00 UTC; a date or time out of range gives an invalid QDateTime.
    if (s.size() < 14 || !allDigits(s.left(14)))
        return {};
    const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    const QTime t(s.mid(8, 2).toInt(), s.mid(10, 2).toInt(), s.mid(12, 2).toInt());
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::UTC);
}

} // namespace

std::optional<RemoteEntry> parseListLine(const QByteArray& line, const QDateTime& now) {
    if (line.isEmpty())
        return std::nullopt;
    // A DOS line starts with the digits of its date, a Unix mode with a letter, so the first byte
    // picks the reader.
    if (line[0] >= '0' && line[0] <= '9')
        return dosLine(line);
    return unixLine(line, now);
}

std::optional<RemoteEntry> parseMlsxLine(const QByteArray& line) {
    // Facts and name split at the first blank only, so the name may hold blanks and the facts may
    // not.
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    RemoteEntry e;
    if (!usableName(line.mid(blank + 1), e.name))
        return std::nullopt;
    bool typed = false;
    for (const QByteArray& fact : line.left(blank).split(';')) {
        const qsizetype eq = fact.indexOf('=');
        // An empty piece, such as the one after a trailing ';', or a fact without a key is passed
        // over.
        if (eq <= 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        if (key == "type") {
            // Compared in lower case; a type beginning "os.unix=slink" or "os.unix=symlink" is a
            // link, and any type not named here is Other.
            const QByteArray type = value.toLower();
            if (type == "cdir" || type == "pdir")
                return std::nullopt;
            typed = true;
            if (type == "file")
                e.kind = RemoteEntry::Kind::File;
            else if (type == "dir")
                e.kind = RemoteEntry::Kind::Directory;
            else if (type.startsWith("os.unix=slink") || type.startsWith("os.unix=symlink"))
                e.kind = RemoteEntry::Kind::Link;
            else
                e.kind = RemoteEntry::Kind::Other;
        } else if (key == "size" && allDigits(value)) {
            e.size = value.toLongLong();
            e.hasSize = true;
        } else if (key == "modify") {
            e.modified = factTime(value);
        } else if (key == "unix.mode" && !value.isEmpty() && value.size() <= 6) {
            bool ok = false;
            // Octal, at most six digits, masked to the permission bits: "0644" gives 0644 and
            // "100755" gives 0755.
            const unsigned mode = value.toUInt(&ok, 8);
            if (ok) {
                e.permissions = mode & 0777;
                e.hasPermissions = true;
            }
        } else if (key == "unix.ownername" || (key == "unix.owner" && e.owner.isEmpty())) {
            e.owner = QString::fromUtf8(value);
        } else if (key == "unix.groupname" || (key == "unix.group" && e.group.isEmpty())) {
            e.group = QString::fromUtf8(value);
        }
    }
    // A line with no type fact still gives an entry, of kind Other.
    if (!typed)
        e.kind = RemoteEntry::Kind::Other;
    return e;
}

FtpListingReader::FtpListingReader(bool mlsd, QDateTime now, ListingLimit* limit)
    : mlsd_(mlsd), now_(std::move(now)), limit_(limit) {}

void FtpListingReader::feed(const char* data, qsizetype size) {
    // Bytes are counted before any line is read, so a limit can stop an answer even while none of
    // it ends a line.
    if (limit_)
        limit_->received(size);
    qsizetype start = 0;
    while (start < size) {
        const char* end = static_cast<const char*>(std::memchr(data + start, '\n', size_t(size - start)));
        const qsizetype stop = end ? end - data : size;
        if (!skipping_) {
            partial_.append(data + start, stop - start);
            // No name makes a line this long: the rest of it is passed over.
            if (partial_.size() > kMaxLine) {
                partial_.clear();
                skipping_ = true;
            }
        }
        // No LF in this chunk: the partial line waits for the next feed or for finish.
        if (!end)
            return;
        if (!skipping_)
            take(partial_);
        // A line end also closes a skipped line, so reading starts afresh after it.
        partial_.clear();
        skipping_ = false;
        start = stop + 1;
    }
}

std::vector<RemoteEntry> FtpListingReader::finish() {
    // A last line without LF is read unless it was being skipped.
    if (!skipping_ && !partial_.isEmpty())
        take(partial_);
    partial_.clear();
    // The entries are moved out: finish is called once, after the last feed.
    return std::move(entries_);
}

void FtpListingReader::take(QByteArray line) {
    // A CRLF line end leaves CR behind; it is removed so it never reaches a name.
    if (line.endsWith('\r'))
        line.chop(1);
    std::optional<RemoteEntry> e = mlsd_ ? parseMlsxLine(line) : parseListLine(line, now_);
    if (!e)
        return;
    // Each kept entry counts its name, owner and group lengths, in UTF-16 units, against the
    // limit.
    if (limit_)
        limit_->add(e->name.size() + e->owner.size() + e->group.size());
    entries_.push_back(std::move(*e));
}

std::vector<RemoteEntry> parseListing(const QByteArray& text, bool mlsd, const QDateTime& now) {
    FtpListingReader reader(mlsd, now);
    reader.feed(text.constData(), text.size());
    return reader.finish();
}

} // namespace mb
