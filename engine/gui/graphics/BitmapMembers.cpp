// TBitmap's members. Pixels take the low 32 bits of a signed or unsigned
// value and read back signed; a pixel outside the bitmap raises.
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/GraphicsMembers.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/modules/core/TStream.h"

namespace mb::graphics_rtti {

namespace {

// Every member below reaches its TBitmap through this helper, so each one passes the script object
// through self<TBitmap> in the same way.
TBitmap& bmp(ScriptObject* o) {
    return self<TBitmap>(o);
}

// Each entry pairs a script declaration with its body. Argument indices follow the declaration's
// parameters, starting at 0. A procedure's body forwards to TBitmap and returns Variant(0).
const ClassMember kBitmap[] = {
    ctor("constructor Create(AWidth, AHeight: Integer)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // Both sizes are read and handed to TBitmap::checkSize before construct runs, so a
             // size it rejects stops the call before any bitmap is built.
             const int w = argInt(a, 0), h = argInt(a, 1);
             TBitmap::checkSize(w, h);
             return construct<TBitmap>(o, [&](TBitmap& b) { b.SetSize(w, h); });
         }),
    ctor("constructor CreateFromStream(AStream: TStream)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // The stream is fetched before construct, so a nil or wrong-class argument fails
             // before the bitmap exists.
             TStream& s = argRequired<TStream>(a, 0);
             return construct<TBitmap>(o, [&](TBitmap& b) { b.LoadFromStream(s); });
         }),
    ctor("constructor CreateFromFile(AFileName: string)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // The name is converted before construct; the init lambda captures it by reference
             // and runs while it is still in scope.
             const QString file = argText(a, 0);
             return construct<TBitmap>(o, [&](TBitmap& b) { b.LoadFromFile(file); });
         }),
    method("procedure SetSize(AWidth, AHeight: Integer)",
           [](ScriptObject* o, BuiltinArgs& a) {
               bmp(o).SetSize(argInt(a, 0), argInt(a, 1));
               return Variant(0);
           }),
    method("procedure Clear(AColor: TAlphaColor)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The colour is the low 32 bits of the argument, as Pixels takes it.
               bmp(o).Clear(colourOf(a.get(0)));
               return Variant(0);
           }),
    method("procedure ClearRect(ARect: TfsRectF; AColor: TAlphaColor = 0)",
           [](ScriptObject* o, BuiltinArgs& a) {
               bmp(o).ClearRect(rectArg(a, 0), colourOf(a.get(1)));
               return Variant(0);
           }),
    method("function IsEmpty: Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(bmp(o).IsEmpty()); }),
    method("procedure Rotate(Angle: Single)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The angle reaches Rotate as a double; Single is only the type the script sees.
               bmp(o).Rotate(a.get(0).toDouble());
               return Variant(0);
           }),
    method("procedure FlipHorizontal",
           [](ScriptObject* o, BuiltinArgs&) {
               bmp(o).FlipHorizontal();
               return Variant(0);
           }),
    method("procedure FlipVertical",
           [](ScriptObject* o, BuiltinArgs&) {
               bmp(o).FlipVertical();
               return Variant(0);
           }),
    method("procedure InvertAlpha",
           [](ScriptObject* o, BuiltinArgs&) {
               bmp(o).InvertAlpha();
               return Variant(0);
           }),
    method("procedure LoadFromFile(AFileName: string; Rotate: Single = 0)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The second argument is read as a double and passed on as the load's rotation.
               bmp(o).LoadFromFile(argText(a, 0), a.get(1).toDouble());
               return Variant(0);
           }),
    method("procedure SaveToFile(AFileName: string)",
           [](ScriptObject* o, BuiltinArgs& a) {
               bmp(o).SaveToFile(argText(a, 0));
               return Variant(0);
           }),
    method("procedure LoadFromStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               bmp(o).LoadFromStream(argRequired<TStream>(a, 0));
               return Variant(0);
           }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               bmp(o).SaveToStream(argRequired<TStream>(a, 0));
               return Variant(0);
           }),
    method("procedure BitmapChanged",
           [](ScriptObject* o, BuiltinArgs&) {
               bmp(o).BitmapChanged();
               return Variant(0);
           }),
    indexProperty(
        "Pixels", "Integer, Integer", "TAlphaColor",
        [](ScriptObject* o, BuiltinArgs& a) { return colourValue(bmp(o).Pixel(argInt(a, 0), argInt(a, 1))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            // Signed and unsigned colours store alike: -16776961 and 4278190335 both become
            // 0xFF0000FF. The getter above reads that back as -16776961, the signed reading of the
            // same 32 bits.
            bmp(o).SetPixel(argInt(a, 0), argInt(a, 1), colourOf(a.get(2)));
            return Variant(0);
        }),
    property("Canvas", "TCanvas", [](ScriptObject* o) { return objectValue(&bmp(o).Canvas()); }),
    // Bitmaps here come from files and scripts, never from resources.
    property("ResourceBitmap", "TBitmap",
             [](ScriptObject* o) {
                 // The result is discarded; the call only puts the object through the same
                 // self<TBitmap> step as every other member. The property reads 0 whatever the
                 // bitmap holds.
                 bmp(o);
                 return Variant(0);
             }),
    property(
        "Width", "Integer", [](ScriptObject* o) { return Variant(bmp(o).Width()); },
        [](ScriptObject* o, const Variant& v) { bmp(o).SetWidth(v.toInt32()); }),
    property(
        "Height", "Integer", [](ScriptObject* o) { return Variant(bmp(o).Height()); },
        [](ScriptObject* o, const Variant& v) { bmp(o).SetHeight(v.toInt32()); }),
};

} // namespace

// The table is a static array, so the span stays valid for the whole run.
std::span<const ClassMember> bitmapMembers() {
    return kBitmap;
}

} // namespace mb::graphics_rtti
