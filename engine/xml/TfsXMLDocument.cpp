/*
 * Keeps one root element for a script-visible XML document and moves it to and from streams, files
 * and byte arrays. The root holds a back-pointer to the document, which the document sets and
 * clears at each handover so that an item destroyed or moved elsewhere can hand the root slot back
 * through releaseRoot. Loading clears the root's children before the reader fills the root. A file
 * save checks the tree and builds the whole text in memory before the file is touched.
 */
#include "engine/xml/TfsXMLDocument.h"

#include "engine/xml/TfsXMLReader.h"
#include "engine/xml/TfsXMLWriter.h"

#include "engine/values/ScriptError.h"
#include "shared/platform/NativeFile.h"
#include "shared/platform/ReplacementFile.h"

#include <QBuffer>
#include <QFile>

#include <utility>

namespace mb {

TfsXMLDocument::TfsXMLDocument() : root_(std::make_unique<TfsXMLItem>()) {
    root_->document_ = this;
}

TfsXMLDocument::~TfsXMLDocument() {
    // The back-pointer is cleared before root_ destroys the item, so that the item's destructor
    // does not call releaseRoot on a document that is itself being destroyed.
    root_->document_ = nullptr;
}

std::unique_ptr<TfsXMLItem> TfsXMLDocument::releaseRoot() {
    // The exchange installs the fresh root at once, so the document is never left without one.
    std::unique_ptr<TfsXMLItem> old = std::exchange(root_, std::make_unique<TfsXMLItem>());
    // Clearing the old root's back-pointer stops it from calling into this document once it
    // belongs to someone else.
    old->document_ = nullptr;
    root_->document_ = this;
    return old;
}

void TfsXMLDocument::Clear() {
    root_->Clear();
}

std::unique_ptr<TfsXMLItem> TfsXMLDocument::takeRoot() {
    return releaseRoot();
}

void TfsXMLDocument::LoadFromStream(QIODevice& stream) {
    // Without this the read children would be appended after the old ones.
    Clear();
    TfsXMLReader reader(stream);
    reader.ReadHeader();
    reader.ReadRootItem(*root_);
}

void TfsXMLDocument::SaveToStream(QIODevice& stream) const {
    TfsXMLWriter writer(stream);
    writer.SetAutoIndent(autoIndent_);
    writer.WriteHeader();
    writer.WriteRootItem(*root_);
}

void TfsXMLDocument::LoadFromFile(const QString& fileName) {
    QFile file;
    QString why;
    if (openNativeFile(file, fileName, QIODevice::ReadOnly, &why) != 0)
        raiseError(ErrorKind::FileOpen, fileName, why);
    LoadFromStream(file);
}

void TfsXMLDocument::SaveToFile(const QString& fileName) const {
    // A refused tree, or a write that fails, leaves the file as it was.
    TfsXMLWriter::CheckRootItem(*root_);
    // The text is produced completely in memory first, so an error raised while saving cannot
    // leave a half-written file.
    QString why;
    if (!replaceFileContent(fileName, saveToBytes(), &why))
        raiseError(ErrorKind::FileCreate, fileName, why);
}

void TfsXMLDocument::loadFromBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

QByteArray TfsXMLDocument::saveToBytes() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    buffer.close();
    return bytes;
}

} // namespace mb
