/*
 * Converts a text table between fixed 101-byte slots, the stream payload and strings. Slots below
 * Count are in use; those from Count on may hold old bytes, which Line and WriteData leave out.
 */
#include "data/TextList.h"

#include <cstring>
#include <vector>

#include "platform/core/Errors.h"

void TStr::ReadData(TStream& stream) {
    const int32_t count = stream.ReadInt32();
    // The table has room for 256 lines and nothing else bounds the count.
    if (count < 0 || count > MaxLines) RaiseError(SInvalidImage);
    const size_t bytes = static_cast<size_t>(count) * SlotSize;
    // Read into a buffer first, at most 256 * 101 = 25856 bytes, so a short stream fails before
    // the table changes.
    std::vector<uint8_t> slots(bytes);
    stream.ReadBuffer(slots.data(), bytes);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(Slots[static_cast<size_t>(i)].data(),
                    slots.data() + static_cast<size_t>(i) * SlotSize, SlotSize);
    Count = count;
}

void TStr::WriteData(TStream& stream) {
    StoredCount = Count;
    stream.WriteInt32(StoredCount);
    for (int32_t i = 0; i < StoredCount; ++i)
        stream.Write(Slots[static_cast<size_t>(i)].data(), SlotSize);
}

std::string TStr::Line(int32_t i) const {
    if (i < 0 || i >= Count) RaiseError(FormatMessage(SListIndexError, i));
    const auto& slot = Slots[static_cast<size_t>(i)];
    // A text of all 101 bytes has no terminator, hence the bounded search.
    const void* zero = std::memchr(slot.data(), 0, SlotSize);
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - slot.data()) : SlotSize;
    return std::string(reinterpret_cast<const char*>(slot.data()), length);
}

void TStr::AddLine(std::string_view text) {
    if (Count >= MaxLines) RaiseError(FormatMessage(SListIndexError, Count));
    if (text.size() > SlotSize) RaiseError(SInvalidPropertyValue);
    auto& slot = Slots[static_cast<size_t>(Count)];
    // Clears old bytes, or Line would run past a shorter text into what the slot held before.
    slot.fill(0);
    std::memcpy(slot.data(), text.data(), text.size());
    ++Count;
}

// Owner is not copied: this table still belongs to its own item.
void TStr::Assign(const TStr& source) {
    Count = source.Count;
    StoredCount = source.StoredCount;
    Slots = source.Slots;
}
