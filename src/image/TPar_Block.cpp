#include "image/TPar_Block.h"

#include <array>

namespace cardenor::image {

namespace {

using Field = TPar_Block::Field;

// The record's defaults; every byte not listed is 0.
constexpr std::array<Field, 37> kDefaults{{
    {0, 4, 250000},
    {4, 4, 250000},
    {8, 4, 9600},
    {TPar_Block::IP_Address + 0, 1, 192},
    {TPar_Block::IP_Address + 1, 1, 168},
    {TPar_Block::IP_Address + 2, 1, 0},
    {TPar_Block::IP_Address + 3, 1, 5},
    {TPar_Block::Subnet_Mask + 0, 1, 255},
    {TPar_Block::Subnet_Mask + 1, 1, 255},
    {TPar_Block::Subnet_Mask + 2, 1, 255},
    {TPar_Block::Subnet_Mask + 3, 1, 0},
    {TPar_Block::Gateway + 0, 1, 255},
    {TPar_Block::Gateway + 1, 1, 255},
    {TPar_Block::Gateway + 2, 1, 255},
    {TPar_Block::Gateway + 3, 1, 255},
    {52, 2, 10000},
    {TPar_Block::Slave_Interface, 1, 1},
    {60, 4, 9600},
    {72, 1, 192},
    {73, 1, 168},
    {74, 1, 0},
    {75, 1, 10},
    {TPar_Block::Port_Stop_Bits + 0, 1, 1},
    {TPar_Block::Port_Stop_Bits + 1, 1, 0},
    {TPar_Block::Port_Stop_Bits + 2, 1, 0},
    {TPar_Block::Port_Stop_Bits + 3, 1, 1},
    {TPar_Block::Port_Data_Bits + 0, 1, 8},
    {TPar_Block::Port_Data_Bits + 1, 1, 0},
    {TPar_Block::Port_Data_Bits + 2, 1, 0},
    {TPar_Block::Port_Data_Bits + 3, 1, 8},
    {570, 1, 191},
    {590, 1, 1},
    {596, 4, 428032},
    {TPar_Block::TCP_Timeout_ms, 4, 120000},
    {TPar_Block::TCP_Port, 2, 0},
    {TPar_Block::Key_Count, 1, 0},
    {TPar_Block::Network_Image_Address, 4, 0},
}};

}  // namespace

void TPar_Block::Set_Default_Parameters() {
    clear();
    apply(kDefaults);
}

std::size_t TPar_Block::Write_Parameter_Block(std::size_t pos, ImageBuffer& buffer) const {
    buffer.putBytes(pos, bytes().data(), size);
    buffer.put32(pos + size, byteSum());
    return pos + size + 4;
}

}  // namespace cardenor::image
