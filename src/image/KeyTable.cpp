#include "image/KeyTable.h"

#include "image/ImageCursor.h"

namespace cardenor::image {

void KeyTable::Clear_Key_Table() { m_items.fill(TKey_Item{}); }

void KeyTable::setEntry(std::size_t index, const TKey_Item& item) { m_items.at(index) = item; }

std::size_t KeyTable::Write_Key_Table(std::size_t pos, ImageBuffer& buffer) const {
    ImageCursor out(buffer, pos);
    for (const auto& item : m_items) {
        out.u16(item.wMBus_ManID);
        out.u32(item.wMBus_Add);
        out.u8(item.wMBus_Ver);
        out.u8(item.wMBus_DevType);
        out.bytes(item.Key.data(), item.Key.size());
        out.u8(item.wMBus_En_Key);
        for (int i = 0; i < 7; ++i) out.u8(0);
    }
    return out.position();
}

}  // namespace cardenor::image
