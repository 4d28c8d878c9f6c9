// A framework object's tree as text, and its copy:
//
//   object Panel1: TPanel
//     Tag = 3
//     Text = 'Two'#13#10'lines'
//     object Button1: TButton
//     end
//   end
//
// One line per published property that can be written (object-valued ones
// are left out); texts in single quotes with control characters as #n;
// floats in their shortest exact form with a point; Booleans True or False.
#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TStream.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "shared/text/LosslessUtf8.h"

#include <QLocale>

namespace mb {

namespace {

// Every read failure raises EReadError with the given message.
[[noreturn]] void readError(const QString& message) {
    throw ScriptError(QStringLiteral("EReadError"), message);
}

// Runs of characters from 32 up go inside one pair of quotes, with each quote doubled, and each
// character below 32 stands outside the quotes as #code. For example, a'b followed by CR LF gives
// 'a''b'#13#10, and an empty text gives ''.
QString quoted(const QString& s) {
    QString out;
    bool open = false;
    for (QChar c : s) {
        if (c.unicode() < 32) {
            if (open)
                out += u'\'';
            open = false;
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!open)
            out += u'\'';
        open = true;
        out += c == u'\'' ? QStringLiteral("''") : QString(c);
    }
    if (open)
        out += u'\'';
    return out.isEmpty() ? QStringLiteral("''") : out;
}

// 'text'#13#10'more': the text; false when the value is no such sequence.
bool unquote(const QString& value, QString* out) {
    // Accepts any sequence of quoted runs and #n codes with nothing between them; a doubled quote
    // inside a run is one quote. An empty value, an unclosed quote, a # without digits or a code
    // above 0xFFFF gives false, and out may then hold part of the text.
    out->clear();
    qsizetype i = 0;
    if (value.isEmpty())
        return false;
    while (i < value.size()) {
        if (value[i] == u'\'') {
            ++i;
            for (;;) {
                if (i >= value.size())
                    return false;
                if (value[i] == u'\'') {
                    if (i + 1 < value.size() && value[i + 1] == u'\'') {
                        *out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                *out += value[i++];
            }
        } else if (value[i] == u'#') {
            qsizetype j = ++i;
            while (j < value.size() && value[j].isDigit())
                ++j;
            bool ok = false;
            const int code = value.mid(i, j - i).toInt(&ok);
            if (!ok || code < 0 || code > 0xFFFF)
                return false;
            *out += QChar(static_cast<char16_t>(code));
            i = j;
        } else {
            return false;
        }
    }
    return true;
}

// The value of a property as it is written, or nothing for one left out.
std::optional<QString> valueText(const PublishedProperty& p, ScriptObject& o) {
    // Class properties and read-only ones are left out, and so is any empty or null value.
    if (p.kind == PropertyKind::Class || !p.set)
        return std::nullopt;
    const Variant v = p.get(o);
    if (v.isEmptyOrNull())
        return std::nullopt;
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.isString())
        return quoted(v.toString());
    // A Float property, or any float value, uses the C locale's shortest text that reads back to
    // the same double, so the decimal sign is always a point; 0.1 is written as 0.1.
    if (p.kind == PropertyKind::Float || v.isFloat())
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Every other value is written as a 64-bit integer.
    return QString::number(v.toInt64());
}

// A value is tried as quoted text first, then True or False in any case, then as a number. It is
// read as a float when the property is Float or the text holds a point or an e; otherwise as an
// integer, narrowed to int when it fits 32 bits. So "3" gives 3, "5000000000" an Int64 and "1e3"
// the float 1000. Anything else raises EReadError.
Variant parseValue(const PublishedProperty& p, const QString& text) {
    QString s;
    if (unquote(text, &s))
        return Variant(s);
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return Variant(true);
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return Variant(false);
    bool ok = false;
    if (p.kind == PropertyKind::Float || text.contains(u'.') || text.contains(u'e', Qt::CaseInsensitive)) {
        const double d = QLocale::c().toDouble(text, &ok);
        if (ok)
            return Variant(d);
    } else {
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n >= INT32_MIN && n <= INT32_MAX ? Variant(static_cast<int>(n)) : Variant(n);
    }
    readError(QStringLiteral("Invalid property value: %1").arg(text));
}

void writeObject(const TFmxObject& o, const QString& indent, QString& out) {
    const HostClass* cls = o.hostClass();
    const QString className = cls != nullptr ? cls->name() : QStringLiteral("TFmxObject");
    // An object without a Name gets a header with the class name alone.
    out += indent + QStringLiteral("object ") +
           (o.Name.isEmpty() ? className : o.Name + QStringLiteral(": ") + className) + u'\n';
    if (cls != nullptr) {
        auto& self = const_cast<TFmxObject&>(o);
        for (const PublishedProperty* p : cls->allPublished()) {
            // Name is skipped among the properties because the header already carries it.
            if (p->name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                continue;
            if (const auto text = valueText(*p, self))
                out += indent + QStringLiteral("  ") + p->name + QStringLiteral(" = ") + *text + u'\n';
        }
    }
    // Children follow in order, two spaces deeper than their parent, before the parent's end line.
    for (const TFmxObject* c : o.Children())
        writeObject(*c, indent + QStringLiteral("  "), out);
    out += indent + QStringLiteral("end\n");
}

// "object Name: TClass" or "object TClass": the name and the class name.
bool parseHeader(const QString& line, QString* name, QString* className) {
    // The line must begin with "object " exactly. The text before the first colon is the name and
    // the text after it is the class name; without a colon the whole rest is the class name and
    // the name is empty. The header fails only on an empty class name.
    if (!line.startsWith(QLatin1String("object ")))
        return false;
    const QString rest = line.mid(7).trimmed();
    const qsizetype colon = rest.indexOf(u':');
    *name = colon < 0 ? QString() : rest.left(colon).trimmed();
    *className = (colon < 0 ? rest : rest.mid(colon + 1)).trimmed();
    return !className->isEmpty();
}

TFmxObject* newChild(const QString& className) {
    TfsScript* global = ScriptGlobalUnit();
    // The class is looked up by name in the global script unit. An unknown class, a class without
    // a reference, or an instance that is not a TFmxObject raises "Class %1 not found", and
    // unique_ptr frees a non-framework instance on the way out.
    TfsClassVariable* cv = global != nullptr ? global->FindClass(className) : nullptr;
    std::unique_ptr<ScriptObject> made =
        cv != nullptr && cv->ClassRef() != nullptr ? cv->ClassRef()->newInstance() : nullptr;
    auto* f = dynamic_cast<TFmxObject*>(made.get());
    if (f == nullptr)
        readError(QStringLiteral("Class %1 not found").arg(className));
    // Ownership passes to the caller only after the type check.
    made.release();
    return f;
}

void copyProperties(const TFmxObject& from, TFmxObject& to) {
    const HostClass* cls = from.hostClass();
    // Properties are copied only between objects of exactly the same HostClass; otherwise nothing
    // is copied.
    if (cls == nullptr || cls != to.hostClass())
        return;
    auto& src = const_cast<TFmxObject&>(from);
    for (const PublishedProperty* p : cls->allPublished()) {
        if (p->name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            continue;
        if (p->kind == PropertyKind::Class) {
            // Published sub-objects (a font, a brush) take the source's state.
            auto* a = dynamic_cast<TPersistent*>(p->get(src).toObject());
            auto* b = dynamic_cast<TPersistent*>(p->get(to).toObject());
            // a != b skips assigning a shared sub-object to itself.
            if (a != nullptr && b != nullptr && a != b) {
                try {
                    b->Assign(a);
                } catch (const ScriptError&) {
                    // A sub-object that cannot take the other's state keeps its own.
                }
            }
        } else if (p->set) {
            // Other writable properties take the source's value through get and set; read-only
            // ones are skipped.
            p->set(to, p->get(src));
        }
    }
}

} // namespace

void TFmxObject::SaveToStream(TStream& stream) const {
    QString text;
    writeObject(*this, QString(), text);
    // The whole tree is written as one UTF-8 text.
    stream.WriteBytes(encodeUtf8(text));
}

void TFmxObject::LoadFromStream(TStream& stream) {
    // Everything from the stream's current position is read and split on \n; trimming each line
    // also drops a trailing \r and the indentation, which is never checked.
    QStringList lines = decodeUtf8(stream.ReadRest()).split(u'\n');
    std::vector<TFmxObject*> open; // the objects whose "end" is still to come
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QString name, className;
        if (parseHeader(line, &name, &className)) {
            TFmxObject* target = this;
            // The first header stands for this object itself: its children are deleted and its
            // Name comes from the header, while the header's class name is not compared. Each
            // later header makes a new child of the innermost open object.
            if (open.empty()) {
                DeleteChildren();
            } else {
                target = newChild(className);
                open.back()->AddObject(target);
            }
            target->Name = name;
            open.push_back(target);
            continue;
        }
        // A property or end line before any header is a format error.
        if (open.empty())
            readError(QStringLiteral("Invalid stream format"));
        if (line == QLatin1String("end")) {
            open.pop_back();
            // The end that matches the top object finishes the load; any lines after it are not
            // read.
            if (open.empty())
                return;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=', or one that begins with it, is a format error.
        if (eq <= 0)
            readError(QStringLiteral("Invalid stream format"));
        const QString prop = line.left(eq).trimmed();
        TFmxObject* target = open.back();
        const HostClass* cls = target->hostClass();
        const PublishedProperty* p = cls != nullptr ? cls->findPublished(prop) : nullptr;
        // An unknown, read-only or class-valued property name raises.
        if (p == nullptr || !p->set || p->kind == PropertyKind::Class)
            readError(QStringLiteral("Property %1 does not exist").arg(prop));
        // The text after '=' is trimmed and parsed with parseValue.
        p->set(*target, parseValue(*p, line.mid(eq + 1).trimmed()));
    }
    // Running out of lines while objects are still open is a format error; changes applied before
    // that point stay in place.
    if (!open.empty())
        readError(QStringLiteral("Invalid stream format"));
}

TFmxObject* TFmxObject::Clone(TComponent* owner) const {
    const HostClass* cls = hostClass();
    // The copy is a new instance of the same host class; an instance that is not a TFmxObject
    // raises NoConstructor with the class name, or "?" when there is no class.
    std::unique_ptr<ScriptObject> made = cls != nullptr ? cls->newInstance() : nullptr;
    auto* copy = dynamic_cast<TFmxObject*>(made.get());
    if (copy == nullptr)
        raiseError(ErrorKind::NoConstructor, cls != nullptr ? cls->name() : QStringLiteral("?"));
    made.release();
    // guard deletes the copy if setting the owner, copying properties or cloning a child throws.
    std::unique_ptr<TFmxObject> guard(copy);
    copy->SetOwner(owner);
    copyProperties(*this, *copy);
    // Children are cloned recursively with the same owner and added in their original order.
    for (const TFmxObject* c : children_)
        copy->AddObject(c->Clone(owner));
    return guard.release();
}

} // namespace mb
