#pragma once

// The intermediate form as the compiler holds it: the same tree of named
// elements with attributes that the XML document of the form describes, in
// compact nodes. A node is 32 bytes: its name (an index into the tree's own
// table of names), its children (a range of the tree's list of child
// indexes), and either what the walker gives every element (a token's text
// as a view into the source or the tree's own characters, "pos" and "pos1" as
// numbers) or, for elements that came from an XML text, their attribute text
// as written, read with the XML subset's rules.
//
// Nodes are appended as the walker completes elements, a parent after its
// children, so a subtree takes a contiguous range of indexes ending with its
// root. The walker takes back what a failed alternative added (mark and
// rollback), and the builder lets go of the ranges it has built (release):
// node storage comes in chunks that are freed once nothing below an index is
// read any more.
//
// The XML document stays the contract between the front end and the
// builders: toXml writes a tree as that document, fromXml reads one.

#include "engine/items/SourcePosition.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace mb {

class ILTree;
class TfsXMLItem;

// One node of a tree, by value: the tree and the node's index.
class ILRef {
public:
    ILRef() = default;
    ILRef(const ILTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    bool isNull() const { return tree_ == nullptr; }
    const ILTree* tree() const { return tree_; }
    std::uint32_t index() const { return index_; }
    bool operator==(const ILRef& other) const = default;

    // The element name as written, and whether it is `lowerName` without
    // regard to ASCII case (the walker writes lower-case names; a form read
    // from a stream may spell them otherwise).
    QString name() const;
    bool is(QLatin1StringView lowerName) const;
    // The name as the comparisons see it (case-folded).
    const QString& foldedName() const;
    int count() const;
    // The child at the index; raises for an index out of range.
    ILRef child(int i) const;
    // The first (last) child of that name, or a null node.
    ILRef childNamed(QLatin1StringView lowerName) const;
    ILRef lastChildNamed(QLatin1StringView lowerName) const;

    // The attributes, unescaped ("" when absent): "text", "pos" and "pos1",
    // and any other by name.
    bool hasText() const;
    QString text() const;
    // The text without a copy when the node holds it as a view.
    bool textIs(QStringView value) const;
    QString pos() const;
    QString pos1() const;
    // "pos" as a position, without making its text.
    SourcePosition position() const;
    QString attribute(QStringView name) const;

private:
    const ILTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

class ILTree {
public:
    // A tree whose token views point into `source` (kept alive with it).
    explicit ILTree(QString source = QString());
    ~ILTree();
    ILTree(const ILTree&) = delete;
    ILTree& operator=(const ILTree&) = delete;

    // ---- names -----------------------------------------------------------
    std::uint32_t nameId(QStringView spelling);

    // ---- building (the walker) ---------------------------------------------
    struct Mark {
        std::uint32_t nodes = 0;
        std::size_t children = 0;
        std::size_t chars = 0;
    };
    Mark mark() const { return {size_, children_.size(), chars_.size()}; }
    // Takes back every node, child list and character added after the mark.
    void rollback(const Mark& m);

    // A token: its text (a view into the source, or copied) at a position.
    std::uint32_t addToken(std::uint32_t name, QStringView text, int line, int column);
    // An element of the given children (indexes of nodes of this tree), at a
    // position, with an end position when line1 > 0.
    std::uint32_t addElement(std::uint32_t name, const std::uint32_t* children, std::size_t count, int line,
                             int column, int line1 = 0, int column1 = 0);
    // An element whose attributes are kept as written (escaped XML attribute
    // text).
    std::uint32_t addRaw(std::uint32_t name, QStringView attributes, const std::uint32_t* children,
                         std::size_t count);
    // A copy of another tree's subtree, texts included, with the given nodes
    // of this tree before the root's own children; its root's index.
    std::uint32_t graft(const ILTree& from, std::uint32_t root, const std::uint32_t* first = nullptr,
                        std::size_t firstCount = 0);
    // An element read from the XML subset, with its subtree; its root's index.
    std::uint32_t addXml(const TfsXMLItem& element);

    // ---- reading ----------------------------------------------------------
    std::uint32_t size() const { return size_; }
    ILRef ref(std::uint32_t index) const { return ILRef(this, index); }
    // The last node added: the root once a whole form is built.
    ILRef root() const { return ILRef(this, size_ - 1); }
    // Frees the storage of nodes below the index, which are not read again.
    void releaseBelow(std::uint32_t index);

    // The subtree as an element of the XML subset, or written into one.
    std::unique_ptr<TfsXMLItem> toXml(std::uint32_t index) const;
    void fillXml(std::uint32_t index, TfsXMLItem& element) const;

private:
    friend class ILRef;

    enum Flags : std::uint32_t {
        HasText = 1,
        HasPos = 2,
        HasPos1 = 4,
        TextInSource = 8, // the text slot is a range of the source, else of chars_
        Raw = 16,         // the text slot holds the attribute text as written
    };
    struct Node {
        std::uint32_t name;
        std::uint32_t count;
        std::uint32_t children; // first entry in children_
        std::uint32_t flags;
        std::int32_t line;
        std::int32_t column;
        std::uint32_t a; // text offset, or line1
        std::uint32_t b; // text length, or column1
    };
    static constexpr unsigned kChunkBits = 14;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

    const Node& node(std::uint32_t index) const {
        return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    Node& append();
    QStringView slot(const Node& n) const;
    std::uint32_t storeChars(QStringView text);
    std::uint32_t addChildren(const std::uint32_t* children, std::size_t count);

    QString source_;
    std::vector<std::unique_ptr<Node[]>> chunks_;
    std::uint32_t size_ = 0;
    std::uint32_t released_ = 0; // chunks below this are freed
    std::vector<std::uint32_t> children_;
    std::vector<char16_t> chars_;
    std::vector<QString> names_;
    std::vector<QString> lowerNames_;
};

} // namespace mb
