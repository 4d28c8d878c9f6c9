/*
 * Describes each published property of TDirListItem as a name, a kind, and a getter and setter
 * through QVariant built from member pointers. TDirList's XML code and Assign walk this one table,
 * so its order is the element order of AsXML; FullName, with no setter and writable false, is left
 * out of both.
 */
#include "runner/dirlist/TDirListItem.h"

#include <array>
#include <type_traits>

namespace mb {

namespace {

using P = TDirListItem::Property;
using K = P::Kind;

template <auto Member> QVariant getField(const TDirListItem& i) {
    return QVariant::fromValue(i.*Member);
}

template <auto Member> void setField(TDirListItem& i, const QVariant& v) {
    // Converts the QVariant to the member's own type, so one template serves the string, integer,
    // boolean and date-time fields.
    i.*Member = v.value<std::remove_reference_t<decltype(i.*Member)>>();
}

// A readable and writable property backed by the field Member.
template <auto Member> constexpr P field(const char* name, K kind) {
    return {name, kind, true, &getField<Member>, &setField<Member>};
}

const std::array kProperties{
    field<&TDirListItem::Name>("Name", K::String),
    field<&TDirListItem::Path>("Path", K::String),
    field<&TDirListItem::Size>("Size", K::Int64),
    field<&TDirListItem::IsDir>("IsDir", K::Boolean),
    field<&TDirListItem::SubElems>("SubElems", K::Int64),
    field<&TDirListItem::Time>("Time", K::DateTime),
    field<&TDirListItem::Owner>("Owner", K::String),
    field<&TDirListItem::Group>("Group", K::String),
    field<&TDirListItem::UserRead>("UserRead", K::Boolean),
    field<&TDirListItem::UserWrite>("UserWrite", K::Boolean),
    field<&TDirListItem::UserExe>("UserExe", K::Boolean),
    field<&TDirListItem::GroupRead>("GroupRead", K::Boolean),
    field<&TDirListItem::GroupWrite>("GroupWrite", K::Boolean),
    field<&TDirListItem::GroupExe>("GroupExe", K::Boolean),
    field<&TDirListItem::OtherRead>("OtherRead", K::Boolean),
    field<&TDirListItem::OtherWrite>("OtherWrite", K::Boolean),
    field<&TDirListItem::OtherExe>("OtherExe", K::Boolean),
    P{"FullName", K::String, false, [](const TDirListItem& i) { return QVariant(i.FullName()); }, nullptr},
};

} // namespace

void TDirListItem::Assign(const TDirListItem& source) {
    if (&source == this)
        return;
    // Copies through each writable property's getter and setter, so a field added to the table is
    // copied with no change here.
    for (const Property& p : publishedProperties())
        if (p.writable)
            p.set(*this, p.get(source));
}

void TDirListItem::Assign(TPersistent* source) {
    Assign(assignSource<TDirListItem>(source));
}

std::span<const TDirListItem::Property> TDirListItem::publishedProperties() {
    return kProperties;
}

} // namespace mb
