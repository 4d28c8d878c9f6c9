/*
 * Holds the intermediate tree as fixed-size nodes in 16384-node chunks and answers reads of it
 * through ILRef. Tokens, elements and raw XML elements are appended post-order. Their child index
 * lists and copied characters go into shared vectors, so mark and rollback only truncate sizes.
 * graft and addXml copy subtrees in from another tree or from parsed XML, while toXml and fillXml
 * write subtrees back out. ILRef gives the same answers for raw and compact nodes, parsing raw
 * attribute text on each read.
 */
#include "engine/parser/ILTree.h"

#include "engine/runtime/StackGuard.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLItem.h"
#include "engine/xml/XmlText.h"

#include <algorithm>

namespace mb {

namespace {

// "line:col", written digit by digit.
QString positionText(int line, int column) {
    char16_t buffer[24];
    char16_t* const end = buffer + 24;
    char16_t* p = end;
    auto put = [&p](int value) {
        // The magnitude is taken in unsigned arithmetic, so the most negative int needs no
        // overflowing negation.
        unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            *--p = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0)
            *--p = u'-';
    };
    put(column);
    *--p = u':';
    put(line);
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

} // namespace

// ---- the tree ---------------------------------------------------------------

ILTree::ILTree(QString source) : source_(std::move(source)) {}

ILTree::~ILTree() = default;

// Searches from the newest name by exact spelling, so "If" and "if" get separate ids that share
// one folded name. names_ and lowerNames_ grow together, so an id indexes both.
std::uint32_t ILTree::nameId(QStringView spelling) {
    for (std::size_t i = names_.size(); i-- > 0;)
        if (names_[i] == spelling)
            return static_cast<std::uint32_t>(i);
    names_.push_back(spelling.toString());
    // Names compare as the XML subset's names do: without regard to case.
    lowerNames_.push_back(names_.back().toCaseFolded());
    return static_cast<std::uint32_t>(names_.size() - 1);
}

// The node count splits into a chunk (the high bits) and a slot (the low 14 bits): node 16385 is
// chunk 1, slot 1. A chunk is allocated only when the count reaches a chunk not yet held. Because
// its nodes start uninitialized, each one is reset here.
ILTree::Node& ILTree::append() {
    const std::uint32_t chunk = size_ >> kChunkBits;
    // A chunk's nodes are written as they are appended: a small tree touches
    // only the pages it fills.
    if (chunk == chunks_.size())
        chunks_.push_back(std::make_unique_for_overwrite<Node[]>(kChunkSize));
    Node& n = chunks_[chunk][size_ & (kChunkSize - 1)];
    ++size_;
    n = Node{};
    return n;
}

// Only sizes shrink; chunks stay allocated and are reused by later appends, which reset each node.
void ILTree::rollback(const Mark& m) {
    size_ = m.nodes;
    children_.resize(m.children);
    chars_.resize(m.chars);
}

// Returns the offset of the copy in chars_, which a node keeps in its a field.
std::uint32_t ILTree::storeChars(QStringView text) {
    const std::size_t at = chars_.size();
    chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
    return static_cast<std::uint32_t>(at);
}

std::uint32_t ILTree::addChildren(const std::uint32_t* children, std::size_t count) {
    const std::size_t at = children_.size();
    children_.insert(children_.end(), children, children + count);
    return static_cast<std::uint32_t>(at);
}

// When the view lies wholly within source_, only its offset is recorded (TextInSource); any other
// text is copied into chars_.
std::uint32_t ILTree::addToken(std::uint32_t name, QStringView text, int line, int column) {
    Node& n = append();
    n.name = name;
    n.flags = HasText | HasPos;
    n.line = line;
    n.column = column;
    const char16_t* first = reinterpret_cast<const char16_t*>(source_.constData());
    if (text.utf16() >= first && text.utf16() + text.size() <= first + source_.size()) {
        n.flags |= TextInSource;
        n.a = static_cast<std::uint32_t>(text.utf16() - first);
    } else {
        n.a = storeChars(text);
    }
    n.b = static_cast<std::uint32_t>(text.size());
    return size_ - 1;
}

// The children are listed before the node is appended. With line1 not above zero, a and b keep the
// zeros of the reset and HasPos1 stays clear.
std::uint32_t ILTree::addElement(std::uint32_t name, const std::uint32_t* children, std::size_t count, int line,
                                 int column, int line1, int column1) {
    const std::uint32_t first = addChildren(children, count);
    Node& n = append();
    n.name = name;
    n.count = static_cast<std::uint32_t>(count);
    n.children = first;
    n.flags = HasPos;
    n.line = line;
    n.column = column;
    if (line1 > 0) {
        n.flags |= HasPos1;
        n.a = static_cast<std::uint32_t>(line1);
        n.b = static_cast<std::uint32_t>(column1);
    }
    return size_ - 1;
}

// Raw nodes get no position flags: text, pos and pos1 are parsed from the stored attribute text
// whenever they are read.
std::uint32_t ILTree::addRaw(std::uint32_t name, QStringView attributes, const std::uint32_t* children,
                             std::size_t count) {
    const std::uint32_t first = addChildren(children, count);
    const std::uint32_t at = storeChars(attributes);
    Node& n = append();
    n.name = name;
    n.count = static_cast<std::uint32_t>(count);
    n.children = first;
    n.flags = Raw;
    n.a = at;
    n.b = static_cast<std::uint32_t>(attributes.size());
    return size_ - 1;
}

// Children are copied before their parent, keeping the parent-after-children layout, and the given
// nodes are placed ahead of them. Names are looked up again because ids differ between trees. Raw
// nodes stay raw, tokens keep their positions with copied text, and elements are rebuilt with pos
// and pos1.
std::uint32_t ILTree::graft(const ILTree& from, std::uint32_t root, const std::uint32_t* first,
                            std::size_t firstCount) {
    checkStackDepth();
    const Node source = from.node(root);
    std::vector<std::uint32_t> kids(first, first + firstCount);
    for (std::uint32_t i = 0; i < source.count; ++i)
        kids.push_back(graft(from, from.children_[source.children + i]));
    const std::uint32_t name = nameId(from.names_[source.name]);
    if (source.flags & Raw)
        return addRaw(name, from.slot(source), kids.data(), kids.size());
    if (source.flags & HasText) {
        // The text is copied: a view would point into the other tree's source.
        const std::uint32_t at = storeChars(from.slot(source));
        Node& token = append();
        // Copying the whole node keeps flags and positions; the name, the text location and the
        // child fields are then redirected into this tree.
        token = source;
        token.name = name;
        token.flags &= ~TextInSource;
        token.a = at;
        token.count = 0;
        token.children = 0;
        return size_ - 1;
    }
    return addElement(name, kids.data(), kids.size(), source.line, source.column,
                      (source.flags & HasPos1) ? int(source.a) : 0, int(source.b));
}

std::uint32_t ILTree::addXml(const TfsXMLItem& element) {
    // A form read from a stream may nest deeper than any source would.
    checkStackDepth();
    std::vector<std::uint32_t> kids(static_cast<std::size_t>(element.Count()));
    for (int i = 0; i < element.Count(); ++i)
        kids[static_cast<std::size_t>(i)] = addXml(*element.GetItems(i));
    return addRaw(nameId(element.Name()), element.Text(), kids.data(), kids.size());
}

// Frees only whole chunks lying below the index. Index 40000 gives 2, so chunks 0 and 1 (nodes
// 0–32767) are freed and chunk 2 stays. released_ remembers progress, so later calls start where
// the last one stopped.
void ILTree::releaseBelow(std::uint32_t index) {
    const std::uint32_t chunks = index >> kChunkBits;
    for (; released_ < chunks && released_ < chunks_.size(); ++released_)
        chunks_[released_].reset();
}

QStringView ILTree::slot(const Node& n) const {
    if (n.flags & TextInSource)
        return QStringView(source_).mid(n.a, n.b);
    return QStringView(chars_.data() + n.a, qsizetype(n.b));
}

std::unique_ptr<TfsXMLItem> ILTree::toXml(std::uint32_t index) const {
    auto element = std::make_unique<TfsXMLItem>();
    fillXml(index, *element);
    return element;
}

void ILTree::fillXml(std::uint32_t index, TfsXMLItem& element) const {
    checkStackDepth();
    const Node& n = node(index);
    QString attributes;
    if (n.flags & Raw) {
        attributes = slot(n).toString();
    } else {
        if (n.flags & HasText) {
            attributes += QLatin1String("text=\"");
            appendEscapedXmlText(attributes, slot(n));
            attributes += QLatin1Char('"');
        }
        if (n.flags & HasPos) {
            if (!attributes.isEmpty())
                attributes += QLatin1Char(' ');
            attributes += QLatin1String("pos=\"") + positionText(n.line, n.column) + QLatin1Char('"');
        }
        if (n.flags & HasPos1)
            attributes += QLatin1String(" pos1=\"") + positionText(int(n.a), int(n.b)) + QLatin1Char('"');
    }
    element.SetName(names_[n.name]);
    element.SetText(attributes);
    element.reserveItems(int(n.count));
    for (std::uint32_t i = 0; i < n.count; ++i)
        element.AddItem(toXml(children_[n.children + i]));
}

// ---- one node ---------------------------------------------------------------

QString ILRef::name() const {
    // The spelling as first stored for this name id, not the folded form.
    return tree_->names_[tree_->node(index_).name];
}

const QString& ILRef::foldedName() const {
    return tree_->lowerNames_[tree_->node(index_).name];
}

bool ILRef::is(QLatin1StringView lowerName) const {
    // Compares the folded name, so callers must pass the name in lower case.
    return tree_->lowerNames_[tree_->node(index_).name] == lowerName;
}

int ILRef::count() const {
    return int(tree_->node(index_).count);
}

ILRef ILRef::child(int i) const {
    const ILTree::Node& n = tree_->node(index_);
    // An index outside 0..count-1 raises ListIndex with the index as text.
    if (i < 0 || std::uint32_t(i) >= n.count)
        raiseError(ErrorKind::ListIndex, QString::number(i));
    return ILRef(tree_, tree_->children_[n.children + std::uint32_t(i)]);
}

ILRef ILRef::childNamed(QLatin1StringView lowerName) const {
    for (int i = 0; i < count(); ++i)
        if (child(i).is(lowerName))
            return child(i);
    return {};
}

ILRef ILRef::lastChildNamed(QLatin1StringView lowerName) const {
    for (int i = count() - 1; i >= 0; --i)
        if (child(i).is(lowerName))
            return child(i);
    return {};
}

bool ILRef::hasText() const {
    const ILTree::Node& n = tree_->node(index_);
    if (n.flags & ILTree::Raw)
        return findXmlAttribute(tree_->slot(n), u"text") >= 0;
    return (n.flags & ILTree::HasText) != 0;
}

QString ILRef::text() const {
    const ILTree::Node& n = tree_->node(index_);
    if (n.flags & ILTree::Raw)
        return UnescapeXmlText(rawXmlAttribute(tree_->slot(n), u"text"));
    if (n.flags & ILTree::HasText)
        return tree_->slot(n).toString();
    return QString();
}

bool ILRef::textIs(QStringView value) const {
    const ILTree::Node& n = tree_->node(index_);
    // Compact nodes compare their stored view directly; raw nodes must unescape their attribute
    // first.
    if (n.flags & ILTree::Raw)
        return text() == value;
    return (n.flags & ILTree::HasText) != 0 && tree_->slot(n) == value;
}

QString ILRef::pos() const {
    const ILTree::Node& n = tree_->node(index_);
    if (n.flags & ILTree::Raw)
        return UnescapeXmlText(rawXmlAttribute(tree_->slot(n), u"pos"));
    if (n.flags & ILTree::HasPos)
        return positionText(n.line, n.column);
    return QString();
}

SourcePosition ILRef::position() const {
    const ILTree::Node& n = tree_->node(index_);
    // Raw nodes parse their pos text; nodes without any position give a default SourcePosition.
    if (n.flags & ILTree::Raw)
        return SourcePosition::fromText(pos());
    if (n.flags & ILTree::HasPos)
        return SourcePosition(n.line, n.column);
    return SourcePosition();
}

QString ILRef::pos1() const {
    const ILTree::Node& n = tree_->node(index_);
    if (n.flags & ILTree::Raw)
        return UnescapeXmlText(rawXmlAttribute(tree_->slot(n), u"pos1"));
    if (n.flags & ILTree::HasPos1)
        return positionText(int(n.a), int(n.b));
    return QString();
}

QString ILRef::attribute(QStringView name) const {
    const ILTree::Node& n = tree_->node(index_);
    if (n.flags & ILTree::Raw)
        return UnescapeXmlText(rawXmlAttribute(tree_->slot(n), name));
    // Compact nodes know only text, pos and pos1; every other name gives an empty string.
    if (name == u"text")
        return text();
    if (name == u"pos")
        return pos();
    if (name == u"pos1")
        return pos1();
    return QString();
}

} // namespace mb
