/*
 * Builds the script side of the graphics module. A lazily built list of named colours comes from
 * Qt's SVG colour names. A static list of class entries pairs each class with its parent's name
 * and its member table: constructors here for TFont and TBrush, and the canvas and bitmap tables
 * from GraphicsMembers.h. table() wraps that list once, and the Dispatch alias routes calls, reads
 * and writes through it. The TFunctions constructor adds the colour constants, integer alias types
 * and enumerations, then registers the class table last.
 */
#include "engine/gui/graphics/GraphicsModule.h"

#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/GraphicsClasses.h"
#include "engine/gui/graphics/GraphicsMembers.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/script/TfsScript.h"

#include <QColor>
#include <QHash>

namespace mb::graphics_rtti {

const std::vector<NamedColour>& namedColours() {
    // The lambda runs once, on the first call, and every later call returns the same vector.
    static const std::vector<NamedColour> colours = [] {
        // Qt's table of SVG colours, in alphabetical order; a name whose value
        // an earlier one has stands for that one ("grey" for "gray").
        std::vector<NamedColour> out;
        // Maps each ARGB value to the first name that produced it, so a later name with the same
        // value is dropped.
        QHash<quint32, QString> first;
        for (const QString& svg : QColor::colorNames()) {
            if (svg == QLatin1String("transparent"))
                continue;
            const quint32 argb = QColor::fromString(svg).rgba();
            // Only the first letter is raised, so "aliceblue" becomes "claAliceblue" and
            // "darkgray" becomes "claDarkgray".
            const QString name = QStringLiteral("cla") + svg.left(1).toUpper() + svg.mid(1);
            // The duplicate check comes after the name is built but before anything is stored, so
            // the first name in Qt's order keeps the value.
            if (first.contains(argb))
                continue;
            first.insert(argb, name);
            out.push_back({name, argb});
        }
        // claNull is added outside the loop, so it is always the last entry and has value 0.
        out.push_back({QStringLiteral("claNull"), 0});
        return out;
    }();
    return colours;
}

namespace {

const ClassMember kFont[] = {
    ctor("constructor Create",
         [](ScriptObject* o, BuiltinArgs&) { return construct<TFont>(o, [](TFont&) {}); }),
};

const ClassMember kBrush[] = {
    ctor("constructor Create(ADefaultKind: TBrushKind; ADefaultColor: TAlphaColor)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // The kind arrives as a plain integer. setDefaults clamps it to the range 0 to
             // bkGrab, so an out-of-range kind becomes the nearest end rather than raising.
             const int kind = argInt(a, 0);
             const quint32 colour = colourOf(a.get(1));
             // setDefaults sets both the defaults and the current kind and colour, so a new brush
             // starts in its default state.
             return construct<TBrush>(o, [&](TBrush& b) { b.setDefaults(kind, colour); });
         }),
    property("DefaultColor", "TAlphaColor",
             [](ScriptObject* o) { return colourValue(self<TBrush>(o).DefaultColor()); }),
    property("DefaultKind", "TBrushKind",
             [](ScriptObject* o) { return Variant(self<TBrush>(o).DefaultKind()); }),
};

const std::vector<ClassEntry>& entries() {
    // The order here is the registration order that classEntries() exposes. The string is the
    // parent class's script name, and an empty member table adds no members of its own.
    static const std::vector<ClassEntry> e = {
        // Registered by the core classes already: this adds nothing.
        {&matrixClass, "TPersistent", {}},
        {&fontClass, "TPersistent", kFont},
        {&gradientPointClass, "TCollectionItem", {}},
        {&gradientPointsClass, "TCollection", {}},
        {&gradientClass, "TPersistent", {}},
        {&brushBitmapClass, "TPersistent", {}},
        {&brushResourceClass, "TPersistent", {}},
        {&brushGrabClass, "TPersistent", {}},
        {&lineMetricInfoClass, "TObject", {}},
        {&brushClass, "TPersistent", kBrush},
        {&canvasSaveStateClass, "TPersistent", {}},
        {&canvasClass, "TPersistent", canvasMembers()},
        {&bitmapClass, "TPersistent", bitmapMembers()},
        {&splineClass, "TObject", {}},
        {&boundsClass, "TPersistent", {}},
        {&transformClass, "TPersistent", {}},
        {&bitmapCodecClass, "TPersistent", {}},
        {&pathDataClass, "TPersistent", {}},
        // Registered again; these add nothing.
        {&canvasSaveStateClass, "TPersistent", {}},
        {&brushGrabClass, "TPersistent", {}},
        {&brushGrabClass, "TPersistent", {}},
        {&brushGrabClass, "TPersistent", {}},
        {&brushGrabClass, "TPersistent", {}},
    };
    return e;
}

const ClassTable& table() {
    // Built once, from the same static vector, on the first call.
    static const ClassTable t(entries());
    return t;
}

using Dispatch = TableDispatchers<table>;

struct Constant {
    const char* name;
    int value;
};

// Registers the type as an integer type, then each constant typed as Integer rather than as the
// new type, so the constants can be used wherever an integer is expected.
void addIntegerType(TfsScript* s, const char* type, std::initializer_list<Constant> constants) {
    s->AddType(QString::fromLatin1(type), fvtInt);
    for (const Constant& c : constants)
        s->AddConst(QString::fromLatin1(c.name), QStringLiteral("Integer"), Variant(c.value));
}

} // namespace

std::span<const ClassEntry> classEntries() {
    // A view over the static vector from entries(). It stays valid for the program's lifetime.
    return entries();
}

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // Each value is cast to qint32 before it is stored. Colours with the top bit set therefore
    // read as negative numbers: 0xFFFFFFFF (claWhite) becomes -1.
    for (const NamedColour& c : namedColours())
        AScript->AddConst(c.name, QStringLiteral("Integer"), Variant(static_cast<qint32>(c.argb)));

    // TAlignment gets the integer type only, with no constants of its own.
    AScript->AddType(QStringLiteral("TAlignment"), fvtInt);
    addIntegerType(AScript, "TLeftRight", {{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}});
    addIntegerType(AScript, "TVerticalAlignment",
                   {{"taAlignTop", 0}, {"taAlignBottom", 1}, {"taVerticalCenter", 2}});
    addIntegerType(AScript, "TCorners",
                   {{"crTopLeft", 0}, {"crTopRight", 1}, {"crBottomLeft", 2}, {"crBottomRight", 3}});
    addIntegerType(AScript, "TSides", {{"sdTop", 0}, {"sdLeft", 1}, {"sdBottom", 2}, {"sdRight", 3}});
    addIntegerType(AScript, "TFillTextFlags", {{"ftRightToLeft", 0}});

    // TFontStyles is registered as a set over the four style names, so a script can combine them.
    AScript->AddEnumSet(QStringLiteral("TFontStyles"),
                        QStringLiteral("fsBold, fsItalic, fsUnderline, fsStrikeout"));
    AScript->AddEnum(QStringLiteral("TFontPitch"), QStringLiteral("fpDefault, fpVariable, fpFixed"));
    AScript->AddEnum(
        QStringLiteral("TFontQuality"),
        QStringLiteral("fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, "
                       "fqClearTypeNatural"));
    AScript->AddEnum(QStringLiteral("TGradientStyle"), QStringLiteral("gsLinear, gsRadial"));
    AScript->AddEnum(QStringLiteral("TWrapMode"), QStringLiteral("wmTile, wmTileOriginal, wmTileStretch"));
    AScript->AddEnum(QStringLiteral("TCornerType"),
                     QStringLiteral("ctRound, ctBevel, ctInnerRound, ctInnerLine"));
    AScript->AddEnum(QStringLiteral("TAlignLayout"),
                     QStringLiteral("alNone, alTop, alLeft, alRight, alBottom, alMostTop, alMostBottom, "
                                    "alMostLeft, alMostRight, alClient, alContents, alCenter, alVertCenter, "
                                    "alHorzCenter, alHorizontal, alVertical, alScale, alFit, alFitLeft, "
                                    "alFitRight"));
    AScript->AddEnum(QStringLiteral("TPathPointKind"),
                     QStringLiteral("ppMoveTo, ppLineTo, ppCurveTo, ppClose"));
    AScript->AddEnum(QStringLiteral("TStrokeCap"), QStringLiteral("scFlat, scRound"));
    AScript->AddEnum(QStringLiteral("TStrokeJoin"), QStringLiteral("sjMiter, sjRound, sjBevel"));
    AScript->AddEnum(QStringLiteral("TStrokeDash"),
                     QStringLiteral("sdSolid, sdDash, sdDot, sdDashDot, sdDashDotDot, sdCustom"));
    AScript->AddEnum(QStringLiteral("TBrushKind"),
                     QStringLiteral("bkNone, bkSolid, bkGradient, bkBitmap, bkResource, bkGrab"));

    // The canvas's text alignments and polygons need their types, or
    // FillText with taCenter and FillPolygon with an array would not compile.
    AScript->AddType(QStringLiteral("TTextAlign"), fvtInt);
    AScript->AddType(QStringLiteral("TPolygon"), fvtArray);

    // The same three table dispatchers serve methods, property reads and property writes for every
    // class in the table.
    ModuleDispatchers dispatchers(Dispatch::call, Dispatch::get, Dispatch::set);
    // Returning true for every class takes each class's methods from the table.
    dispatchers.methodsFromTable = [](const HostClass*) { return true; };
    dispatchers.propertiesFromTable = true;
    // Runs after every type, enumeration and constant above has been added to the script.
    table().registerInto(AScript, dispatchers);
}

} // namespace mb::graphics_rtti
