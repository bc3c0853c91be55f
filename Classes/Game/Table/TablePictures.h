#pragma once
// Names of the table's pictures that depend on a value.

#include <cstdint>
#include <string>

namespace TablePictures {

// A face id's avatar; ids outside 1-8 take the gender's default face.
std::string avatar(uint32_t dwFaceID, uint8_t cbGender);
// Seat tips 1100-1106 (1106 picks one of three pass pictures at random).
std::string seatTip(int nTipID);
// Table tips 1200-1205; some depend on whose turn it is.
std::string tableTip(int nTipID, bool bLeftChair, bool bOwnChair);
std::string identity(bool bLord);

}  // namespace TablePictures

// Removes every direct child of that name.
namespace engine {
class Node;
}
void RemoveNamed(engine::Node* pParent, const char* pszName);
