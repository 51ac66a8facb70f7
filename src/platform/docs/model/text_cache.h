#pragma once

// Texts decoded from UTF-8 bytes, kept by those bytes, so that a text met again (a field name, a
// status, an id that many documents share) costs a lookup instead of an allocation and a
// conversion. One slot per hash, the first text met there keeps it: nothing to allocate per
// text, nothing to rehash, and a text met only once costs little more than its conversion. It starts
// small (most messages are small) and grows while texts keep missing, up to a limit.

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstring>
#include <memory>

namespace docs {

class TextCache {
public:
    // The text of `utf8`, which must stay valid, unchanged, as long as the cache lives: the
    // slot keeps a view of it.
    QString text(QByteArrayView utf8) {
        if (!m_slots) grow(kFirstBits);
        const qsizetype size = utf8.size();
        Slot &slot = m_slots[hashOf(utf8.data(), size) >> (64 - m_bits)];
        if (slot.size == size && std::memcmp(slot.data, utf8.data(), size_t(size)) == 0) return slot.text;
        QString text = QString::fromUtf8(utf8);
        if (++m_misses > (qsizetype(1) << m_bits) * 2 && m_bits < kLastBits) {
            grow(m_bits + 2);
            return text;  // the new slots start empty
        }
        // A slot taken stays with its text: the texts that repeat are met early as a rule (the
        // field names and statuses of the first documents), and a text put out of its slot
        // would be touched again, far out of the cache, only to be let go.
        if (slot.size < 0) {
            slot.data = utf8.data();
            slot.size = size;
            slot.text = text;
        }
        return text;
    }

private:
    static constexpr int kFirstBits = 6;
    static constexpr int kLastBits = 13;

    struct Slot {
        const char *data = nullptr;
        qsizetype size = -1;
        QString text;
    };

    static quint64 hashOf(const char *p, qsizetype n) {
        quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(n);
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
            h ^= h >> 31;
        }
        if (n > 0) {
            quint64 w = 0;
            std::memcpy(&w, p, size_t(n));
            h = (h ^ w) * 0x94d049bb133111ebULL;
            h ^= h >> 29;
        }
        return h * 0x9e3779b97f4a7c15ULL;
    }

    void grow(int bits) {
        m_slots = std::make_unique<Slot[]>(size_t(1) << bits);
        m_bits = bits;
        m_misses = 0;
    }

    std::unique_ptr<Slot[]> m_slots;
    int m_bits = 0;
    qsizetype m_misses = 0;
};

}  // namespace docs
