/*
 * Lists, renders and serialises directory entries: Add and Items cast the collection's items back
 * to TDirListItem, and AsText writes a long-format listing. AsXML and SetFromXML walk
 * TDirListItem::publishedProperties, so a property added there is written and read with no change
 * here. Each property's kind picks how its value becomes element text (propertyText) and back
 * (propertyValue).
 */
#include "runner/dirlist/TDirList.h"

#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <memory>
#include <sstream>
#include <vector>

namespace mb {

namespace {

constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using Kind = TDirListItem::Property::Kind;

// Flags in user, group, other order, each read, write, execute; k % 3 picks the letter, so k = 4
// (GroupWrite) sets mode[5] to 'w', and a directory readable and writable only by its user gives
// "drw-------".
QString modeText(const TDirListItem& i) {
    const bool flags[] = {i.UserRead, i.UserWrite, i.UserExe,    i.GroupRead, i.GroupWrite,
                          i.GroupExe, i.OtherRead, i.OtherWrite, i.OtherExe};
    QString mode(10, u'-');
    if (i.IsDir)
        mode[0] = u'd';
    for (int k = 0; k < 9; ++k)
        if (flags[k])
            mode[k + 1] = QLatin1Char("rwx"[k % 3]);
    return mode;
}

// A date-time rounded to six significant digits (a date of the present era
// keeps its day and one decimal of it), in plain decimal notation: "." as
// the decimal mark, no trailing zeros, never an exponent.
std::string decimalText(double value) {
    // Room for the fixed form of any finite double.
    char buf[400];
    // Precision 5 in scientific form keeps six significant digits: 45678.123456 becomes
    // "4.56781e+04", read back as 45678.1; the fixed form without precision then writes the
    // shortest text that reads back the same, "45678.1".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 5);
    double rounded = 0;
    std::from_chars(buf, res.ptr, rounded, std::chars_format::scientific);
    res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The element text of one property, or nothing when the property is left out.
bool propertyText(const TDirListItem::Property& p, const TDirListItem& item, std::string& out) {
    const QVariant v = p.get(item);
    switch (p.kind) {
    case Kind::Boolean:
        out = v.toBool() ? "True" : "False";
        return true;
    // Zero sizes and counts, zero date-times and empty strings are left out; booleans are always
    // written, False included.
    case Kind::Int64:
        out = std::to_string(v.toLongLong());
        return v.toLongLong() != 0;
    case Kind::DateTime:
        out = decimalText(v.toDouble());
        return v.toDouble() != 0;
    case Kind::String:
        out = utf8(v.toString());
        return !out.empty();
    }
    return false;
}

[[noreturn]] void badXml(const QString& detail) {
    throw ScriptError(QStringLiteral("Invalid directory list XML: %1").arg(detail));
}

QVariant propertyValue(const TDirListItem::Property& p, const QString& text) {
    bool ok = true;
    QVariant v;
    switch (p.kind) {
    case Kind::Boolean:
        // True and False match in any case; numbers are trimmed first, strings kept exactly,
        // spaces included.
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            v = true;
        else if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            v = false;
        else
            ok = false;
        break;
    case Kind::Int64:
        v = text.trimmed().toLongLong(&ok);
        break;
    case Kind::DateTime:
        v = text.trimmed().toDouble(&ok);
        break;
    case Kind::String:
        v = text;
        break;
    }
    // A value that does not parse names the property and the text, as in Size "12x".
    if (!ok)
        badXml(QStringLiteral("%1 \"%2\"").arg(QLatin1String(p.name), text));
    return v;
}

} // namespace

TDirListItem& TDirList::Add() {
    return static_cast<TDirListItem&>(AddItem(std::make_unique<TDirListItem>()));
}

const TDirListItem& TDirList::Items(int index) const {
    // Only TDirList adds items.
    return static_cast<const TDirListItem&>(*TCollection::Items(index));
}

TDirListItem& TDirList::Items(int index) {
    return static_cast<TDirListItem&>(*TCollection::Items(index));
}

void TDirList::Assign(const TDirList& source) {
    // Without this, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add().Assign(source.Items(i));
}

void TDirList::Assign(TPersistent* source) {
    Assign(assignSource<TDirList>(source));
}

QString TDirList::TwoDigits(int n) {
    return n < 10 ? u'0' + QString::number(n) : QString::number(n);
}

bool TDirList::IsRecentDate(TDateTime value, const QDate& today) {
    const DateParts d = decodeDate(value);
    int y = today.year(), m = today.month();
    // The threshold is six months back on today's day: month 8 gives month 2 of the same year,
    // month 3 gives month 9 of the year before.
    if (m > 6) {
        m -= 6;
    } else {
        --y;
        m += 6;
    }
    // Compared field by field, so a threshold day that its month lacks (the 31st) still counts as a number.
    const auto key = [](int year, int month, int day) { return (qint64(year) * 16 + month) * 32 + day; };
    // A month below 16 and a day below 32 keep the keys in calendar order, so the comparison is
    // year, then month, then day.
    return key(d.year, d.month, d.day) >= key(y, m, today.day());
}

QString TDirList::AsText(const QDate& today) const {
    QString out;
    for (int k = 0; k < Count(); ++k) {
        const TDirListItem& i = Items(k);
        DateParts date = decodeDate(i.Time);
        if (date.month < 1 || date.month > 12) // a value outside the calendar lists as day zero
            date = DateParts{};
        const TimeParts time = decodeTime(i.Time);
        out += modeText(i);
        // Columns: mode, the sub-element count in 4 characters, owner and group in 8 each, size in
        // 8, then month, day, and time or year.
        out += QString::number(i.SubElems).rightJustified(4);
        out += u' ' + i.Owner.rightJustified(8) + u' ' + i.Group.rightJustified(8) + u' ';
        out += QString::number(i.Size).rightJustified(8) + u' ';
        out += QLatin1String(kMonths[static_cast<size_t>(date.month - 1)]);
        out += u' ' + TwoDigits(date.day) + u' ';
        if (IsRecentDate(i.Time, today))
            out += TwoDigits(time.hour) + u':' + TwoDigits(time.minute) + u' ';
        else
            out += u' ' + QString::number(date.year);
        out += u' ' + i.Name + QStringLiteral("\r\n");
    }
    return out;
}

QString TDirList::AsXML() const {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("DirList");
    std::string text;
    for (int k = 0; k < Count(); ++k) {
        pugi::xml_node node = root.append_child("TDirListItem");
        for (const auto& p : TDirListItem::publishedProperties()) {
            // Read-only properties (FullName) are skipped, so the document holds only what
            // SetFromXML can set back.
            if (p.writable && propertyText(p, Items(k), text))
                node.append_child(p.name).text().set(text.c_str());
        }
    }
    std::ostringstream s;
    doc.save(s, "\t", pugi::format_indent, pugi::encoding_utf8);
    return QString::fromStdString(s.str());
}

bool TDirList::SetFromXML(const QString& xml) {
    pugi::xml_document doc;
    const std::string bytes = utf8(xml);
    const pugi::xml_parse_result res = doc.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!res)
        badXml(QString::fromUtf8(res.description()));
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "DirList")
        badXml(QStringLiteral("root \"%1\"").arg(QString::fromUtf8(root.name())));
    // Items are built apart and the list is replaced only once the whole document has been read,
    // so a bad document raises and leaves the list as it was.
    std::vector<std::unique_ptr<TDirListItem>> read;
    for (const pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (std::string_view(node.name()) != "TDirListItem")
            badXml(QStringLiteral("element \"%1\"").arg(QString::fromUtf8(node.name())));
        auto item = std::make_unique<TDirListItem>();
        // Unknown field elements are ignored and missing ones keep the new item's initial values.
        for (const pugi::xml_node field : node.children()) {
            if (field.type() != pugi::node_element)
                continue;
            for (const auto& p : TDirListItem::publishedProperties()) {
                if (p.writable && field.name() == std::string_view(p.name)) {
                    p.set(*item, propertyValue(p, QString::fromUtf8(field.child_value())));
                    break;
                }
            }
        }
        read.push_back(std::move(item));
    }
    Clear();
    for (auto& item : read)
        AddItem(std::move(item));
    // Always true: every failure raises instead.
    return true;
}

} // namespace mb
