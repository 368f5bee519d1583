#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageCursor.h"
#include "image/TNodo.h"

namespace cardenor::image {

// The record pieces that the network image and the single-bank images share.
class ImageRecords {
public:
    // The 4-byte node address: a wired node by primary address 0, 0, 0, low byte of ID; by
    // secondary address To_BCD8(ID) big-endian; a wireless node its ID big-endian.
    static void nodeAddress(ImageCursor& out, const TNodo& node);

    // Node record offsets 0 to 19: ID_Type, address, number of variables, Add, SND_NKE,
    // Reset_App, Node_State, Ident_Num, BCDtoINT_IN, Swap_IN, Var_Type.
    static void nodeHead(ImageCursor& out, const TNodo& node);

    // Variable record offsets 0 to 27, up to and including Options.
    static void variableHead(ImageCursor& out, const TVariabile& v);

    // A register map entry: 13 bytes, and the time-point flag as a 14th when withFlag.
    static void mapEntry(ImageCursor& out, const TNodo& node, const TVariabile& v, bool withFlag);

    // The unit texts of the nodes' variables in order, each written last character first.
    static void unitTexts(ImageCursor& out, const std::vector<TNodo>& nodes);

    // The register that publishes v: TP_Mod_Year for a time point in registers.
    static std::uint16_t registerOf(const TVariabile& v);
    // The scale sent with v: 0 for values converted to float.
    static std::uint16_t scaleOf(const TVariabile& v);
};

}  // namespace cardenor::image
