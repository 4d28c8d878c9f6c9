#pragma once

#include "engine/xml/TfsXMLItem.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace mb {

// A document of the XML subset: one root element, created with the document.
class TfsXMLDocument : public ScriptObject {
public:
    TfsXMLDocument();
    ~TfsXMLDocument() override;
    TfsXMLDocument(const TfsXMLDocument&) = delete;
    TfsXMLDocument& operator=(const TfsXMLDocument&) = delete;

    TfsXMLItem* Root() const { return root_.get(); }
    // Hands the root over and starts the document again with an empty one.
    [[nodiscard]] std::unique_ptr<TfsXMLItem> takeRoot();
    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool on) { autoIndent_ = on; }

    // Destroys the root's children.
    void Clear();
    // Format errors raise "Invalid file format"; what was read so far stays.
    // Saving raises, and writes nothing, for a tree that would not read back
    // as it is (an element without a name, TfsXMLItem).
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    void loadFromBytes(const QByteArray& bytes);
    QByteArray saveToBytes() const;

private:
    friend class TfsXMLItem;
    // Hands the root over (it is being destroyed or moved) and starts again
    // with an empty one.
    [[nodiscard]] std::unique_ptr<TfsXMLItem> releaseRoot();

    std::unique_ptr<TfsXMLItem> root_;
    bool autoIndent_ = false;
};

} // namespace mb
