#include "engine/values/TextMemory.h"

#include <cstring>

namespace mb {

namespace {

using TextData = QTypedArrayData<char16_t>;

// Blocks of at most kLargest code units, at most kBlocks of them.
constexpr qsizetype kLargest = 64;
constexpr int kBlocks = 8;

struct TextBlocks {
    QArrayData* blocks[kBlocks];
    int count = 0;

    ~TextBlocks() {
        while (count > 0)
            TextData::deallocate(blocks[--count]);
    }
};

thread_local TextBlocks tBlocks;

char16_t* dataOf(QArrayData* d) {
    return TextData::dataStart(d, alignof(TextData::AlignmentDummy));
}

} // namespace

QString newText(qsizetype n) {
    if (n > 0 && n <= kLargest) {
        TextBlocks& pool = tBlocks;
        // The block given up last comes first: its memory is the likeliest
        // to be in the cache.
        for (int i = pool.count - 1; i >= 0; --i) {
            QArrayData* d = pool.blocks[i];
            if (d->alloc < n)
                continue;
            pool.blocks[i] = pool.blocks[--pool.count];
            char16_t* data = dataOf(d);
            data[n] = u'\0';
            return QString(QString::DataPointer(static_cast<TextData*>(d), data, n));
        }
    }
    return QString(n, Qt::Uninitialized);
}

bool recycleText(QString& s) noexcept {
    QString::DataPointer& p = s.data_ptr();
    QArrayData* d = p.d_ptr();
    // A count of one is this text's own: no other holder can take a share
    // meanwhile.
    if (d == nullptr || d->alloc > kLargest || d->ref_.loadRelaxed() != 1)
        return false;
    TextBlocks& pool = tBlocks;
    if (pool.count == kBlocks) {
        // The block kept longest goes: the latest ones fit what is made next.
        TextData::deallocate(pool.blocks[0]);
        std::memmove(pool.blocks, pool.blocks + 1, (kBlocks - 1) * sizeof(QArrayData*));
        --pool.count;
    }
    d->flags = QArrayData::ArrayOptions();
    pool.blocks[pool.count++] = d;
    // Left null without touching the count the block keeps for its next text.
    p.d = nullptr;
    p.ptr = nullptr;
    p.size = 0;
    return true;
}

} // namespace mb
