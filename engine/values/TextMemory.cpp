#include "engine/values/TextMemory.h"

#include <cstring>

namespace mb {

namespace {

using TextData = QTypedArrayData<char16_t>;

// At most kBlocks blocks are kept.
constexpr int kBlocks = 8;

struct TextBlocks {
    QArrayData* blocks[kBlocks];
    int count = 0;
    // Set when the thread's objects are being destroyed: the values that
    // go after it give their blocks straight back.
    bool closed = false;

    ~TextBlocks() {
        closed = true;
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
    if (n > 0 && n <= kLongestRecycledText) {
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

void keepTextBlock(QArrayData* d) noexcept {
    TextBlocks& pool = tBlocks;
    if (pool.closed) [[unlikely]] {
        TextData::deallocate(d);
        return;
    }
    if (pool.count == kBlocks) {
        // The block kept longest goes: the latest ones fit what is made next.
        TextData::deallocate(pool.blocks[0]);
        std::memmove(pool.blocks, pool.blocks + 1, (kBlocks - 1) * sizeof(QArrayData*));
        --pool.count;
    }
    d->flags = QArrayData::ArrayOptions();
    pool.blocks[pool.count++] = d;
}

} // namespace mb
