/*
 * Shows a BLOB field's bytes as a picture in a centred label, loading them again on each refresh.
 */
#include "engine/gui/datacontrols/TDBImage.h"

#include "engine/modules/data/TField.h"

#include <QLabel>
#include <QPixmap>

namespace mb {

TDBImage::TDBImage() : DataControl(new QLabel) {
    label().setAlignment(Qt::AlignCenter);
    show();
}

QLabel& TDBImage::label() const {
    return *static_cast<QLabel*>(widget());
}

bool TDBImage::hasPicture() const {
    return !label().pixmap().isNull();
}

void TDBImage::refresh() {
    QPixmap picture;
    // A missing or null field, or bytes that do not decode, leave picture null, which clears the
    // label.
    if (TField* f = field(); f != nullptr && !f->IsNull())
        picture.loadFromData(f->blobBytes());
    label().setPixmap(picture);
}

} // namespace mb
