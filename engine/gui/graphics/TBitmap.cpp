/*
 * Implements TBitmap over a non-premultiplied ARGB32 QImage. Every change either passes through
 * setImage or edits image_ in place. In both cases the edit sits between the canvas's
 * targetChanging and targetChanged calls (when a canvas exists) and is followed by changed(),
 * which calls onChange. Sizes go through checkSize before anything is allocated. Files are decoded
 * by their content and encoded by their extension, while streams are always written as PNG. The
 * canvas is created on first use and owned by the bitmap.
 */
#include "engine/gui/graphics/TBitmap.h"

#include "engine/gui/graphics/TCanvas.h"
#include "engine/modules/core/FileShareLock.h"
#include "engine/modules/core/TStream.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"
#include "shared/text/NameInMessage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace mb {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32;
// That is 2^28 = 268,435,456 pixels. A 16384 x 16384 bitmap is exactly the limit and is allowed,
// because the test is strict; 16385 x 16384 raises.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// A zero side yields a null QImage, which IsEmpty reports. A null result from a real size means
// the allocation failed, and it raises OutOfMemory. fill(0) gives fully transparent pixels.
QImage blank(int width, int height) {
    if (width == 0 || height == 0)
        return {};
    QImage image(width, height, kFormat);
    if (image.isNull())
        raiseError(ErrorKind::OutOfMemory);
    image.fill(0);
    return image;
}

[[noreturn]] void cannotRead(const QString& what, const QString& why) {
    throw ScriptError(QStringLiteral("EInvalidGraphic"),
                      QStringLiteral("Cannot read the picture %1: %2").arg(nameInMessage(what), why));
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    checkSize(width, height);
    image_ = blank(width, height);
}

TBitmap::~TBitmap() = default;

void TBitmap::letGo() {
    // Releases the handles of both the bitmap and its canvas, if the canvas was ever created.
    ObjectHandles::release(this);
    if (canvas_)
        ObjectHandles::release(canvas_.get());
}

// The parameters are 64-bit so the product cannot overflow. In int, 65536 x 65536 would wrap; here
// it is 2^32 and raises.
void TBitmap::checkSize(qint64 width, qint64 height) {
    if (width < 0 || height < 0 || width * height > kMaxPixels)
        throw ScriptError(QStringLiteral("EInvalidGraphic"),
                          QStringLiteral("Invalid bitmap size: %1 x %2").arg(width).arg(height));
}

void TBitmap::changed() {
    if (onChange)
        onChange();
}

void TBitmap::setImage(const QImage& image) {
    // Checks the incoming picture too, so a rotation that grows past the limit raises.
    checkSize(image.width(), image.height());
    if (canvas_)
        canvas_->targetChanging();
    // A picture with a zero side is stored as null, so IsEmpty stays true for it.
    image_ = image.isNull() || image.width() == 0 || image.height() == 0 ? QImage()
                                                                         : image.convertToFormat(kFormat);
    if (canvas_)
        canvas_->targetChanged();
    changed();
}

void TBitmap::SetSize(int width, int height) {
    checkSize(width, height);
    // An unchanged size clears in place instead of reallocating. On an empty bitmap Clear returns
    // at once, so onChange is not called.
    if (width == Width() && height == Height()) {
        Clear(0);
        return;
    }
    setImage(blank(width, height));
}

void TBitmap::Clear(quint32 colour) {
    // An empty bitmap has nothing to clear, and no change is reported.
    if (image_.isNull())
        return;
    if (canvas_)
        canvas_->targetChanging();
    image_.fill(colour);
    if (canvas_)
        canvas_->targetChanged();
    changed();
}

void TBitmap::ClearRect(const QRectF& rect, quint32 colour) {
    if (image_.isNull())
        return;
    if (canvas_)
        canvas_->targetChanging();
    {
        QPainter p(&image_);
        // Source mode replaces each pixel, alpha included, instead of blending over it. Clearing
        // to a transparent colour therefore really makes the area transparent.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect, QColor::fromRgba(colour));
    }
    // The painter's scope has closed by this point, so painting has finished before the canvas is
    // told the target changed.
    if (canvas_)
        canvas_->targetChanged();
    changed();
}

void TBitmap::Rotate(double angle) {
    if (image_.isNull() || angle == 0)
        return;
    QTransform t;
    t.rotate(angle);
    // transformed() returns the bounding image of the turned picture, so 100 x 50 turned by 90
    // degrees becomes 50 x 100.
    setImage(image_.transformed(t, Qt::SmoothTransformation));
}

void TBitmap::FlipHorizontal() {
    if (!image_.isNull())
        setImage(image_.mirrored(true, false));
}

void TBitmap::FlipVertical() {
    if (!image_.isNull())
        setImage(image_.mirrored(false, true));
}

void TBitmap::InvertAlpha() {
    if (image_.isNull())
        return;
    // The copy shares pixels until scanLine() detaches it, so image_ stays untouched until
    // setImage.
    QImage inverted = image_;
    for (int y = 0; y < inverted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(inverted.scanLine(y));
        for (int x = 0; x < inverted.width(); ++x)
            line[x] ^= 0xFF000000u;
    }
    setImage(inverted);
}

void TBitmap::LoadFromFile(const QString& fileName, double rotate) {
    if (!QFileInfo(fileName).isFile())
        raiseError(ErrorKind::FileOpen, fileName, QStringLiteral("The file does not exist"));
    QImageReader reader(fileName);
    // The format is decided from the bytes, so a PNG file named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The header size is checked before decoding, so an oversized picture raises before its pixels
    // are allocated.
    if (size.isValid())
        checkSize(size.width(), size.height());
    QImage image = reader.read();
    if (image.isNull())
        cannotRead(fileName, reader.errorString());
    setImage(image);
    // A rotation of 0 returns at once inside Rotate.
    Rotate(rotate);
}

void TBitmap::SaveToFile(const QString& fileName) const {
    // The suffix is lowercased, so "Photo.JPG" asks for the "jpg" writer. A name with no suffix
    // raises.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw ScriptError(QStringLiteral("EInvalidGraphic"),
                          QStringLiteral("Cannot save the picture %1: unknown picture format")
                              .arg(nameInMessage(fileName)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory first. The file itself is written only by saveWholeFile,
    // after encoding.
    QImageWriter writer(&buffer, format);
    // An empty bitmap is written as one transparent pixel: no format holds nothing.
    const QImage out = image_.isNull() ? blank(1, 1) : image_;
    if (!writer.write(out))
        raiseError(ErrorKind::FileCreate, fileName, writer.errorString());
    buffer.close();
    saveWholeFile(fileName, bytes);
}

void TBitmap::LoadFromStream(TStream& stream) {
    // Decodes everything from the stream's position to its end, with the format taken from the
    // content. No rotation is applied.
    QByteArray bytes = stream.ReadRest();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid())
        checkSize(size.width(), size.height());
    QImage image = reader.read();
    if (image.isNull())
        cannotRead(QStringLiteral("from the stream"), reader.errorString());
    setImage(image);
}

void TBitmap::SaveToStream(TStream& stream) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty bitmap goes out as one transparent pixel, as it does for files.
    const QImage out = image_.isNull() ? blank(1, 1) : image_;
    out.save(&buffer, "PNG");
    stream.WriteBytes(bytes);
}

void TBitmap::checkPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        raiseError(ErrorKind::RangeError);
}

quint32 TBitmap::Pixel(int x, int y) const {
    checkPixel(x, y);
    return image_.pixel(x, y);
}

void TBitmap::SetPixel(int x, int y, quint32 colour) {
    checkPixel(x, y);
    if (canvas_)
        canvas_->targetChanging();
    image_.setPixel(x, y, colour);
    if (canvas_)
        canvas_->targetChanged();
    changed();
}

TCanvas& TBitmap::Canvas() {
    // The canvas is made on first use, draws into this bitmap and is owned by it.
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::Assign(TPersistent* source) {
    const TBitmap& other = assignSource<TBitmap>(source);
    // Skips assigning a bitmap to itself. Otherwise the other bitmap's picture goes through
    // setImage, with the canvas notifications and onChange.
    if (&other != this)
        setImage(other.image_);
}

} // namespace mb
